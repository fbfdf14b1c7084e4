#include "platform/spool_printer.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "core/program_end.h"

extern char** environ;

namespace quorvel {

namespace {

// Fixed: nothing a user types is ever part of the command.
constexpr const char* SpoolerCommand[] = {"lp", "-s", "-t", "QUORVEL", nullptr};

// What lp says is kept up to this many bytes; the message quotes the start.
constexpr size_t KeptOutput = 4096;
constexpr size_t QuotedOutput = 160;

// Where no pidfd is to be had, how often the wait for lp's end looks again.
constexpr std::chrono::milliseconds ExitCheckInterval{20};

constexpr const char* TimeOut = "printer not ready (time-out)";

int millisecondsUntil(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

bool exitedCleanly(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

std::string describeExit(int status) {
  if (WIFSIGNALED(status)) return "device fault (lp was ended by signal " + std::to_string(WTERMSIG(status)) + ")";
  return "device fault (lp exited with status " + std::to_string(WEXITSTATUS(status)) + ")";
}

// Control characters and runs of white space become one space; the start
// is kept, cut on a character boundary.
std::string quotedLine(std::string_view text) {
  std::string line;
  for (char c : text) {
    const bool blank = static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == ' ';
    if (!blank) {
      line += c;
    } else if (!line.empty() && line.back() != ' ') {
      line += ' ';
    }
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  if (line.size() <= QuotedOutput) return line;
  size_t cut = QuotedOutput;
  while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
  return line.substr(0, cut) + "...";
}

}  // namespace

std::string printerFailureMessage(std::string_view cause, std::string_view lpSaid) {
  std::string message = "Printer failure: ";
  message += cause;
  if (const std::string said = quotedLine(lpSaid); !said.empty()) message += ": " + said;
  return message;
}

SpoolPrinter::SpoolPrinter(WaitInterruption interruption) : interruption_(std::move(interruption)) {}

SpoolPrinter::~SpoolPrinter() { abandonJob(); }

void SpoolPrinter::startJob() {
  int input[2];
  int output[2];
  if (pipe2(input, O_CLOEXEC) != 0) fail(std::string("input/output error (") + std::strerror(errno) + ")");
  if (pipe2(output, O_CLOEXEC) != 0) {
    const int error = errno;
    close(input[0]);
    close(input[1]);
    fail(std::string("input/output error (") + std::strerror(error) + ")");
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
  // Its own process group, so a time-out takes lp and anything it started;
  // SIGPIPE back to the default that lp expects.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  posix_spawnattr_setpgroup(&attributes, 0);
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attributes, &signals);

  pid_t process = -1;
  const int error = posix_spawnp(&process, SpoolerCommand[0], &actions, &attributes,
                                 const_cast<char* const*>(SpoolerCommand), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(input[0]);
  close(output[1]);
  if (error != 0) {
    close(input[1]);
    close(output[0]);
    fail(std::string("no printer port present (cannot start lp: ") + std::strerror(error) + ")");
  }
  fcntl(input[1], F_SETFL, O_NONBLOCK);
  fcntl(output[0], F_SETFL, O_NONBLOCK);
  // glibc's pidfd_open() header lacks C linkage for C++, so the system call.
  const int exitWatch = static_cast<int>(syscall(SYS_pidfd_open, process, 0));
  job_ = Job{process, input[1], output[0], exitWatch, {}};
}

void SpoolPrinter::write(std::string_view bytes) {
  if (!job_) startJob();
  const Deadline deadline = std::chrono::steady_clock::now() + ReadyTimeout;
  while (!bytes.empty()) {
    const ssize_t written = ::write(job_->input, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<size_t>(written));
    } else if (errno == EINTR) {
      interruption_.endNow();
    } else if (errno == EAGAIN) {
      if (!await(deadline, Awaited::Input)) fail(TimeOut);
    } else {
      const int error = errno;
      // lp has let go of its input: its own verdict names the cause best.
      const std::optional<int> status = waitForExit(std::chrono::steady_clock::now() + ReadyTimeout);
      if (status && !exitedCleanly(*status)) fail(describeExit(*status));
      fail(error == EPIPE ? std::string("input/output error (lp stopped reading)")
                          : std::string("input/output error (") + std::strerror(error) + ")");
    }
  }
  collectOutput();  // so lp never blocks on a full pipe of its own
}

void SpoolPrinter::closeJob() {
  if (!job_) return;
  close(job_->input);
  job_->input = -1;
  const std::optional<int> status = waitForExit(std::chrono::steady_clock::now() + ReadyTimeout);
  if (!status) fail(TimeOut);
  if (!exitedCleanly(*status)) fail(describeExit(*status));
  closeDescriptors();
  job_.reset();
}

void SpoolPrinter::abandonJob() {
  if (job_) killJob();
}

bool SpoolPrinter::await(Deadline deadline, Awaited awaited) {
  Job& job = *job_;
  for (;;) {
    const int left = millisecondsUntil(deadline);
    if (left == 0) return false;
    const bool forInput = awaited == Awaited::Input;
    std::array<pollfd, 3> waits{{
        {forInput ? job.input : job.exitWatch, static_cast<short>(forInput ? POLLOUT : POLLIN), 0},
        {job.output, POLLIN, 0},
        {interruption_.descriptor, POLLIN, 0},
    }};
    const bool lookingAgain = !forInput && job.exitWatch < 0;
    const int timeout = lookingAgain ? std::min(left, static_cast<int>(ExitCheckInterval.count())) : left;
    const int ready = poll(waits.data(), waits.size(), timeout);
    if (ready < 0) {
      if (errno != EINTR) fail(std::string("input/output error (") + std::strerror(errno) + ")");
      interruption_.endNow();
      continue;
    }
    if (waits[2].revents != 0) interruption_.endNow();
    if (waits[1].revents != 0) collectOutput();
    if (waits[0].revents != 0 || (lookingAgain && ready == 0)) return true;
  }
}

std::optional<int> SpoolPrinter::waitForExit(Deadline deadline) {
  Job& job = *job_;
  for (;;) {
    int status = 0;
    const pid_t ended = waitpid(job.process, &status, WNOHANG);
    if (ended == job.process) {
      job.process = -1;
      collectOutput();
      return status;
    }
    if (ended < 0 && errno != EINTR) {
      job.process = -1;  // not ours to wait for any more: nothing can be known
      return 0;
    }
    if (!await(deadline, Awaited::Exit)) return std::nullopt;
  }
}

void SpoolPrinter::collectOutput() {
  Job& job = *job_;
  while (job.output >= 0) {
    char buffer[512];
    const ssize_t count = read(job.output, buffer, sizeof buffer);
    if (count > 0) {
      job.said.append(buffer, std::min(static_cast<size_t>(count), KeptOutput - std::min(KeptOutput, job.said.size())));
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else {
      if (count < 0 && errno == EAGAIN) return;
      close(job.output);  // lp closed it, or it failed: nothing more to hear
      job.output = -1;
    }
  }
}

void SpoolPrinter::killJob() {
  Job& job = *job_;
  if (job.process > 0) {
    kill(-job.process, SIGKILL);
    int status = 0;
    while (waitpid(job.process, &status, 0) < 0 && errno == EINTR) {
    }
  }
  closeDescriptors();
  job_.reset();
}

void SpoolPrinter::closeDescriptors() {
  for (int* descriptor : {&job_->input, &job_->output, &job_->exitWatch}) {
    if (*descriptor >= 0) close(*descriptor);
    *descriptor = -1;
  }
}

void SpoolPrinter::fail(std::string_view cause) {
  std::string said;
  if (job_) {
    collectOutput();
    said = job_->said;
    killJob();
  }
  failProgram(printerFailureMessage(cause, said));
}

}  // namespace quorvel
