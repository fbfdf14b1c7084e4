/*
 * Keeps an in-memory grid of characters and a cursor, and works out which cells a display must
 * rewrite. Text enters at the cursor, which wraps to a new line and scrolls only the viewport's
 * rows. Places are numbered from 1 and shifted by one on each array access. Calls that place the
 * cursor or viewport check their arguments before changing state, so a refused call leaves the
 * model as it was.
 */
#include "console/screen.h"

#include <algorithm>
#include <stdexcept>

#include "core/utf8.h"

namespace quorvel {

namespace {
// Out-of-range placements are the program's own mistakes, never the user's:
// refused rather than written outside the screen.
[[noreturn]] void callerError() { throw std::logic_error("a place outside the screen or its viewport"); }
}  // namespace

ScreenModel::ScreenModel() {
  // The array has no initializer of its own, so without this fill the cells would be
  // indeterminate.
  for (auto& row : cells_) row.fill(U' ');
}

char32_t ScreenModel::cell(int row, int column) const {
  return cells_[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)];
}

// Neither index is checked: row must be 1 to 25 and column 1 to 80, so the line-full column 81 is
// no cell.
void ScreenModel::setCell(int row, int column, char32_t character) {
  cells_[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)] = character;
}

std::u32string ScreenModel::rowCells(int row) const {
  const auto& cells = cells_[static_cast<size_t>(row - 1)];
  return std::u32string(cells.begin(), cells.end());
}

// The result can exceed 80 bytes, since a non-ASCII character takes several in UTF-8.
std::string ScreenModel::rowText(int row) const { return encodeUtf8(rowCells(row)); }

std::vector<CellRun> ScreenModel::changedRunsFrom(const ScreenModel& shown) const {
  std::vector<CellRun> runs;
  for (int row = 1; row <= Rows; ++row) {
    const auto& cells = cells_[static_cast<size_t>(row - 1)];
    const auto& before = shown.cells_[static_cast<size_t>(row - 1)];
    if (cells == before) continue;
    // Runs from index rowStart on belong to this row, which keeps a change from joining a run of
    // the row above.
    const size_t rowStart = runs.size();
    for (int column = 1; column <= Columns; ++column) {
      if (cells[static_cast<size_t>(column - 1)] == before[static_cast<size_t>(column - 1)]) continue;
      // Changes in columns 3 and 7 join, with three equal cells between them; 3 and 8 stay apart.
      const bool joinsLast = runs.size() > rowStart && column - runs.back().last <= ChangedRunGap;
      if (joinsLast) {
        runs.back().last = column;
      } else {
        runs.push_back({row, column, column});
      }
    }
  }
  return runs;
}

std::vector<CellRun> ScreenModel::wholeRows() {
  std::vector<CellRun> runs;
  for (int row = 1; row <= Rows; ++row) runs.push_back({row, 1, Columns});
  return runs;
}

void ScreenModel::writeCharacter(char32_t character) {
  // The wrap waits for the next character, so filling column 80 of the bottom row does not scroll
  // yet.
  if (cursorColumn_ == LineFullColumn) newLine();
  setCell(cursorRow_, cursorColumn_, character);
  ++cursorColumn_;
}

void ScreenModel::newLine() {
  cursorColumn_ = 1;
  // From row 25 below a viewport ending at 24, the cursor moves to row 24 and the viewport
  // scrolls.
  if (cursorRow_ == BottomRow) cursorRow_ = viewportBottom_;
  if (cursorRow_ == viewportBottom_) {
    scrollViewport();
  } else {
    ++cursorRow_;
  }
}

void ScreenModel::scrollViewport() {
  for (int row = viewportTop_; row < viewportBottom_; ++row) {
    // The unshifted index row is the row below; going top down copies each row before it is
    // overwritten.
    cells_[static_cast<size_t>(row - 1)] = cells_[static_cast<size_t>(row)];
  }
  blankRow(viewportBottom_);
}

void ScreenModel::blankRow(int row) { cells_[static_cast<size_t>(row - 1)].fill(U' '); }

void ScreenModel::clearViewport() {
  for (int row = viewportTop_; row <= viewportBottom_; ++row) blankRow(row);
  blankRow(BottomRow);
  cursorRow_ = viewportTop_;
  cursorColumn_ = 1;
}

void ScreenModel::setViewport(int top, int bottom) {
  if (top < 1 || bottom > Rows || top > bottom) callerError();
  viewportTop_ = top;
  viewportBottom_ = bottom;
  cursorRow_ = top;
  cursorColumn_ = 1;
}

void ScreenModel::placeCursor(int row, int column) {
  if (column < 1 || column > Columns) callerError();
  const bool inViewport = row >= viewportTop_ && row <= viewportBottom_;
  if (!inViewport && row != BottomRow) callerError();
  cursorRow_ = row;
  cursorColumn_ = column;
}

void ScreenModel::moveCursor(int row, int column) {
  if (row < 1 || row > Rows || column < 1 || column > LineFullColumn) callerError();
  cursorRow_ = row;
  cursorColumn_ = column;
}

}  // namespace quorvel
