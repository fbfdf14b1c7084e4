#pragma once
// The 80 x 25 text screen: cells, the cursor with its line-full column 81 and
// the viewport (the band that scrolls and that clearing empties). Pure
// and deterministic: tests assert on this model, and the terminal backend
// only copies it out.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvel {

// Row 25, the bottom row: below the viewport unless a screen widens it,
// it holds the prompts, is cleared with the viewport and may take the cursor.
inline constexpr int16_t BottomRow = 25;

// Cells of one row, from column `first` to column `last`, both included.
struct CellRun {
  int row;
  int first;
  int last;
  friend bool operator==(const CellRun&, const CellRun&) = default;
};

class ScreenModel {
 public:
  static constexpr int Rows = BottomRow;
  // A screen row, and also a printer line: both take 80 characters.
  static constexpr int Columns = 80;
  static constexpr int LineFullColumn = Columns + 1;

  ScreenModel();

  // Cells and cursor, rows and columns numbered from 1.
  char32_t cell(int row, int column) const;
  void setCell(int row, int column, char32_t character);
  std::u32string rowCells(int row) const;  // all 80 cells
  std::string rowText(int row) const;      // all 80 cells, UTF-8
  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }
  int viewportTop() const { return viewportTop_; }
  int viewportBottom() const { return viewportBottom_; }

  // What a terminal that shows `shown` has to write again to show this
  // model: the runs of cells that differ, top to bottom and left to right.
  // A page of twelve new table rows under an unchanged form and prompt is
  // twelve rows, not 25, and in each only the figures that changed: a row
  // "  13  1,000.00  99.50" after "   1  1,000.00  98.00" is columns 3 to 4
  // and 18 to 20. Runs fewer than ChangedRunGap equal cells apart are one.
  std::vector<CellRun> changedRunsFrom(const ScreenModel& shown) const;
  static constexpr int ChangedRunGap = 4;
  // Every row whole: for a terminal that shows nothing of the model yet.
  static std::vector<CellRun> wholeRows();

  // One character at the cursor; a line-full cursor first takes a new line.
  void writeCharacter(char32_t character);
  // Column 1 of the next row, scrolling the viewport at its bottom row.
  // Row 25 counts as the bottom row, also when it lies outside the band.
  void newLine();
  // Blanks the viewport and row 25; cursor to column 1 of the top row.
  void clearViewport();
  // Requires 1 <= top <= bottom <= 25 (else std::logic_error, as for every
  // place below); cursor to column 1 of `top`.
  void setViewport(int top, int bottom);
  // Requires column 1 to 80 and a row inside the viewport or row 25.
  void placeCursor(int row, int column);
  // Puts the cursor back where line entry left it on its own line: any row,
  // column 1 to 81 (81 being the line-full state a line that fills its row
  // ends in). Values outside the screen are caller errors.
  void moveCursor(int row, int column);

 private:
  void scrollViewport();
  void blankRow(int row);

  std::array<std::array<char32_t, Columns>, Rows> cells_;
  int cursorRow_ = 1;     // 1 to 25
  int cursorColumn_ = 1;  // 1 to 81; 81 is the line-full state
  int viewportTop_ = 1;
  int viewportBottom_ = 24;
};

}  // namespace quorvel
