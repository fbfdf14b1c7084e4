#pragma once
// Checks a page or a printout against its layout: which lines hold text and
// which are empty, the fixed lines exactly, and for prose only what the
// layout fixes (indentation, a leading label, the width), not its wording.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/scripted_terminal.h"

namespace quorvel::testing {

struct LineRule {
  enum class Kind { Exact, Prose };
  Kind kind = Kind::Prose;
  std::string text;  // Exact: the whole line; Prose: what follows the indentation
  int indent = 0;    // Prose: spaces before the first character
  int width = 0;     // Prose: the exact width in characters, when not 0
};

LineRule exact(std::string text);
// A text line: `indent` spaces, then `lead` (a label or an item number), then
// a character that is not a space.
LineRule prose(int indent = 0, std::string lead = "", int width = 0);

// Line numbers (from 1) to rules; every line not given must be empty.
class LineLayout {
 public:
  LineLayout& at(int line, LineRule rule);
  // The same rule on first, first + step, ... up to last.
  LineLayout& every(int first, int last, int step, const LineRule& rule);
  const std::map<int, LineRule>& rules() const { return rules_; }

 private:
  std::map<int, LineRule> rules_;
};

// `lines` against `layout`; text lines must be at most `maxWidth` characters.
// Trailing blanks are compared as they stand: pass trimmed rows for a screen.
::testing::AssertionResult linesMatchLayout(const std::vector<std::string>& lines,
                                            const LineLayout& layout, int maxWidth);

// The 25 rows of a frame, trailing blanks removed.
std::vector<std::string> trimmedFrameRows(const Frame& frame);

// Width in characters (box characters count one each).
int characterWidth(const std::string& text);

}  // namespace quorvel::testing
