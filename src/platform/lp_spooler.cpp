#include "platform/lp_spooler.h"

#include <fcntl.h>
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
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/descriptors.h"
#include "platform/signals.h"

extern char** environ;

namespace quorvel {

namespace {

// Fixed: nothing a user types is ever part of the command.
constexpr const char* SpoolerCommand[] = {"lp", "-s", "-t", "QUORVEL", nullptr};
constexpr const char* DestinationCommand[] = {"lpstat", "-d", nullptr};
// lpstat's answer is one short line; more is kept only up to this.
constexpr size_t KeptAnswer = 1024;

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

// Starts `command`, its input `input` (-1: /dev/null), its output and its
// errors into `output`; leader of its own process group, so that a time-out
// or a crash takes it and anything it started; SIGPIPE back to the default
// it expects, no signal blocked. 0, or the error of the first call that failed.
int spawnInOwnGroup(pid_t& process, const char* const command[], int input, int output, char* const environment[]) {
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
  for (const int step : {input >= 0 ? posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO)
                                    : posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0),
                         posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO),
                         posix_spawn_file_actions_adddup2(&actions, output, STDERR_FILENO),
                         posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF |
                                                                   POSIX_SPAWN_SETSIGMASK),
                         posix_spawnattr_setpgroup(&attributes, 0), posix_spawnattr_setsigdefault(&attributes, &defaults),
                         posix_spawnattr_setsigmask(&attributes, &unblocked)}) {
    if (error == 0) error = step;
  }
  if (error == 0) {
    error = posix_spawnp(&process, command[0], &actions, &attributes, const_cast<char* const*>(command), environment);
  }
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return error;
}

// Kills a started command's process group and reaps it.
void killGroup(pid_t process) {
  ::kill(-process, SIGKILL);
  int status = 0;
  while (waitpid(process, &status, 0) < 0 && errno == EINTR) {
  }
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
    killGroup(process_);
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

// The program's environment with LC_ALL=C: lpstat's answer is read, and
// must not come in the user's language.
std::vector<char*> cLocaleEnvironment(std::string& setting) {
  std::vector<char*> environment;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    if (std::string_view(*variable).substr(0, 7) != "LC_ALL=") environment.push_back(*variable);
  }
  setting = "LC_ALL=C";
  environment.push_back(setting.data());
  environment.push_back(nullptr);
  return environment;
}

// What lpstat -d says within the deadline, or nothing when it says nothing
// by then (or cannot be started, or the interruption comes first).
std::optional<std::string> askDefaultDestination(std::chrono::steady_clock::time_point deadline, int interruption) {
  int output[2];
  if (!openPipe(output)) return std::nullopt;
  std::string setting;
  std::vector<char*> environment = cLocaleEnvironment(setting);
  pid_t process = -1;
  const int error = spawnInOwnGroup(process, DestinationCommand, -1, output[1], environment.data());
  close(output[1]);
  if (error != 0) {
    close(output[0]);
    return std::nullopt;
  }
  std::string said;
  bool ended = false;  // lpstat closed its output: it has said all it will
  while (!ended) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    std::array<pollfd, 2> waits{{{output[0], POLLIN, 0}, {interruption, POLLIN, 0}}};
    const int ready = poll(waits.data(), waits.size(), static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || waits[1].revents != 0) break;
    if (ready == 0) continue;
    char buffer[256];
    const ssize_t count = read(output[0], buffer, sizeof buffer);
    if (count > 0 && said.size() < KeptAnswer) said.append(buffer, static_cast<size_t>(count));
    ended = count == 0 || (count < 0 && errno != EINTR);
  }
  close(output[0]);
  killGroup(process);  // also when it is done: nothing of it may stay behind
  if (!ended) return std::nullopt;
  return said;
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
    const int error = spawnInOwnGroup(process, SpoolerCommand, printout, output[1], environ);
    close(output[1]);
    if (error != 0) {
      close(output[0]);
      failure = {StartFailure::Stage::Spawn, error};
      return nullptr;
    }
    return std::make_unique<LpProcess>(process, output[0]);
  }

  // lp itself sends a job to PRINTER or LPDEST when one is set, so the
  // spooler is asked only when neither is.
  Destination destination(std::chrono::milliseconds patience, int interruption) override {
    for (const char* variable : {"PRINTER", "LPDEST"}) {
      const char* value = std::getenv(variable);
      if (value != nullptr && *value != '\0') return Destination::Known;
    }
    const std::optional<std::string> said = askDefaultDestination(now() + patience, interruption);
    if (!said) return Destination::Unknown;
    return namesDefaultDestination(*said) ? Destination::Known : Destination::None;
  }

  Clock::time_point now() const override { return Clock::now(); }
};

}  // namespace

std::unique_ptr<Spooler> lpSpooler() { return std::make_unique<LpSpooler>(); }

bool namesDefaultDestination(std::string_view lpstatSaid) {
  constexpr std::string_view Named = "system default destination: ";
  return lpstatSaid.starts_with(Named) && lpstatSaid.size() > Named.size() && lpstatSaid[Named.size()] != '\n';
}

}  // namespace quorvel
