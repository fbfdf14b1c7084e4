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

class LpProcess : public SpoolerProcess {
 public:
  LpProcess(pid_t process, int input, int output)
      : process_(process), input_(input), output_(output), exitWatch_(exitWatchOf(process)) {
    setOpenPrintJob(process);
  }
  ~LpProcess() override {
    if (process_ > 0) kill();
    for (int descriptor : {input_, output_, exitWatch_}) {
      if (descriptor >= 0) close(descriptor);
    }
  }
  LpProcess(const LpProcess&) = delete;
  LpProcess& operator=(const LpProcess&) = delete;

  long write(std::string_view bytes) override { return ::write(input_, bytes.data(), bytes.size()); }

  void closeInput() override {
    close(input_);
    input_ = -1;
  }

  Wake wait(Awaited awaited, int interruption, std::chrono::milliseconds timeout) override {
    const bool forInput = awaited == Awaited::Input;
    std::array<pollfd, 3> waits{{
        {forInput ? input_ : exitWatch_, static_cast<short>(forInput ? POLLOUT : POLLIN), 0},
        {output_, POLLIN, 0},
        {interruption, POLLIN, 0},
    }};
    const bool lookingAgain = !forInput && exitWatch_ < 0;
    const auto limit = lookingAgain ? std::min(timeout, ExitCheckInterval) : timeout;
    const int ready = poll(waits.data(), waits.size(), static_cast<int>(limit.count()));
    if (ready < 0) return {.error = errno};
    return {.awaited = waits[0].revents != 0 || (lookingAgain && ready == 0),
            .output = waits[1].revents != 0,
            .interrupted = waits[2].revents != 0};
  }

  std::string takeOutput() override {
    std::string said;
    while (output_ >= 0) {
      char buffer[512];
      const ssize_t count = read(output_, buffer, sizeof buffer);
      if (count > 0) {
        said.append(buffer, static_cast<size_t>(count));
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
    if (process_ <= 0) return 0;
    int status = 0;
    const pid_t ended = waitpid(process_, &status, WNOHANG);
    if (ended == process_) {
      markEnded();
      return status;
    }
    if (ended < 0 && errno != EINTR) {
      markEnded();  // not ours to wait for any more: nothing can be known
      return 0;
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
  int input_;
  int output_;
  int exitWatch_;
};

class LpSpooler : public Spooler {
 public:
  std::unique_ptr<SpoolerProcess> start(StartFailure& failure) override {
    int input[2];
    int output[2];
    if (!openPipe(input)) {
      failure = {StartFailure::Stage::Pipe, errno};
      return nullptr;
    }
    if (!openPipe(output)) {
      failure = {StartFailure::Stage::Pipe, errno};
      close(input[0]);
      close(input[1]);
      return nullptr;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
    // Its own process group, so a time-out or a crash takes lp and anything
    // it started; SIGPIPE back to the default that lp expects.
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
      failure = {StartFailure::Stage::Spawn, error};
      return nullptr;
    }
    setNonBlocking(input[1]);
    setNonBlocking(output[0]);
    return std::make_unique<LpProcess>(process, input[1], output[0]);
  }

  Clock::time_point now() const override { return Clock::now(); }
};

}  // namespace

std::unique_ptr<Spooler> lpSpooler() { return std::make_unique<LpSpooler>(); }

}  // namespace quorvel
