#pragma once
// A text read a piece at a time: the --input file or standard input, so its
// size never matters.

#include <string>

namespace quorvel {

// Where a CsvReader's text comes from, a piece at a time.
class TextSource {
 public:
  virtual ~TextSource() = default;
  // Appends the next piece to `text`; false at the end, with nothing added.
  // May throw whatever the source meets (an unreadable file).
  virtual bool readMore(std::string& text) = 0;
};

}  // namespace quorvel
