#include "platform/file_printer.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "core/program_end.h"

namespace quorvel {

FilePrinter::FilePrinter(std::string path, WaitInterruption interruption, std::chrono::milliseconds readyTimeout)
    : path_(std::move(path)), interruption_(std::move(interruption)), readyTimeout_(readyTimeout) {}

FilePrinter::~FilePrinter() {
  if (file_ >= 0) close(file_);
}

int FilePrinter::tryOpen() {
  // Non-blocking, so a FIFO that nobody reads fails at once (ENXIO) instead
  // of holding the program, and a reader that stalls meets the time-out.
  constexpr int Flags = O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
  while ((file_ = ::open(path_.c_str(), Flags, 0644)) < 0) {
    if (errno != EINTR) return errno;
    interruption_.endNow();
  }
  written_ = false;
  return 0;
}

void FilePrinter::open() {
  if (const int error = tryOpen(); error != 0) failFrom("cannot open", error);
}

std::vector<std::string> FilePrinter::nowhereToPrint() {
  if (file_ >= 0) return {};
  const int error = tryOpen();
  if (error == 0) return {};
  return {std::string("The print-to file cannot be opened (") + std::strerror(error) + "):", path_,
          "Start QUORVEL with  --print-to  and a file that can be written."};
}

std::string FilePrinter::abandonJob() {
  if (file_ < 0) return "";
  close(file_);
  file_ = -1;
  if (!written_) return "";
  return "The printout appended to " + path_ + " is cut short.";
}

void FilePrinter::write(std::string_view bytes) {
  if (file_ < 0) open();
  written_ = true;
  const auto deadline = std::chrono::steady_clock::now() + readyTimeout_;
  while (!bytes.empty()) {
    const ssize_t written = ::write(file_, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<size_t>(written));
    } else if (written < 0 && errno == EINTR) {
      interruption_.endNow();
    } else if (written < 0 && errno == EAGAIN) {
      awaitRoom(deadline);
    } else {
      failFrom("cannot write", written < 0 ? errno : EIO);
    }
  }
}

void FilePrinter::closeJob() {
  if (file_ < 0) return;
  const int file = file_;
  file_ = -1;
  // Linux closes the descriptor even when close() is interrupted.
  if (close(file) != 0 && errno != EINTR) failFrom("cannot write", errno);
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

void FilePrinter::fail(std::string_view cause) {
  if (file_ >= 0) close(file_);
  file_ = -1;
  failProgram(printerFailureMessage(cause, ""));
}

void FilePrinter::failFrom(std::string_view doing, int error) {
  fail("input/output error (" + std::string(doing) + " the print-to file: " + std::strerror(error) + ")");
}

}  // namespace quorvel
