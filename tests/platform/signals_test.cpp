#include "platform/signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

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

}  // namespace
}  // namespace quorvel
