#pragma once
// The real printer: the system print spooler (lp_spooler.h). Each print job
// is one run of lp, started on the job's first byte, fed per statement, and
// waited for when the job is closed. Everything lp says is kept, never
// shown, and quoted when it fails.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/printer.h"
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
  // A printer that takes no bytes for this long (or an lp that does not
  // finish this long after its job was closed) is not ready.
  static constexpr std::chrono::seconds ReadyTimeout{30};
  // How long the question of where a job would go may hold up the program;
  // a spooler slower than this is taken to have somewhere to print.
  static constexpr std::chrono::seconds DestinationPatience{1};

  explicit SpoolPrinter(WaitInterruption interruption, std::unique_ptr<Spooler> spooler);
  ~SpoolPrinter() override;
  SpoolPrinter(const SpoolPrinter&) = delete;
  SpoolPrinter& operator=(const SpoolPrinter&) = delete;

  // Throws the printer failure (ProgramEnd) when lp cannot be started, stops
  // reading, fails, or takes nothing for ReadyTimeout.
  void write(std::string_view bytes) override;
  // Closes lp's input and waits (up to ReadyTimeout) for it to queue the job.
  void closeJob() override;
  // Ends an open job without printing it: lp is killed and reaped, and its
  // job never completes. For a printout cut short, and for an end that
  // cannot wait (a terminating signal).
  std::string abandonJob() override;
  // The spooler is asked where a job would go (Spooler::destination); only
  // its plain answer that there is nowhere stands in the way.
  std::vector<std::string> nowhereToPrint() override;

 private:
  using Deadline = Spooler::Clock::time_point;
  using Awaited = SpoolerProcess::Awaited;

  Deadline readyDeadline() const;
  // Waits until lp ended or the deadline passed; returns its wait status, or
  // nothing on time-out.
  std::optional<int> waitForExit(Deadline deadline);
  // Keeps what lp has written so far, without blocking.
  void collectOutput();
  // Waits until lp's input takes bytes again (Input) or lp may have ended
  // (Exit), collecting what lp says meanwhile and ending the program when a
  // signal asks; false once the deadline has passed.
  bool await(Deadline deadline, Awaited awaited);
  void endJob();
  [[noreturn]] void fail(std::string_view cause);

  WaitInterruption interruption_;
  std::unique_ptr<Spooler> spooler_;
  std::unique_ptr<SpoolerProcess> job_;  // lp, while a job is open
  std::string said_;                     // what lp wrote, kept to name the cause of a failure
};

// "Printer failure: <cause>", with what lp said appended as one line; the
// message of every printer failure, the print-to file's too.
// ("device fault (lp exited with status 1)", "lp: Error - no default
// destination available.\n") -> "Printer failure: device fault (lp exited
// with status 1): lp: Error - no default destination available."
std::string printerFailureMessage(std::string_view cause, std::string_view lpSaid);

}  // namespace quorvel
