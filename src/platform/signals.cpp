#include "platform/signals.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <vector>

#include "core/program_end.h"
#include "platform/descriptors.h"

namespace quorvel {

namespace {

constexpr std::array StopSignals{SIGTERM, SIGHUP, SIGINT, SIGQUIT};
// The job-control stops: the program gives the terminal back first.
constexpr std::array SuspendSignals{SIGTSTP, SIGTTIN, SIGTTOU};
#ifdef __SANITIZE_ADDRESS__
// The sanitizer reports the others itself, which is worth more there.
constexpr std::array CrashSignals{SIGABRT, SIGILL};
#else
constexpr std::array CrashSignals{SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
#endif

bool installed = false;
volatile sig_atomic_t firstStopSignal = 0;  // 0 until a terminating signal arrives
int stopPipe[2] = {-1, -1};                 // written by the handler: wakes poll() at once
volatile sig_atomic_t suspendSignal = 0;    // a stop asked for and not yet taken, 0 for none
int suspendPipe[2] = {-1, -1};              // written with it: wakes the key read
struct termios startupModes;                // the terminal's modes before ncurses took it
bool startupModesSaved = false;
char crashReset[256];  // the terminal's reset strings, prepared in advance
size_t crashResetLength = 0;
// Where the crash handler runs: a stack overflow leaves none of the
// program's own to run on.
alignas(16) char crashStack[64 * 1024];
volatile sig_atomic_t printJobGroup = 0;  // the open print job's process group, 0 for none

void recordStopSignal(int signalNumber) {
  const int savedErrno = errno;
  if (firstStopSignal == 0) firstStopSignal = signalNumber;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(stopPipe[1], &byte, 1);
  errno = savedErrno;
}

void recordSuspendSignal(int signalNumber) {
  const int savedErrno = errno;
  suspendSignal = signalNumber;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(suspendPipe[1], &byte, 1);
  errno = savedErrno;
}

struct sigaction suspendAction() {
  struct sigaction suspend {};
  suspend.sa_handler = recordSuspendSignal;
  sigemptyset(&suspend.sa_mask);
  return suspend;
}

// The last resort: only async-signal-safe calls, then the default action
// (SA_RESETHAND has put it back) so the crash is still reported.
void restoreAfterCrash(int signalNumber) {
  if (const pid_t group = printJobGroup; group > 0) kill(-group, SIGKILL);
  if (startupModesSaved) tcsetattr(STDOUT_FILENO, TCSANOW, &startupModes);
  tcflush(STDIN_FILENO, TCIFLUSH);  // keys never read must not reach the shell
  [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, crashReset, crashResetLength);
  raise(signalNumber);
}

[[noreturn]] void fail(const char* doing) { throw std::runtime_error(std::string(doing) + ": " + std::strerror(errno)); }

void handle(int signalNumber, const struct sigaction& action) {
  if (sigaction(signalNumber, &action, nullptr) != 0) fail("cannot install the signal handlers");
}

}  // namespace

void installSignalHandlers() {
  if (installed) return;
  // A full pipe must not block the handler.
  for (int* ends : {stopPipe, suspendPipe}) {
    if (!openPipe(ends) || !setNonBlocking(ends[0]) || !setNonBlocking(ends[1])) fail("cannot create a pipe");
  }
  installed = true;
  startupModesSaved = tcgetattr(STDOUT_FILENO, &startupModes) == 0;

  // No SA_RESTART: the blocked key read returns, and the program ends from there.
  struct sigaction stop {};
  stop.sa_handler = recordStopSignal;
  sigemptyset(&stop.sa_mask);
  for (int signalNumber : StopSignals) handle(signalNumber, stop);
  // Also before newterm(): ncurses would otherwise take SIGTSTP itself,
  // and leave the keypad mode and the cursor shape as they were.
  for (int signalNumber : SuspendSignals) handle(signalNumber, suspendAction());

  stack_t alternate{};
  alternate.ss_sp = crashStack;
  alternate.ss_size = sizeof crashStack;
  if (sigaltstack(&alternate, nullptr) != 0) fail("cannot set up the signal stack");
  struct sigaction crash {};
  crash.sa_handler = restoreAfterCrash;
  crash.sa_flags = SA_RESETHAND | SA_NODEFER | SA_ONSTACK;
  sigemptyset(&crash.sa_mask);
  for (int signalNumber : CrashSignals) handle(signalNumber, crash);

  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGCHLD, SIG_DFL);
}

int stopSignal() { return firstStopSignal; }

int stopSignalDescriptor() { return stopPipe[0]; }

void endIfStopSignalled() {
  if (firstStopSignal != 0) throw ProgramEnd(EndReason::Signal, "", firstStopSignal);
}

int suspendSignalDescriptor() { return suspendPipe[0]; }

int takeSuspendSignal() {
  char drained[64];
  while (read(suspendPipe[0], drained, sizeof drained) > 0) {
  }
  const int signalNumber = suspendSignal;
  suspendSignal = 0;
  return signalNumber;
}

void stopAsSignalled(int signalNumber) {
  std::signal(signalNumber, SIG_DFL);
  // Stops here until continued; the system discards the stop instead where
  // no shell could continue the program (an orphaned process group).
  raise(signalNumber);
  handle(signalNumber, suspendAction());
}

void takeStopSignalsByDefault() {
  for (int signalNumber : StopSignals) std::signal(signalNumber, SIG_DFL);
}

void prepareCrashReset(const std::vector<std::string>& sequences) {
  crashResetLength = 0;
  for (const std::string& sequence : sequences) {
    // Half a sequence would leave the terminal waiting for the rest of it.
    if (sequence.size() > sizeof crashReset - crashResetLength) continue;
    std::memcpy(crashReset + crashResetLength, sequence.data(), sequence.size());
    crashResetLength += sequence.size();
  }
}

void setOpenPrintJob(pid_t processGroup) { printJobGroup = processGroup; }

}  // namespace quorvel
