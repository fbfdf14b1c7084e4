#include "platform/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "cli/command_line.h"
#include "cli/options.h"

namespace quorvel {

namespace {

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

  std::string readInput(std::string_view path) override {
    const bool standardInput = path == "-";
    const std::string name(path);
    const int descriptor = standardInput ? STDIN_FILENO : ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) throw InputUnreadable{"cannot open " + quoted(name) + ": " + std::strerror(errno)};
    std::string text;
    char piece[64 * 1024];
    for (;;) {
      const ssize_t got = ::read(descriptor, piece, sizeof piece);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        const int cause = errno;
        if (!standardInput) ::close(descriptor);
        throw InputUnreadable{"cannot read " + quoted(name) + ": " + std::strerror(cause)};
      }
      if (got == 0) break;
      text.append(piece, static_cast<size_t>(got));
    }
    if (!standardInput) ::close(descriptor);
    return text;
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
