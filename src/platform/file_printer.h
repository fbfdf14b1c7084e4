#pragma once
// A printer for those who keep their printouts rather than print them
// (--print-to FILE): every job is appended to one file, the same bytes the
// print spooler would get. The file is opened on a job's first byte and
// closed with the job, so the printouts of a run follow one another in it.
// It is created when missing (mode 0644, less the umask) and never
// truncated: what it held before is kept whatever happens.

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "console/printer.h"
#include "platform/spool_printer.h"

namespace quorvel {

class FilePrinter : public Printer {
 public:
  // `readyTimeout`: how long a file that takes nothing may keep a job waiting.
  explicit FilePrinter(std::string path, WaitInterruption interruption = {},
                       std::chrono::milliseconds readyTimeout = SpoolPrinter::ReadyTimeout);
  ~FilePrinter() override;
  FilePrinter(const FilePrinter&) = delete;
  FilePrinter& operator=(const FilePrinter&) = delete;

  // Throws the printer failure (ProgramEnd), with the system's cause, when
  // the file cannot be opened or written, or takes nothing for the ready
  // time-out (a pipe or a device that stopped reading).
  void write(std::string_view bytes) override;
  // Closes the file; a failure to close is a failure to write.
  void closeJob() override;
  // Closes the file: what was written of the printout stays in it, and the
  // user is told that it was cut short.
  std::string abandonJob() override;
  // Opens the file for the job now, so that one that cannot be written is
  // known before the printout starts; the job then goes on in it (a FIFO's
  // reader must not see an end before the printout comes).
  std::vector<std::string> nowhereToPrint() override;

 private:
  void open();
  // Opens the file for appending: 0, or the errno of the failure.
  int tryOpen();
  // Waits until the file takes bytes again; the time-out ends the program.
  void awaitRoom(std::chrono::steady_clock::time_point deadline);
  [[noreturn]] void fail(std::string_view cause);
  [[noreturn]] void failFrom(std::string_view doing, int error);

  std::string path_;
  WaitInterruption interruption_;
  std::chrono::milliseconds readyTimeout_;
  int file_ = -1;
  bool written_ = false;  // the open job has bytes in the file
};

}  // namespace quorvel
