#pragma once
// A terminal for tests: keys come from a queue, frames and bells are kept.
// Reading from an empty queue fails the test instead of hanging.

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal.h"

namespace quorvel::testing {

// Thrown when a test's script has no key left; the test has already failed.
struct ScriptExhausted {};

struct Frame {
  std::vector<std::string> rows;  // 25 rows of 80 cells, UTF-8
  int cursorRow = 0;
  int cursorColumn = 0;
  CursorStyle cursor = CursorStyle::Hidden;
  // The cells a terminal writes for this frame, as the curses terminal
  // chooses them: those that differ from the frame before (every row whole
  // in the first).
  std::vector<CellRun> cellsWritten;

  // The rows of cellsWritten, top to bottom.
  std::vector<int> rowsWritten() const;
};

class ScriptedTerminal : public Terminal {
 public:
  // Queues the characters of `text` as key presses; "\r" is Enter, "\t" Tab,
  // "\x1b" Esc, "\b" Backspace, "\x03" Ctrl+C.
  ScriptedTerminal& type(std::string_view text);
  // Queues one key without a character (or any event).
  ScriptedTerminal& press(KeyEvent event);
  ScriptedTerminal& press(KeyCode code) { return press(KeyEvent::key(code)); }

  void present(const ScreenModel& screen, CursorStyle cursor) override;
  KeyEvent readKey() override;
  void bell() override { ++bells_; }

  int bells() const { return bells_; }
  size_t keysLeft() const { return keys_.size(); }
  const std::vector<Frame>& frames() const { return frames_; }
  // Frames presented right before a key was read: what the user saw when
  // they pressed each key.
  const std::vector<Frame>& framesAtKeyReads() const { return framesAtReads_; }

 private:
  std::deque<KeyEvent> keys_;
  std::vector<Frame> frames_;
  std::vector<Frame> framesAtReads_;
  ScreenModel lastPresented_;
  int bells_ = 0;
};

}  // namespace quorvel::testing
