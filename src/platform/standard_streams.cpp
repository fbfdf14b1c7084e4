#include "platform/standard_streams.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "cli/command_line.h"
#include "cli/options.h"

namespace quorvel {

namespace {

// An open file read a piece at a time; closed with the reader unless it is
// standard input.
class FileText : public TextSource {
 public:
  FileText(int descriptor, std::string name, bool owned) : descriptor_(descriptor), name_(std::move(name)), owned_(owned) {}
  FileText(const FileText&) = delete;
  FileText& operator=(const FileText&) = delete;
  ~FileText() override {
    if (owned_) ::close(descriptor_);
  }

  bool readMore(std::string& text) override {
    char piece[64 * 1024];
    for (;;) {
      const ssize_t got = ::read(descriptor_, piece, sizeof piece);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) throw InputUnreadable{"cannot read " + quoted(name_) + ": " + std::strerror(errno)};
      text.append(piece, static_cast<size_t>(got));
      return got > 0;
    }
  }

 private:
  int descriptor_;
  std::string name_;
  bool owned_;
};

class StandardStreams : public CommandStreams {
 public:
  void write(std::string_view bytes) override {
    while (!bytes.empty()) {
      const ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
      if (written < 0 && errno == EINTR) continue;
      if (written < 0) throw OutputLost{errno == EPIPE, std::strerror(errno)};
      bytes.remove_prefix(static_cast<size_t>(written));
    }
  }

  void error(std::string_view line) override {
    std::string text(line);
    text += '\n';
    std::string_view rest = text;
    while (!rest.empty()) {
      const ssize_t written = ::write(STDERR_FILENO, rest.data(), rest.size());
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return;  // nowhere left to say it
      rest.remove_prefix(static_cast<size_t>(written));
    }
  }

  std::unique_ptr<TextSource> openInput(std::string_view path) override {
    const bool standardInput = path == "-";
    const std::string name(path);
    const int descriptor = standardInput ? STDIN_FILENO : ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) throw InputUnreadable{"cannot open " + quoted(name) + ": " + std::strerror(errno)};
    return std::make_unique<FileText>(descriptor, name, !standardInput);
  }

  unsigned processorsAvailable() const override {
    // The affinity mask, not the machine's count: under taskset, or in a
    // container given a few CPUs, more workers would only wait their turn.
    cpu_set_t usable;
    CPU_ZERO(&usable);
    if (::sched_getaffinity(0, sizeof usable, &usable) != 0) return 1;
    return static_cast<unsigned>(std::max(1, CPU_COUNT(&usable)));
  }
};

}  // namespace

int runCommandLineOnStandardStreams(std::span<const std::string_view> arguments) {
  // A reader that closes the pipe early (| head) is then a write error to
  // end on quietly, not a signal that kills the process.
  std::signal(SIGPIPE, SIG_IGN);
  StandardStreams streams;
  return runCommandLine(arguments, streams);
}

}  // namespace quorvel
