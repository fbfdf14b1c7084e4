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
  for (auto& row : cells_) row.fill(U' ');
}

char32_t ScreenModel::cell(int row, int column) const {
  return cells_[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)];
}

void ScreenModel::setCell(int row, int column, char32_t character) {
  cells_[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)] = character;
}

std::u32string ScreenModel::rowCells(int row) const {
  const auto& cells = cells_[static_cast<size_t>(row - 1)];
  return std::u32string(cells.begin(), cells.end());
}

std::string ScreenModel::rowText(int row) const { return encodeUtf8(rowCells(row)); }

ScreenModel::RowSet ScreenModel::rowsChangedFrom(const ScreenModel& shown) const {
  RowSet changed;
  for (size_t row = 0; row < cells_.size(); ++row) changed[row] = cells_[row] != shown.cells_[row];
  return changed;
}

void ScreenModel::writeCharacter(char32_t character) {
  if (cursorColumn_ == LineFullColumn) newLine();
  setCell(cursorRow_, cursorColumn_, character);
  ++cursorColumn_;
}

void ScreenModel::newLine() {
  cursorColumn_ = 1;
  if (cursorRow_ == BottomRow) cursorRow_ = viewportBottom_;
  if (cursorRow_ == viewportBottom_) {
    scrollViewport();
  } else {
    ++cursorRow_;
  }
}

void ScreenModel::scrollViewport() {
  for (int row = viewportTop_; row < viewportBottom_; ++row) {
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
