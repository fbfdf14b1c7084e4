/*
 * Holds a text against a table of rules by line number and reports every breach at once. Tests
 * fill a LineLayout through at and every, with rules made by exact or prose; linesMatchLayout
 * looks up each line's rule and leaves the judgement to breachOf. Widths are counted in decoded
 * characters, not bytes.
 */
#include "support/line_layout.h"

#include <sstream>

#include "core/utf8.h"
#include "support/screen_asserts.h"

namespace quorvel::testing {

namespace {

// Empty when the line keeps the rule, otherwise what is wrong with it.
std::string breachOf(const std::string& line, const LineRule& rule, int maxWidth) {
  if (line.empty()) return "is empty";
  const int width = characterWidth(line);
  if (width > maxWidth) return "is " + std::to_string(width) + " characters wide";
  if (rule.kind == LineRule::Kind::Exact) {
    return line == rule.text ? "" : "is not the fixed line |" + rule.text + "|";
  }
  const std::string head = std::string(static_cast<size_t>(rule.indent), ' ') + rule.text;
  // The sizes are compared before the character after the head is looked at. With indent 2 and
  // lead "1. ", the line must start with "  1. " and go on with something other than a space.
  if (line.compare(0, head.size(), head) != 0 || line.size() == head.size() || line[head.size()] == ' ') {
    return "does not start with |" + head + "| and a character";
  }
  if (rule.width != 0 && width != rule.width) {
    return "is " + std::to_string(width) + " characters wide, not " + std::to_string(rule.width);
  }
  return "";
}

}  // namespace

LineRule exact(std::string text) { return {LineRule::Kind::Exact, std::move(text), 0, 0}; }

LineRule prose(int indent, std::string lead, int width) {
  return {LineRule::Kind::Prose, std::move(lead), indent, width};
}

LineLayout& LineLayout::at(int line, LineRule rule) {
  // A later rule for the same line replaces the earlier one, so an exception can follow a call of
  // every.
  rules_[line] = std::move(rule);
  return *this;
}

LineLayout& LineLayout::every(int first, int last, int step, const LineRule& rule) {
  for (int line = first; line <= last; line += step) rules_[line] = rule;
  return *this;
}

::testing::AssertionResult linesMatchLayout(const std::vector<std::string>& lines,
                                            const LineLayout& layout, int maxWidth) {
  std::ostringstream report;
  for (size_t index = 0; index < lines.size(); ++index) {
    const int number = static_cast<int>(index) + 1;
    const std::string& line = lines[index];
    const auto rule = layout.rules().find(number);
    const std::string breach = rule == layout.rules().end()
                                   ? (line.empty() ? "" : "should be empty")
                                   : breachOf(line, rule->second, maxWidth);
    if (!breach.empty()) report << "line " << number << " " << breach << ": |" << line << "|\n";
  }
  // The map is ordered, so its last key is the furthest line required; without this check a text
  // cut short would pass. An empty layout has no such key.
  const auto last = layout.rules().rbegin();
  if (last != layout.rules().rend() && last->first > static_cast<int>(lines.size())) {
    report << "only " << lines.size() << " lines, the layout reaches line " << last->first << "\n";
  }
  if (report.str().empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << report.str();
}

std::vector<std::string> trimmedFrameRows(const Frame& frame) {
  std::vector<std::string> rows;
  for (const std::string& row : frame.rows) rows.push_back(trimRight(row));
  return rows;
}

int characterWidth(const std::string& text) { return static_cast<int>(decodeUtf8(text).size()); }

}  // namespace quorvel::testing
