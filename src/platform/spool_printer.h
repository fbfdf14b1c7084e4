#pragma once
// The real printer: the system print spooler (lp_spooler.h). Each print job
// is kept in a private spool while it is written (print_spool.h) and is one
// run of lp, started only once the job is closed, on the whole printout: a
// program that dies before then prints nothing and leaves no job. The start
// of what lp says is kept, never shown, and quoted when it fails.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/printer.h"
#include "platform/print_spool.h"
#include "platform/spooler.h"

namespace quorvel {

// How the printer's waits fit in with the rest of the program. They notice
// that it must end at once: the descriptor becomes readable, and `endNow`
// then throws (it returns when nothing is pending). And before one blocks,
// `showScreen` puts what has been drawn on the terminal, so that a notice
// such as "Printing, wait until finished" is in view for as long as the
// printer keeps the program waiting (a full pipe, lp queueing the job, the
// time-out).
struct WaitInterruption {
  int descriptor = -1;
  std::function<void()> endNow = [] {};
  std::function<void()> showScreen = [] {};
};

class SpoolPrinter : public Printer {
 public:
  // An lp that does not finish taking a job for this long is not ready;
  // the file printer waits as long for a reader that takes nothing.
  static constexpr std::chrono::seconds ReadyTimeout{30};
  // How long the question of where a job would go may hold up the program;
  // a spooler slower than this is taken to have somewhere to print.
  static constexpr std::chrono::seconds DestinationPatience{1};
  // How long lp may go on taking a job once a terminating signal asks the
  // program to end: lp has the whole printout, and killed part way through
  // it would leave the spooler a job without a file.
  static constexpr std::chrono::seconds SignalGrace{3};

  explicit SpoolPrinter(WaitInterruption interruption, std::unique_ptr<Spooler> spooler);
  ~SpoolPrinter() override;
  SpoolPrinter(const SpoolPrinter&) = delete;
  SpoolPrinter& operator=(const SpoolPrinter&) = delete;

  // Keeps the bytes for the job. Throws the printer failure (Failure)
  // when they cannot be kept.
  void write(std::string_view bytes) override;
  // Starts lp on the whole printout and waits (up to ReadyTimeout) for it to
  // queue the job, the screen in view. Throws the printer failure when lp
  // cannot be started, fails, ends in a way that cannot be learnt, or does
  // not finish in time. A terminating signal meanwhile gives lp SignalGrace
  // more at most, then ends the program (endNow) however the job went.
  void closeJob() override;
  // Ends an open job without printing it: the printout is dropped, and lp,
  // if it runs, is killed and reaped, so its job never completes. For a
  // printout cut short, and for an end that cannot wait (a terminating
  // signal).
  std::string abandonJob() override;
  void keepSentSoFar() override { spool_.markFinished(); }
  // The completed calculations' part printed as closeJob() prints a job.
  std::vector<std::string> abandonUnfinished() override;
  // The spooler is asked where a job would go (Spooler::destination); only
  // its plain answer that there is nowhere stands in the way.
  std::vector<std::string> nowhereToPrint() override;

 private:
  using Deadline = Spooler::Clock::time_point;

  // Waits until lp ended or the deadline passed; returns its wait status, or
  // nothing on time-out.
  std::optional<int> waitForExit(Deadline deadline);
  // Keeps the start of what lp has written so far, without blocking.
  void collectOutput();
  // Waits until lp may have ended, collecting what it says meanwhile; a
  // terminating signal brings the deadline forward to SignalGrace from
  // then. False once the deadline has passed.
  bool await(Deadline& deadline);
  // Ends the program if a terminating signal came while lp took the job.
  void endIfSignalled();
  // The printout dropped, lp killed if it runs.
  void dropJob();
  [[noreturn]] void fail(std::string_view cause);

  WaitInterruption interruption_;
  std::unique_ptr<Spooler> spooler_;
  PrintSpool spool_;                     // the open job's printout
  std::unique_ptr<SpoolerProcess> job_;  // lp, while it takes a job
  std::string said_;                     // the start of what lp wrote, to name the cause of a failure
  bool signalled_ = false;               // a terminating signal came while lp took the job
};

// "Printer failure: <cause>", with what lp said appended as one line; the
// message of every printer failure, the print-to file's too.
// ("device fault (lp exited with status 1)", "lp: Error - no default
// destination available.\n") -> "Printer failure: device fault (lp exited
// with status 1): lp: Error - no default destination available."
std::string printerFailureMessage(std::string_view cause, std::string_view lpSaid);

// The cause of a failed system call, as a printer failure names it: a full
// disk by what it is, any other error as an input/output error.
//   (ENOSPC, "cannot write the print-to file") -> "no space left on device (cannot write the print-to file)"
//   (EISDIR, "cannot open the print-to file") -> "input/output error (cannot open the print-to file: Is a directory)"
//   (EMFILE, "") -> "input/output error (Too many open files)"
std::string systemFailureCause(int error, std::string_view doing);

// Printer::abandonUnfinished() for a printer whose open job is kept in
// `spool`: its finished part (PrintSpool::markFinished) is handed to
// `printer`'s closeJob() and the user told `handedOver`; without one, or
// when handing it over fails, the job is abandoned, and the user told the
// failure and what abandonJob() says.
std::vector<std::string> printFinishedPart(Printer& printer, PrintSpool& spool, std::string handedOver);

}  // namespace quorvel
