#pragma once
// The real printer: the system print spooler. Each print job is one run of
//   lp -s -t QUORVEL
// started on the job's first byte (fixed arguments, no shell: nothing a user
// types reaches the command), fed through a pipe, and waited for when the job
// is closed. The user picks the printer the usual way (lpoptions -d, PRINTER).
// Everything lp says is kept, never shown, and quoted when it fails.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/printer.h"

namespace quorvel {

// How the printer's waits notice that the program must end at once: the
// descriptor becomes readable, and `endNow` then throws (it returns when
// nothing is pending).
struct WaitInterruption {
  int descriptor = -1;
  std::function<void()> endNow = [] {};
};

class SpoolPrinter : public Printer {
 public:
  // A printer that takes no bytes for this long (or an lp that does not
  // finish this long after its job was closed) is not ready.
  static constexpr std::chrono::seconds ReadyTimeout{30};

  explicit SpoolPrinter(WaitInterruption interruption = {});
  ~SpoolPrinter() override;
  SpoolPrinter(const SpoolPrinter&) = delete;
  SpoolPrinter& operator=(const SpoolPrinter&) = delete;

  // Throws the printer failure (ProgramEnd) when lp cannot be started, stops
  // reading, fails, or takes nothing for ReadyTimeout.
  void write(std::string_view bytes) override;
  // Closes lp's input and waits (up to ReadyTimeout) for it to queue the job.
  void closeJob() override;
  // Ends an open job without printing it: lp is killed and reaped. For an end
  // that cannot wait (a terminating signal).
  void abandonJob();

 private:
  struct Job {
    pid_t process = -1;  // lp, leader of its own process group
    int input = -1;      // the job's bytes go here
    int output = -1;     // lp's stdout and stderr
    int exitWatch = -1;  // a pidfd: readable once lp has ended (-1 if unavailable)
    std::string said;    // what lp wrote, kept to name the cause of a failure
  };
  using Deadline = std::chrono::steady_clock::time_point;

  void startJob();
  // Waits until lp ended or the deadline passed; returns its wait status, or
  // nothing on time-out.
  std::optional<int> waitForExit(Deadline deadline);
  // Reads what lp has written so far, without blocking.
  void collectOutput();
  enum class Awaited { Input, Exit };
  // Waits until lp's input takes bytes again (Input) or lp may have ended
  // (Exit), collecting what lp says meanwhile and ending the program when a
  // signal asks; false once the deadline has passed.
  bool await(Deadline deadline, Awaited awaited);
  void killJob();
  void closeDescriptors();
  [[noreturn]] void fail(std::string_view cause);

  WaitInterruption interruption_;
  std::optional<Job> job_;
};

// "Printer failure: <cause>", with what lp said appended as one line.
// ("device fault (lp exited with status 1)", "lp: Error - no default
// destination available.\n") -> "Printer failure: device fault (lp exited
// with status 1): lp: Error - no default destination available."
std::string printerFailureMessage(std::string_view cause, std::string_view lpSaid);

}  // namespace quorvel
