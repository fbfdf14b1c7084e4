// The line editor and line entry on fuzzed key sequences. The editor alone:
// the line never passes 255 characters, the insertion point stays inside it
// and every character in it is a glyph of the screen. Line entry on a console
// with a fuzzed viewport, starting cell and prompt length: every frame
// shows glyphs only, a visible cursor stands on a real cell, and the entry
// ends (or breaks) once the keys run out.
//
// Input: bytes 0-4 choose the viewport, the starting row and column, the
// prompt length and the kind; the rest are keys: a byte picks the key code
// (mod the number of codes) and, for a character, the next byte picks it.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/console.h"
#include "console/line_editor.h"
#include "console/line_entry.h"
#include "core/code_page.h"
#include "core/program_end.h"

namespace quorvel {
namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

constexpr int KeyCodeCount = static_cast<int>(KeyCode::Other) + 1;

// Characters worth trying besides ASCII: glyphs, a control character in the
// high range, characters no code page 437 cell can show, and Ctrl+T.
constexpr char32_t SpecialCharacters[] = {U'é', U'┌', U'½', U'☺', U'\x85', U'€', U'\U0001F600', U'\x14', U'\x7f', U'\x00'};

class KeySource {
 public:
  KeySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool empty() const { return used_ >= size_; }
  uint8_t byte() { return used_ < size_ ? data_[used_++] : 0; }

  KeyEvent next() {
    const auto code = static_cast<KeyCode>(byte() % KeyCodeCount);
    if (code != KeyCode::Character && code != KeyCode::Control) return KeyEvent::key(code);
    const uint8_t c = byte();
    const char32_t character =
        c < 0x80 ? char32_t{c} : SpecialCharacters[c % (sizeof SpecialCharacters / sizeof SpecialCharacters[0])];
    return {code, character};
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t used_ = 0;
};

void checkEditor(const uint8_t* data, size_t size) {
  KeySource keys(data, size);
  EditorState state;
  while (!keys.empty()) {
    const EditStep step = applyKey(state, keys.next());
    state = step.state;
    check(state.line.size() <= MaxLineLength);
    check(state.insertionPoint <= state.line.size());
    for (char32_t c : state.line) check(isCodePage437Glyph(c));
  }
}

// Keys from the input; once they run out, Esc and Enter end any entry.
class FuzzTerminal : public Terminal {
 public:
  explicit FuzzTerminal(KeySource& keys) : keys_(keys) {}

  void present(const ScreenModel& screen, CursorStyle cursor) override {
    // Every cell of every frame would cost most of the run; a glyph that
    // should not be there stays on the screen, so every eighth frame (and the
    // last, presented after the entry) still catches it.
    if (presents_++ % 8 == 0) checkCells(screen);
    check(screen.cursorRow() >= 1 && screen.cursorRow() <= ScreenModel::Rows);
    check(screen.cursorColumn() >= 1 && screen.cursorColumn() <= ScreenModel::LineFullColumn);
    if (cursor != CursorStyle::Hidden) check(screen.cursorColumn() <= ScreenModel::Columns);
  }

  KeyEvent readKey() override {
    check(++reads_ < 100000);  // the entry must end once the keys run out
    if (!keys_.empty()) return keys_.next();
    ending_ = !ending_;
    return KeyEvent::key(ending_ ? KeyCode::Escape : KeyCode::Enter);
  }

  void bell() override {}

  static void checkCells(const ScreenModel& screen) {
    for (int row = 1; row <= ScreenModel::Rows; ++row) {
      for (int column = 1; column <= ScreenModel::Columns; ++column) check(isCodePage437Glyph(screen.cell(row, column)));
    }
  }

 private:
  KeySource& keys_;
  bool ending_ = false;
  int reads_ = 0;
  int presents_ = 0;
};

class NoPrinter : public Printer {
 public:
  void write(std::string_view) override { std::abort(); }  // line entry never prints
  void closeJob() override {}
};

void checkLineEntry(const uint8_t* data, size_t size) {
  KeySource keys(data, size);
  const int top = 1 + keys.byte() % 25;
  const int bottom = top + keys.byte() % (26 - top);
  const uint8_t place = keys.byte();
  const int row = place % 2 == 0 ? 25 : top + (place / 2) % (bottom - top + 1);
  const int column = 1 + keys.byte() % 80;
  const std::string prompt(keys.byte() % 100, 'P');
  const auto kind = static_cast<EntryKind>(keys.byte() % 4);

  FuzzTerminal terminal(keys);
  NoPrinter printer;
  Console console(terminal, printer);
  console.setViewport(static_cast<int16_t>(top), static_cast<int16_t>(bottom));
  console.placeCursor(static_cast<int16_t>(row), static_cast<int16_t>(column));
  try {
    lineEntry(console, prompt, kind);
  } catch (const ProgramEnd& end) {
    check(end.reason() == EndReason::Break);
  }
  FuzzTerminal::checkCells(console.screen());
}

}  // namespace
}  // namespace quorvel

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quorvel::checkEditor(data, size);
  quorvel::checkLineEntry(data, size);
  return 0;
}
