#include "platform/file_printer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "core/program_end.h"

namespace quorvel {

namespace {

// In a folder where anyone may create files but each may remove only their
// own (sticky and writable by all: /tmp), a symbolic link made by someone
// else could send the printout into any file the user may write. As the
// kernel's protected-symlinks rule has it, where it is turned on, a link
// there is followed only when the user or the folder's owner made it.
bool plantedLink(const std::string& path, const struct stat& link) {
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (folder.empty()) folder = ".";
  struct stat shared {};
  if (stat(folder.c_str(), &shared) != 0) return false;  // open() names the cause
  const bool sharedByAll = (shared.st_mode & S_ISVTX) != 0 && (shared.st_mode & S_IWOTH) != 0;
  return sharedByAll && link.st_uid != geteuid() && link.st_uid != shared.st_uid;
}

}  // namespace

bool namesTerminalOf(const std::string& path, int descriptor) {
  struct stat named {};
  if (stat(path.c_str(), &named) != 0 || !S_ISCHR(named.st_mode)) return false;
  struct stat controlling {};
  if (stat("/dev/tty", &controlling) == 0 && controlling.st_rdev == named.st_rdev) return true;
  struct stat terminal {};
  return isatty(descriptor) && fstat(descriptor, &terminal) == 0 && terminal.st_rdev == named.st_rdev;
}

FilePrinter::FilePrinter(std::string path, WaitInterruption interruption, std::chrono::milliseconds readyTimeout)
    : path_(std::move(path)), interruption_(std::move(interruption)), readyTimeout_(readyTimeout) {}

FilePrinter::~FilePrinter() {
  if (file_ >= 0) close(file_);
}

std::string FilePrinter::tryOpen() {
  // Non-blocking, so a FIFO that nobody reads fails at once (ENXIO) instead
  // of holding the program, and a reader that stalls meets the time-out.
  constexpr int Flags = O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
  struct stat entry {};
  const bool link = lstat(path_.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode);
  if (link && plantedLink(path_, entry)) return "another user's symbolic link";
  // What was no link when looked at must not become one before it is opened.
  while ((file_ = ::open(path_.c_str(), Flags | (link ? 0 : O_NOFOLLOW), 0644)) < 0) {
    if (errno != EINTR) return std::strerror(errno);
    interruption_.endNow();
  }
  return "";
}

void FilePrinter::open() {
  if (const std::string cause = tryOpen(); !cause.empty()) {
    fail("input/output error (cannot open the print-to file: " + cause + ")");
  }
}

std::vector<std::string> FilePrinter::nowhereToPrint() {
  if (file_ >= 0) return {};
  const std::string cause = tryOpen();
  if (cause.empty()) return {};
  return {"The print-to file cannot be opened (" + cause + "):", path_,
          "Start QUORVEL with  --print-to  and a file that can be written."};
}

std::string FilePrinter::abandonJob() {
  std::string told = failedJob_.empty() ? leaveFile() : std::exchange(failedJob_, std::string());
  dropJob();
  return told;
}

std::vector<std::string> FilePrinter::abandonUnfinished() {
  return printFinishedPart(*this, spool_,
                           "The printout is abandoned after the completed calculations: those are appended to " +
                               path_ + ".");
}

std::string FilePrinter::leaveFile() {
  if (appended_ > 0 && !cutBack()) {
    return "The printout appended to " + path_ + " is cut short: it took " + std::to_string(appended_) + " of its " +
           std::to_string(printoutSize_) + " bytes.";
  }
  if (appended_ == 0 && spool_.empty()) return "";
  return "The printout is abandoned: nothing of it is appended to " + path_ + ".";
}

// What another program appended meanwhile is not ours to cut: only a file
// that grew by exactly the printout's bytes goes back.
bool FilePrinter::cutBack() {
  struct stat now {};
  if (lengthBefore_ < 0 || file_ < 0 || fstat(file_, &now) != 0 ||
      now.st_size != lengthBefore_ + static_cast<off_t>(appended_)) {
    return false;
  }
  while (ftruncate(file_, lengthBefore_) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

void FilePrinter::dropJob() {
  spool_.discard();
  if (file_ >= 0) close(file_);
  file_ = -1;
  appended_ = 0;
  lengthBefore_ = -1;
}

void FilePrinter::write(std::string_view bytes) {
  if (spool_.empty()) failedJob_.clear();  // a new job: the last one's end has been told or is past telling
  spool_.append(bytes);
}

void FilePrinter::closeJob() {
  if (!spool_.empty()) {
    if (file_ < 0) open();
    spool_.withPrintout([this](std::string_view printout) { append(printout); });
    spool_.discard();
  }
  if (file_ < 0) return;
  const int file = file_;
  file_ = -1;
  // Linux closes the descriptor even when close() is interrupted.
  if (close(file) != 0 && errno != EINTR) failFrom("cannot write", errno);
  appended_ = 0;
  lengthBefore_ = -1;
}

// The whole printout in one write where the file takes it so; a pipe or a
// device may take it in parts, and a full disk only some of it.
void FilePrinter::append(std::string_view printout) {
  struct stat file {};
  lengthBefore_ = fstat(file_, &file) == 0 && S_ISREG(file.st_mode) ? file.st_size : -1;
  printoutSize_ = printout.size();
  appended_ = 0;
  auto deadline = std::chrono::steady_clock::now() + readyTimeout_;
  while (!printout.empty()) {
    const ssize_t written = ::write(file_, printout.data(), printout.size());
    if (written > 0) {
      appended_ += static_cast<size_t>(written);
      printout.remove_prefix(static_cast<size_t>(written));
      deadline = std::chrono::steady_clock::now() + readyTimeout_;  // only a reader that takes nothing times out
    } else if (written < 0 && errno == EINTR) {
      interruption_.endNow();
    } else if (written < 0 && errno == EAGAIN) {
      awaitRoom(deadline);
    } else {
      failFrom("cannot write", written < 0 ? errno : EIO);
    }
  }
}

void FilePrinter::awaitRoom(std::chrono::steady_clock::time_point deadline) {
  interruption_.showScreen();
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) fail("printer not ready (time-out)");
    std::array<pollfd, 2> waits{{{file_, POLLOUT, 0}, {interruption_.descriptor, POLLIN, 0}}};
    const int ready = poll(waits.data(), waits.size(), static_cast<int>(left.count()));
    if (ready < 0 && errno != EINTR) failFrom("cannot write", errno);
    if (ready < 0 || waits[1].revents != 0) interruption_.endNow();
    // Room, or an error that the next write names.
    if (ready > 0 && waits[0].revents != 0) return;
  }
}

// What the failure left of the printout is told by abandonJob().
void FilePrinter::fail(std::string_view cause) {
  failedJob_ = leaveFile();
  dropJob();
  throw Failure(printerFailureMessage(cause, ""));
}

void FilePrinter::failFrom(std::string_view doing, int error) {
  fail(systemFailureCause(error, std::string(doing) + " the print-to file"));
}

}  // namespace quorvel
