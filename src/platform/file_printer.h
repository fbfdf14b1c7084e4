#pragma once
// A printer for those who keep their printouts rather than print them
// (--print-to FILE): every job is appended to one file, the same bytes the
// print spooler would get. A job is kept in a private spool while it is
// written; once it is closed, the file is opened and the whole printout
// appended in one write where the system takes it so (two programs
// appending to one file do not interleave), so the printouts of a run
// follow one another in it and nothing of a job cut short reaches it.
// It is created when missing (mode 0644, less the umask) and never
// truncated: what it held before is kept whatever happens. A symbolic link
// that another user made in a shared folder such as /tmp is not followed.

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "console/printer.h"
#include "platform/print_spool.h"
#include "platform/spool_printer.h"

namespace quorvel {

// Whether `path` is the terminal of `descriptor`: its device, a link to it,
// or /dev/tty (whoever opens it gets their own terminal). Printouts written
// there would land on the screen.
bool namesTerminalOf(const std::string& path, int descriptor);

class FilePrinter : public Printer {
 public:
  // `readyTimeout`: how long a file that takes nothing may keep a job waiting.
  explicit FilePrinter(std::string path, WaitInterruption interruption = {},
                       std::chrono::milliseconds readyTimeout = SpoolPrinter::ReadyTimeout);
  ~FilePrinter() override;
  FilePrinter(const FilePrinter&) = delete;
  FilePrinter& operator=(const FilePrinter&) = delete;

  // Keeps the bytes for the job. Throws the printer failure (Failure)
  // when they cannot be kept.
  void write(std::string_view bytes) override;
  // Appends the whole printout to the file. Throws the printer failure, with
  // the system's cause, when the file cannot be opened or written (a failure
  // to close included), or takes nothing for the ready time-out (a pipe or
  // a device that stopped reading).
  void closeJob() override;
  // Drops the open job, the file closed: nothing of it reaches the file, or,
  // when a failure cut it short while it was written (a pipe that stopped
  // reading), what was written stays and the user is told so.
  std::string abandonJob() override;
  // Opens the file for the job now, so that one that cannot be opened is
  // known before the printout starts; the printout goes into it when it is
  // whole (a FIFO's reader must not see an end before the printout comes).
  std::vector<std::string> nowhereToPrint() override;

 private:
  void open();
  // Opens the file for appending: "", or why it cannot be opened.
  std::string tryOpen();
  void append(std::string_view printout);
  // The printout dropped, the file closed.
  void dropJob();
  // Waits until the file takes bytes again; the time-out ends the program.
  void awaitRoom(std::chrono::steady_clock::time_point deadline);
  [[noreturn]] void fail(std::string_view cause);
  [[noreturn]] void failFrom(std::string_view doing, int error);

  std::string path_;
  WaitInterruption interruption_;
  std::chrono::milliseconds readyTimeout_;
  PrintSpool spool_;  // the open job's printout
  int file_ = -1;
  bool written_ = false;  // the open job has bytes in the file already
};

}  // namespace quorvel
