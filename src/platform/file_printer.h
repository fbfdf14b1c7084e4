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

#include <sys/types.h>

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
  // Drops the open job, the file closed: nothing of it reaches the file.
  // A regular file that a failure left with part of the printout is cut
  // back to its length before it; elsewhere (a pipe that stopped reading)
  // what was written stays, and the user is told so.
  std::string abandonJob() override;
  void keepSentSoFar() override { spool_.markFinished(); }
  // The completed calculations' part appended as closeJob() appends a job.
  std::vector<std::string> abandonUnfinished() override;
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
  // What the open job leaves in the file, as the user is told it; a regular
  // file is first cut back to its length before the job. "" when no job is open.
  std::string leaveFile();
  // Puts a regular file back to its length before the job; false where
  // that cannot be done.
  bool cutBack();
  // Waits until the file takes bytes again; the time-out ends the program.
  void awaitRoom(std::chrono::steady_clock::time_point deadline);
  [[noreturn]] void fail(std::string_view cause);
  [[noreturn]] void failFrom(std::string_view doing, int error);

  std::string path_;
  WaitInterruption interruption_;
  std::chrono::milliseconds readyTimeout_;
  PrintSpool spool_;  // the open job's printout
  int file_ = -1;
  size_t printoutSize_ = 0;  // the bytes of the printout being appended
  size_t appended_ = 0;      // how many of them are in the file already
  off_t lengthBefore_ = -1;  // a regular file's length before them; -1 for any other file
  std::string failedJob_;    // what a failure left of the job it ended, for abandonJob()
};

}  // namespace quorvel
