/*
 * Compares screens and recorded frames with expected text. Both are first reduced to rows without
 * trailing spaces, then go through one shared comparison, which gathers the differing rows into a
 * single failure message. Callers and messages number rows from 1.
 */
#include "support/screen_asserts.h"

#include <sstream>

namespace quorvel::testing {

std::string trimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

namespace {
::testing::AssertionResult rowsMatch(const std::vector<std::string>& actual,
                                     const std::vector<std::string>& expected) {
  std::ostringstream diff;
  bool same = true;
  // The loop below runs over the actual rows, so surplus expected rows would go unnoticed without
  // this check.
  if (expected.size() > actual.size()) {
    return ::testing::AssertionFailure() << "expected " << expected.size() << " rows, the screen has "
                                         << actual.size();
  }
  for (size_t i = 0; i < actual.size(); ++i) {
    // Only the expected side is trimmed here, so callers must pass actual rows that are already
    // trimmed.
    const std::string want = i < expected.size() ? trimRight(expected[i]) : std::string();
    if (actual[i] != want) {
      same = false;
      diff << "row " << (i + 1) << ":\n  expected |" << want << "|\n  actual   |" << actual[i] << "|\n";
    }
  }
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "screen differs\n" << diff.str();
}
}  // namespace

std::string trimmedRow(const ScreenModel& screen, int row) { return trimRight(screen.rowText(row)); }

std::vector<std::string> trimmedRows(const ScreenModel& screen) {
  std::vector<std::string> rows;
  for (int row = 1; row <= ScreenModel::Rows; ++row) rows.push_back(trimmedRow(screen, row));
  return rows;
}

// Row 1 is index 0. For row 0 or a row past the end, at() throws instead of reading outside the
// vector.
std::string frameRow(const Frame& frame, int row) { return trimRight(frame.rows.at(row - 1)); }

// Both ends are included; the list is empty when last is below first.
std::vector<std::string> frameRows(const Frame& frame, int first, int last) {
  std::vector<std::string> rows;
  for (int row = first; row <= last; ++row) rows.push_back(frameRow(frame, row));
  return rows;
}

::testing::AssertionResult screenMatches(const ScreenModel& screen,
                                         const std::vector<std::string>& expected) {
  return rowsMatch(trimmedRows(screen), expected);
}

::testing::AssertionResult frameMatches(const Frame& frame, const std::vector<std::string>& expected) {
  std::vector<std::string> rows;
  for (const auto& row : frame.rows) rows.push_back(trimRight(row));
  return rowsMatch(rows, expected);
}

}  // namespace quorvel::testing
