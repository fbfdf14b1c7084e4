#pragma once
// The program's signal handling, in one place. A signal handler can reach
// nothing but process-wide state, so this is the one module that has any:
// the first terminating signal, a self-pipe that wakes any wait, what a
// crash needs to give the terminal back, and the print job a crash must not
// let through.
//
// The handlers only record: SIGTERM, SIGHUP, SIGINT and SIGQUIT are noted
// (the program then ends from its main loop), and so are SIGTSTP, SIGTTIN
// and SIGTTOU (the key read gives the terminal back, stops the program and
// draws the screen again once it is continued); a crash (SIGSEGV, SIGABRT,
// SIGBUS, SIGFPE, SIGILL) kills the open print job's process group, puts
// back the terminal's modes, writes the prepared reset and raises the
// signal again with its default action.

#include <sys/types.h>

#include <string>
#include <vector>

namespace quorvel {

// Installs every handler, saves the modes of the terminal on stdout, ignores
// SIGPIPE (a spooler that stops reading is a failure to report, not a death
// with the terminal in raw mode) and puts SIGCHLD back to its default (lp's
// exit status is the verdict on the job: it must not be reaped away). Only
// the first call does anything. Before newterm(): ncurses installs its own
// SIGINT and SIGTERM handlers, which exit on the spot, only where it finds
// the default action. Throws std::runtime_error when it cannot make its pipe
// or install a handler.
void installSignalHandlers();

// The first terminating signal, 0 until one arrives.
int stopSignal();
// Readable once a terminating signal arrived: for waits that must end then.
int stopSignalDescriptor();
// Throws ProgramEnd(Signal) if a terminating signal arrived.
void endIfStopSignalled();
// Readable once a job-control stop (SIGTSTP, SIGTTIN, SIGTTOU) arrived.
int suspendSignalDescriptor();
// The stop asked for since the last call, 0 for none.
int takeSuspendSignal();
// Stops the program as `signalNumber` would have without a handler, and
// returns once it is continued (at once where the system discards the stop).
void stopAsSignalled(int signalNumber);

// Gives the terminating signals back their default action, for the last
// steps of the end: none that arrives then is merely recorded and lost.
void takeStopSignalsByDefault();

// The bytes a crash writes to give the terminal back, its reset sequences,
// prepared while that is still safe to do: each one kept whole, or left out
// where it no longer fits. The handler runs on a stack of its own, so a
// stack overflow gives the terminal back too.
void prepareCrashReset(const std::vector<std::string>& sequences);

// The process group of the open print job, which a crash kills so that half
// a printout is never printed; 0 when no job is open.
void setOpenPrintJob(pid_t processGroup);

}  // namespace quorvel
