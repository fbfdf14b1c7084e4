#include "platform/terminal_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <optional>

#include "cli/options.h"
#include "core/program_end.h"
#include "platform/curses_terminal.h"
#include "platform/file_printer.h"
#include "platform/lp_spooler.h"
#include "platform/signals.h"
#include "platform/spool_printer.h"

namespace quorvel {

namespace {

struct Platform {
  CursesTerminal& terminal;
  SpoolPrinter& printer;
  FilePrinter* file;  // the printer in use instead, with --print-to
  Console& console;
};

// Drops the open printout: nothing of it is printed or kept.
void abandonPrintJob(const Platform& platform) {
  platform.printer.abandonJob();
  if (platform.file != nullptr) platform.file->abandonJob();
}

// Whether two descriptors are the same terminal device.
bool sameTerminal(int first, int second) {
  struct stat a {};
  struct stat b {};
  return isatty(first) && isatty(second) && fstat(first, &a) == 0 && fstat(second, &b) == 0 &&
         a.st_rdev == b.st_rdev;
}

// Closes the print job at an end that has something else to report: a
// second failure while closing must not hide the first. A signal while
// closing is not lost: the end looks for it last (signalWins).
void closeJobQuietly(Console& console) {
  try {
    console.closePrintJob();
  } catch (const Failure&) {
  } catch (const ProgramEnd&) {
  }
}

// The message stays in view: ncurses drew on the alternate screen, which is
// gone once the terminal is restored, so the last screen is written again,
// as plain text, on the normal one.
int endShowingLastScreen(const Platform& platform, const std::string& message) {
  platform.console.present();
  closeJobQuietly(platform.console);
  platform.terminal.restore();
  std::fputs(platform.terminal.plainText(platform.console.screen()).c_str(), stdout);
  std::fflush(stdout);
  // On the terminal the message is already in view in the last screen;
  // elsewhere (a log, a pipe) stderr is where it is looked for.
  if (!message.empty() && !sameTerminal(STDERR_FILENO, STDOUT_FILENO)) {
    std::fprintf(stderr, "%s\n", message.c_str());
  }
  return 0;
}

// Ends with the signal, as if no handler had been there, so the parent sees it.
int endBySignal(int signalNumber, const Platform& platform) {
  abandonPrintJob(platform);
  platform.terminal.restore();
  std::signal(signalNumber, SIG_DFL);
  std::raise(signalNumber);
  return 128 + signalNumber;
}

// A failure that no feature kept (the printout closed at entry 7, say): its
// message at the cursor, and the last screen kept in view.
int endByFailure(const Failure& failure, const Platform& platform) {
  platform.console.printWrapped(Destination::Screen, failure.message());
  return endShowingLastScreen(platform, failure.message());
}

int endAsReasonSays(const ProgramEnd& end, const Platform& platform) {
  switch (end.reason()) {
    case EndReason::Exit:
      try {
        platform.console.closePrintJob();
      } catch (const Failure& failure) {
        return endByFailure(failure, platform);
      } catch (const ProgramEnd& closing) {
        return endAsReasonSays(closing, platform);
      }
      platform.terminal.restore();
      return 0;
    case EndReason::Break:
      return endShowingLastScreen(platform, end.message());
    case EndReason::InputClosed:
      // The window was closed, as at a hang-up: what was being printed is
      // not what the user asked to have printed.
      abandonPrintJob(platform);
      platform.terminal.restore();
      return 0;
    case EndReason::Signal:
      return endBySignal(end.signalNumber(), platform);
  }
  return 0;
}

// A terminating signal wins over every other end (given as its `status`),
// also one that arrives while the program ends (closing the job, restoring
// the terminal): from here on its default action takes any new one, and one
// that came already is raised now.
int signalWins(int status, const Platform& platform) {
  takeStopSignalsByDefault();
  if (const int signalNumber = stopSignal(); signalNumber != 0) return endBySignal(signalNumber, platform);
  return status;
}

}  // namespace

int runOnTerminal(const std::function<void(Console&)>& body, const std::optional<std::string>& printFile) {
  if (printFile && (namesTerminalOf(*printFile, STDIN_FILENO) || namesTerminalOf(*printFile, STDOUT_FILENO))) {
    std::fprintf(stderr,
                 "quorvel: --print-to %s: that is the terminal the program runs on; "
                 "the printouts would be written over its screen\n",
                 quoted(*printFile).c_str());
    return 2;
  }
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fputs("quorvel: standard input and output must be a terminal\n", stderr);
    return 1;
  }
  std::optional<CursesTerminal> terminal;
  try {
    installSignalHandlers();
    terminal.emplace();
  } catch (const std::runtime_error& error) {  // TerminalUnavailable included
    std::fprintf(stderr, "quorvel: %s\n", error.what());
    return 1;
  }
  // The printers are made before the console they serve; their waits show
  // its screen through this once it is there.
  Console* shown = nullptr;
  const WaitInterruption interruption{stopSignalDescriptor(), endIfStopSignalled, [&shown] {
                                        if (shown != nullptr) shown->present();
                                      }};
  SpoolPrinter printer(interruption, lpSpooler());
  std::optional<FilePrinter> file;
  if (printFile) file.emplace(*printFile, interruption);
  Console console(*terminal, file ? static_cast<Printer&>(*file) : printer);
  shown = &console;
  const Platform platform{*terminal, printer, file ? &*file : nullptr, console};
  try {
    body(console);
    return signalWins(endAsReasonSays(ProgramEnd(EndReason::Exit, ""), platform), platform);
  } catch (const ProgramEnd& end) {
    return signalWins(endAsReasonSays(end, platform), platform);
  } catch (const Failure& failure) {
    return signalWins(endByFailure(failure, platform), platform);
  } catch (const std::exception& error) {  // std::bad_alloc included: the last resort
    abandonPrintJob(platform);
    terminal->restore();
    std::fprintf(stderr, "quorvel: internal error: %s\n", error.what());
    return 1;
  }
}

}  // namespace quorvel
