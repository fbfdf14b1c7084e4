#pragma once
// The command line's port to the outside: standard output, standard error
// and the input of many cases. The platform implements it on the real
// streams; tests use strings.

#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "cli/text_source.h"

namespace quorvel {

// Standard output could not take what was written: a reader that closed the
// pipe (quiet, as every filter is), or a failure to report.
struct OutputLost : std::exception {
  OutputLost(bool gone, std::string why) : readerGone(gone), reason(std::move(why)) {}
  const char* what() const noexcept override { return reason.c_str(); }
  bool readerGone = false;
  std::string reason;
};

// The input of many cases could not be read.
struct InputUnreadable : std::exception {
  explicit InputUnreadable(std::string why) : reason(std::move(why)) {}
  const char* what() const noexcept override { return reason.c_str(); }
  std::string reason;
};

class CommandStreams {
 public:
  virtual ~CommandStreams() = default;
  // Writes to standard output. Throws OutputLost.
  virtual void write(std::string_view bytes) = 0;
  // One line on standard error; the line end is added.
  virtual void error(std::string_view line) = 0;
  // The text of the file, or of standard input for "-", a piece at a time.
  // Opening it, and reading it, throw InputUnreadable.
  virtual std::unique_ptr<TextSource> openInput(std::string_view path) = 0;
  // How many CPUs the process may run on (its affinity, so `taskset`
  // counts); a stream without a machine behind it has one.
  virtual unsigned processorsAvailable() const { return 1; }
};

}  // namespace quorvel
