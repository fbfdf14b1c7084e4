#include <gtest/gtest.h>

#include "console/screen.h"
#include "core/program_end.h"

namespace quorvel {
namespace {

// moveCursor takes any row and the line-full column 81, which placeCursor
// refuses; the next character then wraps by the screen's own rule.
TEST(ScreenMoveCursor, LineFullColumnWrapsOnTheNextCharacter) {
  struct Case {
    int top, bottom;  // TextViewport
    int row;
    int wrappedRow;   // where the next character lands
  };
  const Case cases[] = {
      {1, 24, 5, 6},    // inside the band
      {1, 24, 24, 24},  // the band's bottom row: it scrolls
      {1, 24, 25, 24},  // row 25 outside the band counts as its bottom row
      {11, 23, 3, 4},   // a row above the band
  };
  for (const Case& c : cases) {
    ScreenModel screen;
    screen.setViewport(c.top, c.bottom);
    screen.moveCursor(c.row, ScreenModel::LineFullColumn);
    EXPECT_EQ(screen.cursorRow(), c.row);
    EXPECT_EQ(screen.cursorColumn(), ScreenModel::LineFullColumn);
    screen.writeCharacter(U'x');
    EXPECT_EQ(screen.cursorRow(), c.wrappedRow) << "row " << c.row;
    EXPECT_EQ(screen.cell(c.wrappedRow, 1), U'x') << "row " << c.row;
    EXPECT_EQ(screen.cursorColumn(), 2);
  }
}

TEST(ScreenMoveCursor, PlacesOutsideTheScreenAreCallerErrors) {
  const std::pair<int, int> outside[] = {{0, 1}, {26, 1}, {1, 0}, {1, 82}, {-3, 40}};
  for (const auto& [row, column] : outside) {
    ScreenModel screen;
    EXPECT_THROW(screen.moveCursor(row, column), ProgramEnd) << row << "," << column;
    EXPECT_EQ(screen.cursorRow(), 1);
    EXPECT_EQ(screen.cursorColumn(), 1);
  }
}

}  // namespace
}  // namespace quorvel
