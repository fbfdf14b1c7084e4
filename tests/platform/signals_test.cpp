#include "platform/signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

namespace quorvel {
namespace {

struct CrashOutcome {
  int status = 0;             // the crashed process's wait status
  bool printJobEnded = false;  // the stand-in for lp died with it
};

// Crashes (SIGABRT) a child process that has the handlers installed and a
// stand-in for lp in its own process group, registered as the open print
// job while `jobOpen`. The stand-in holds the write end of a pipe until it
// dies, so the read end's end of file shows its end.
CrashOutcome crashDuringPrintJob(bool jobOpen) {
  int watch[2];
  int told[2];
  if (pipe(watch) != 0 || pipe(told) != 0) return {};
  const pid_t crashing = fork();
  if (crashing == 0) {
    installSignalHandlers();
    const pid_t standIn = fork();
    if (standIn == 0) {
      setpgid(0, 0);
      for (;;) pause();
    }
    setpgid(standIn, standIn);  // either call makes it a group leader before the crash
    close(watch[1]);
    [[maybe_unused]] const ssize_t written = write(told[1], &standIn, sizeof standIn);
    setOpenPrintJob(standIn);
    if (!jobOpen) setOpenPrintJob(0);  // the job was closed before the crash
    std::abort();
  }
  close(watch[1]);
  close(told[1]);
  CrashOutcome outcome;
  pid_t standIn = 0;
  const bool toldStandIn = read(told[0], &standIn, sizeof standIn) == static_cast<ssize_t>(sizeof standIn);
  waitpid(crashing, &outcome.status, 0);
  // A stand-in that was killed has closed the pipe at once; half a second is only
  // the bound on waiting for one that is left.
  pollfd end{watch[0], POLLIN, 0};
  char byte = 0;
  outcome.printJobEnded = poll(&end, 1, jobOpen ? 10000 : 500) == 1 && read(watch[0], &byte, 1) == 0;
  if (toldStandIn && !outcome.printJobEnded) kill(-standIn, SIGKILL);
  close(watch[0]);
  close(told[0]);
  return outcome;
}

TEST(SignalsTest, ACrashKillsTheOpenPrintJobAndIsStillReported) {
  const CrashOutcome outcome = crashDuringPrintJob(true);
  EXPECT_TRUE(WIFSIGNALED(outcome.status) && WTERMSIG(outcome.status) == SIGABRT) << "status " << outcome.status;
  EXPECT_TRUE(outcome.printJobEnded) << "the print job outlived the crash";
}

TEST(SignalsTest, ACrashWithNoPrintJobOpenKillsNothing) {
  const CrashOutcome outcome = crashDuringPrintJob(false);
  EXPECT_TRUE(WIFSIGNALED(outcome.status) && WTERMSIG(outcome.status) == SIGABRT) << "status " << outcome.status;
  EXPECT_FALSE(outcome.printJobEnded) << "a process that was no open print job was killed";
}

// How a child with the handlers installed and `reset` prepared ended after
// `crash`, and what it wrote to its standard output.
struct Crash {
  int status = 0;
  std::string written;
};

Crash crashWithReset(const std::vector<std::string>& reset, void (*crash)()) {
  int output[2];
  if (pipe(output) != 0) return {};
  const pid_t crashing = fork();
  if (crashing == 0) {
    dup2(output[1], STDOUT_FILENO);
    installSignalHandlers();
    prepareCrashReset(reset);
    crash();
    _exit(0);
  }
  close(output[1]);
  Crash outcome;
  char buffer[512];
  for (ssize_t count; (count = read(output[0], buffer, sizeof buffer)) > 0;) outcome.written.append(buffer, count);
  close(output[0]);
  waitpid(crashing, &outcome.status, 0);
  return outcome;
}

bool endedBy(int status, int signalNumber) { return WIFSIGNALED(status) && WTERMSIG(status) == signalNumber; }

// Each frame keeps a kilobyte in use, so a small stack overflows soon.
[[gnu::noinline]] int descend(int depth) {
  volatile char frame[1024];
  frame[depth % sizeof frame] = static_cast<char>(depth);
  return depth < 1 << 30 ? descend(depth + 1) + frame[0] : 0;
}

const std::vector<std::string> TerminalReset = {"\033[?1l\033>", "\033(B\033[m", "\033[?12l\033[?25h", "\033[2 q",
                                                "\033[?1049l"};

TEST(SignalsTest, AStackOverflowStillGivesTheTerminalBack) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the sanitizer reports a stack overflow itself";
#endif
  const Crash outcome = crashWithReset(TerminalReset, [] {
    const rlimit small{1 << 20, 1 << 20};  // a bound that an unlimited stack does not give
    setrlimit(RLIMIT_STACK, &small);
    descend(0);
  });
  EXPECT_TRUE(endedBy(outcome.status, SIGSEGV)) << "status " << outcome.status;
  EXPECT_EQ(outcome.written, TerminalReset[0] + TerminalReset[1] + TerminalReset[2] + TerminalReset[3] + TerminalReset[4]);
}

TEST(SignalsTest, AResetTooLongForItsRoomLeavesOutWholeSequencesNeverHalfOfOne) {
  // Six fit in the room of 256 bytes, the seventh would be cut.
  const std::vector<std::string> reset(10, "\033[" + std::string(36, '1') + "m");
  const Crash outcome = crashWithReset(reset, [] { std::abort(); });
  EXPECT_TRUE(endedBy(outcome.status, SIGABRT)) << "status " << outcome.status;
  std::string expected;
  for (int i = 0; i < 6; ++i) expected += reset[i];
  EXPECT_EQ(outcome.written, expected);
}

}  // namespace
}  // namespace quorvel
