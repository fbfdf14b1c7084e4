/*
 * Stands in for a terminal in tests: queued keys are handed out in order, and each presented
 * screen is kept as a frame. A key read also records the newest frame, so a test can check what
 * was showing then. Reading from an empty queue fails the test.
 */
#include "support/scripted_terminal.h"

#include <gtest/gtest.h>

#include "core/utf8.h"

namespace quorvel::testing {

std::vector<int> Frame::rowsWritten() const {
  std::vector<int> rows;
  for (const CellRun& run : cellsWritten) {
    // Only the last row is compared: runs on rows 3, 3, 5 give 3, 5, but 3, 5, 3 would keep both
    // 3s.
    if (rows.empty() || rows.back() != run.row) rows.push_back(run.row);
  }
  return rows;
}

ScriptedTerminal& ScriptedTerminal::type(std::string_view text) {
  for (char32_t c : decodeUtf8(text)) {
    switch (c) {
      case U'\r':
        keys_.push_back(KeyEvent::key(KeyCode::Enter));
        break;
      case U'\t':
        keys_.push_back(KeyEvent::key(KeyCode::Tab));
        break;
      case U'\x1b':
        keys_.push_back(KeyEvent::key(KeyCode::Escape));
        break;
      case U'\b':
        keys_.push_back(KeyEvent::key(KeyCode::Backspace));
        break;
      case U'\x03':
        keys_.push_back(KeyEvent::key(KeyCode::Break));
        break;
      default:
        keys_.push_back(KeyEvent::of(c));
    }
  }
  return *this;
}

ScriptedTerminal& ScriptedTerminal::press(KeyEvent event) {
  keys_.push_back(event);
  return *this;
}

void ScriptedTerminal::present(const ScreenModel& screen, CursorStyle cursor) {
  Frame frame;
  for (int row = 1; row <= ScreenModel::Rows; ++row) frame.rows.push_back(screen.rowText(row));
  frame.cursorRow = screen.cursorRow();
  frame.cursorColumn = screen.cursorColumn();
  frame.cursor = cursor;
  frame.cellsWritten = frames_.empty() ? ScreenModel::wholeRows() : screen.changedRunsFrom(lastPresented_);
  // Must follow the comparison above, or later frames would show no changes.
  lastPresented_ = screen;
  frames_.push_back(std::move(frame));
}

KeyEvent ScriptedTerminal::readKey() {
  // Comes before the empty check, so a read that finds no key still records its frame.
  if (!frames_.empty()) framesAtReads_.push_back(frames_.back());
  if (keys_.empty()) {
    ADD_FAILURE() << "the program waited for a key but the test's script has none left";
    // ADD_FAILURE does not stop execution; the throw does.
    throw ScriptExhausted{};
  }
  KeyEvent event = keys_.front();
  keys_.pop_front();
  return event;
}

}  // namespace quorvel::testing
