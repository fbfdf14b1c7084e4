#include "console/line_entry.h"

#include <algorithm>
#include <string>
#include <vector>

#include "console/line_editor.h"
#include "core/program_end.h"

namespace quorvel {

namespace {

constexpr const char* EntryQuestion = "? ";
constexpr const char* BreakText = "*Break*";
constexpr const char* RedoText = "Redo from start";
constexpr const char* OverflowText = "Overflow";
constexpr const char* TypeMismatchText = "Type mismatch";

// Where the typed line stands on the screen. It is laid out by the screen's
// own writing rules from the position after "? ": a line longer than the rest
// of its row goes on at column 1 of the next row, and at the viewport's
// bottom row (or row 25) the band scrolls up to make that row, carrying the
// rows of the line inside the band with it. Each row the line has reached is
// kept, so redrawing the line after an edit never scrolls a second time.
class LineOnScreen {
 public:
  explicit LineOnScreen(ScreenModel& screen)
      : screen_(screen), start_(static_cast<std::size_t>(screen.cursorColumn() - 1)), rows_{screen.cursorRow()} {}

  // Shows `line`, blanking the cells the line shown before covered beyond it.
  void show(const std::u32string& line) {
    const std::size_t covered = std::max(line.size(), shownLength_);
    for (std::size_t index = 0; index < covered; ++index) {
      const std::size_t position = start_ + index;
      const int row = rowOf(position);
      if (row != ScrolledOff) screen_.setCell(row, columnOf(position), index < line.size() ? line[index] : U' ');
    }
    shownLength_ = line.size();
  }

  // The screen cursor at the character `index` of the line (or just after
  // it, at the end); false when that cell has scrolled out of the band.
  bool placeCursorAt(std::size_t index) {
    const std::size_t position = start_ + index;
    const int row = rowOf(position);
    if (row == ScrolledOff) return false;
    screen_.moveCursor(row, columnOf(position));
    return true;
  }

  // The screen cursor right after the line's last character, as plain output
  // would have left it: at the line-full column of a row the line fills,
  // unless the cursor has already gone on to the next row (true then: the
  // line's new line has been taken).
  bool placeCursorAfter(std::size_t length) {
    const std::size_t end = start_ + length;
    const std::size_t segment = end / ScreenModel::Columns;
    if (end % ScreenModel::Columns != 0 || end == 0) {
      screen_.moveCursor(visibleRow(segment), columnOf(end));
      return false;
    }
    if (segment < rows_.size()) {
      screen_.moveCursor(visibleRow(segment), 1);
      return true;
    }
    screen_.moveCursor(visibleRow(segment - 1), ScreenModel::LineFullColumn);
    return false;
  }

 private:
  static constexpr int ScrolledOff = 0;

  static int columnOf(std::size_t position) { return static_cast<int>(position % ScreenModel::Columns) + 1; }

  // The row of a position of the line, taking the new lines that reach it.
  int rowOf(std::size_t position) {
    const std::size_t segment = position / ScreenModel::Columns;
    while (rows_.size() <= segment) takeNextRow();
    return rows_[segment];
  }

  // A row that scrolled out of the band can no longer be shown; what follows
  // it is placed as if it stood at the band's top row.
  int visibleRow(std::size_t segment) const {
    return rows_[segment] == ScrolledOff ? screen_.viewportTop() : rows_[segment];
  }

  // The screen's new line from the line-full column of the line's last row.
  void takeNextRow() {
    const int last = visibleRow(rows_.size() - 1);
    screen_.moveCursor(last, ScreenModel::LineFullColumn);
    screen_.newLine();
    const int next = screen_.cursorRow();
    if (next != last + 1) followScroll();
    rows_.push_back(next);
  }

  // The band scrolled up by one row: so did every row of the line inside it.
  void followScroll() {
    for (int& row : rows_) {
      if (row < screen_.viewportTop() || row > screen_.viewportBottom()) continue;
      row = row == screen_.viewportTop() ? ScrolledOff : row - 1;
    }
  }

  ScreenModel& screen_;
  const std::size_t start_;    // position of the first character: column - 1 of its row
  std::vector<int> rows_;      // screen row of each run of 80 positions
  std::size_t shownLength_ = 0;  // characters of the line drawn last time
};

CursorStyle cursorFor(EditMode mode) { return mode == EditMode::Insert ? CursorStyle::Block : CursorStyle::Underline; }

// Runs the editor from the cursor until Enter and takes the line's new line.
std::u32string editLine(Console& console) {
  LineOnScreen shown(console.screen());
  EditorState state;
  for (;;) {
    const bool visible = shown.placeCursorAt(state.insertionPoint);
    const KeyEvent key = console.readKeyEvent(visible ? cursorFor(state.mode) : CursorStyle::Hidden);
    EditStep step = applyKey(std::move(state), key);
    state = std::move(step.state);
    shown.show(state.line);
    if (step.beep) console.soundBell();
    switch (step.outcome) {
      case EditOutcome::Editing:
        break;
      case EditOutcome::Entered:
        if (!shown.placeCursorAfter(state.line.size())) console.newLine(Destination::Screen);
        return state.line;
      case EditOutcome::Broken:
        shown.placeCursorAfter(state.line.size());
        console.writeRaw(Destination::Screen, BreakText);
        console.present();
        throw ProgramEnd(EndReason::Break, BreakText);
    }
  }
}

// The failure's message on the rows below the entry, and the cursor at
// column 1 of the row after "Redo from start", where the entry is asked again.
void reportFailure(Console& console, EntryFailure failure) {
  if (failure == EntryFailure::Overflow || failure == EntryFailure::TypeMismatch) {
    console.newLine(Destination::Screen);
    console.printText(Destination::Screen, failure == EntryFailure::Overflow ? OverflowText : TypeMismatchText,
                      LineEnding::Stay);
  }
  console.newLine(Destination::Screen);
  console.printLine(Destination::Screen, RedoText);
}

}  // namespace

EntryValue lineEntry(Console& console, std::string_view prompt, EntryKind kind) {
  const std::string question = std::string(prompt) + EntryQuestion;
  for (;;) {
    console.printText(Destination::Screen, question, LineEnding::Stay);
    const std::u32string line = editLine(console);
    EntryReading reading = readEntryLine(line, kind);
    if (reading.failure == EntryFailure::None) return std::move(reading.value);
    reportFailure(console, reading.failure);
  }
}

EntryValue NumberEntry(Console& console, EntryKind kind) { return lineEntry(console, "", kind); }

}  // namespace quorvel
