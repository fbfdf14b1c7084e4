#include "platform/lp_spooler.h"

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/syscall.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <initializer_list>

#include "platform/descriptors.h"
#include "platform/signals.h"

extern char** environ;

namespace quorvel {

namespace {

// Fixed: nothing a user types is ever part of the command.
constexpr const char* SpoolerCommand[] = {"lp", "-s", "-t", "QUORVEL", nullptr};

// Where no process descriptor is to be had, how often a wait for lp's end
// looks again.
constexpr std::chrono::milliseconds ExitCheckInterval{20};

// A descriptor that becomes readable once the process has ended, or -1.
// Linux has one (pidfd); elsewhere the wait looks again now and then.
int exitWatchOf(pid_t process) {
#if defined(__linux__) && defined(SYS_pidfd_open)
  // glibc's pidfd_open() header lacks C linkage for C++, so the system call.
  return static_cast<int>(syscall(SYS_pidfd_open, process, 0));
#else
  (void)process;
  return -1;
#endif
}

// The most of lp's output one takeOutput() reads, kept or dropped: an lp
// that writes without end cannot hold the program in one call.
constexpr size_t MostReadAtOnce = 64 * 1024;

class LpProcess : public SpoolerProcess {
 public:
  LpProcess(pid_t process, int output) : process_(process), output_(output), exitWatch_(exitWatchOf(process)) {
    setOpenPrintJob(process);
  }
  ~LpProcess() override {
    if (process_ > 0) kill();
    for (int descriptor : {output_, exitWatch_}) {
      if (descriptor >= 0) close(descriptor);
    }
  }
  LpProcess(const LpProcess&) = delete;
  LpProcess& operator=(const LpProcess&) = delete;

  Wake wait(int interruption, std::chrono::milliseconds timeout) override {
    std::array<pollfd, 3> waits{{
        {exitWatch_, POLLIN, 0},
        {output_, POLLIN, 0},
        {interruption, POLLIN, 0},
    }};
    const bool lookingAgain = exitWatch_ < 0;
    const auto limit = lookingAgain ? std::min(timeout, ExitCheckInterval) : timeout;
    const int ready = poll(waits.data(), waits.size(), static_cast<int>(limit.count()));
    if (ready < 0) return {.error = errno};
    return {.ended = waits[0].revents != 0 || (lookingAgain && ready == 0),
            .output = waits[1].revents != 0,
            .interrupted = waits[2].revents != 0};
  }

  std::string takeOutput(size_t room) override {
    std::string said;
    for (size_t read = 0; output_ >= 0 && read < MostReadAtOnce;) {
      char buffer[512];
      const ssize_t count = ::read(output_, buffer, sizeof buffer);
      if (count > 0) {
        read += static_cast<size_t>(count);
        said.append(buffer, std::min(static_cast<size_t>(count), room - said.size()));
      } else if (count < 0 && errno == EINTR) {
        continue;
      } else {
        if (count < 0 && errno == EAGAIN) break;
        close(output_);  // lp closed it, or it failed: nothing more to hear
        output_ = -1;
      }
    }
    return said;
  }

  std::optional<int> exitStatus() override {
    if (process_ <= 0) return UnknownExit;
    int status = 0;
    const pid_t ended = waitpid(process_, &status, WNOHANG);
    if (ended == process_) {
      markEnded();
      return status;
    }
    if (ended < 0 && errno != EINTR) {
      markEnded();  // not ours to wait for any more: nothing can be known
      return UnknownExit;
    }
    return std::nullopt;
  }

  void kill() override {
    if (process_ <= 0) return;
    ::kill(-process_, SIGKILL);
    int status = 0;
    while (waitpid(process_, &status, 0) < 0 && errno == EINTR) {
    }
    markEnded();
  }

 private:
  void markEnded() {
    process_ = -1;
    setOpenPrintJob(0);
  }

  pid_t process_;
  int output_;
  int exitWatch_;
};

// lp's input the printout, its output and errors into `output`; its own
// process group, so a time-out or a crash takes lp and anything it
// started; SIGPIPE back to the default that lp expects. 0, or the error of
// the first call that failed.
int spawnLp(pid_t& process, int printout, int output) {
  posix_spawn_file_actions_t actions;
  if (const int error = posix_spawn_file_actions_init(&actions); error != 0) return error;
  posix_spawnattr_t attributes;
  if (const int error = posix_spawnattr_init(&attributes); error != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return error;
  }
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigset_t unblocked;
  sigemptyset(&unblocked);
  // Every step is taken; the first that failed is the one reported.
  int error = 0;
  for (const int step : {posix_spawn_file_actions_adddup2(&actions, printout, STDIN_FILENO),
                         posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO),
                         posix_spawn_file_actions_adddup2(&actions, output, STDERR_FILENO),
                         posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF |
                                                                   POSIX_SPAWN_SETSIGMASK),
                         posix_spawnattr_setpgroup(&attributes, 0), posix_spawnattr_setsigdefault(&attributes, &defaults),
                         posix_spawnattr_setsigmask(&attributes, &unblocked)}) {
    if (error == 0) error = step;
  }
  if (error == 0) {
    error = posix_spawnp(&process, SpoolerCommand[0], &actions, &attributes, const_cast<char* const*>(SpoolerCommand),
                         environ);
  }
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return error;
}

class LpSpooler : public Spooler {
 public:
  std::unique_ptr<SpoolerProcess> start(int printout, StartFailure& failure) override {
    int output[2];
    if (!openPipe(output)) {
      failure = {StartFailure::Stage::Pipe, errno};
      return nullptr;
    }
    if (!setNonBlocking(output[0])) {
      failure = {StartFailure::Stage::Pipe, errno};
      close(output[0]);
      close(output[1]);
      return nullptr;
    }
    pid_t process = -1;
    const int error = spawnLp(process, printout, output[1]);
    close(output[1]);
    if (error != 0) {
      close(output[0]);
      failure = {StartFailure::Stage::Spawn, error};
      return nullptr;
    }
    return std::make_unique<LpProcess>(process, output[0]);
  }

  Clock::time_point now() const override { return Clock::now(); }
};

}  // namespace

std::unique_ptr<Spooler> lpSpooler() { return std::make_unique<LpSpooler>(); }

}  // namespace quorvel
