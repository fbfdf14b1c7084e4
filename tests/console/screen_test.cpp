#include "console/screen.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "support/screen_asserts.h"
#include "support/scripted_terminal.h"

namespace quorvel {
namespace {

using testing::trimmedRow;

// Fills every row with its own number so scrolling and clearing show.
ScreenModel numberedScreen() {
  ScreenModel screen;
  for (int row = 1; row <= ScreenModel::Rows; ++row) {
    screen.setCell(row, 1, U'A' + static_cast<char32_t>(row - 1));
  }
  return screen;
}

std::string firstColumn(const ScreenModel& screen) {
  std::string column;
  for (int row = 1; row <= ScreenModel::Rows; ++row) {
    const char32_t c = screen.cell(row, 1);
    column.push_back(c == U' ' ? '.' : static_cast<char>(c));
  }
  return column;
}

TEST(ScreenModel, StartsBlankWithViewportOneToTwentyFour) {
  ScreenModel screen;
  EXPECT_SCREEN(screen, {});
  EXPECT_EQ(screen.viewportTop(), 1);
  EXPECT_EQ(screen.viewportBottom(), 24);
  EXPECT_EQ(screen.cursorRow(), 1);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST(ScreenModel, EightiethCharacterLeavesCursorLineFullAndNewLineMovesOneRow) {
  ScreenModel screen;
  for (int i = 0; i < 80; ++i) screen.writeCharacter(U'x');
  EXPECT_EQ(screen.cursorRow(), 1);
  EXPECT_EQ(screen.cursorColumn(), 81);
  screen.newLine();
  EXPECT_EQ(screen.cursorRow(), 2);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST(ScreenModel, CharacterAfterLineFullWrapsToNextRow) {
  ScreenModel screen;
  for (int i = 0; i < 81; ++i) screen.writeCharacter(U'x');
  EXPECT_EQ(screen.cell(2, 1), U'x');
  EXPECT_EQ(screen.cursorRow(), 2);
  EXPECT_EQ(screen.cursorColumn(), 2);
}

TEST(ScreenModel, NewLineScrollsOnlyTheViewportBand) {
  struct Case {
    int top, bottom, row;
    std::string column;  // first column of every row afterwards
    int cursorRow;
  };
  const Case cases[] = {
      // Bottom row of rows 11 to 23: rows 1 to 10, 24 and 25 keep their content.
      {11, 23, 23, "ABCDEFGHIJLMNOPQRSTUVW.XY", 23},
      // Row 25 is taken as the bottom row of the band, which scrolls.
      {1, 24, 25, "BCDEFGHIJKLMNOPQRSTUVWX.Y", 24},
      {11, 23, 25, "ABCDEFGHIJLMNOPQRSTUVW.XY", 23},
      // A band of one row is simply blanked.
      {5, 5, 5, "ABCD.FGHIJKLMNOPQRSTUVWXY", 5},
      // Inside the band the cursor just moves down.
      {1, 24, 7, "ABCDEFGHIJKLMNOPQRSTUVWXY", 8},
  };
  for (const Case& c : cases) {
    ScreenModel screen = numberedScreen();
    screen.setViewport(c.top, c.bottom);
    screen.placeCursor(c.row, 40);
    screen.newLine();
    EXPECT_EQ(firstColumn(screen), c.column) << "band " << c.top << "-" << c.bottom << " row " << c.row;
    EXPECT_EQ(screen.cursorRow(), c.cursorRow);
    EXPECT_EQ(screen.cursorColumn(), 1);
  }
}

TEST(ScreenModel, ClearViewportEmptiesBandAndRowTwentyFive) {
  ScreenModel screen = numberedScreen();
  screen.setViewport(11, 23);
  screen.clearViewport();
  EXPECT_EQ(firstColumn(screen), "ABCDEFGHIJ.............X.");
  EXPECT_EQ(screen.cursorRow(), 11);
  EXPECT_EQ(screen.cursorColumn(), 1);

  ScreenModel whole = numberedScreen();
  whole.setViewport(1, 25);
  whole.clearViewport();
  EXPECT_EQ(firstColumn(whole), std::string(25, '.'));
}

TEST(ScreenModel, PlaceCursorAllowsRowTwentyFiveAndRefusesRowsOutsideTheBand) {
  ScreenModel screen;
  screen.setViewport(11, 23);
  screen.placeCursor(25, 13);
  EXPECT_EQ(screen.cursorRow(), 25);
  EXPECT_EQ(screen.cursorColumn(), 13);
  EXPECT_THROW(screen.placeCursor(5, 1), std::logic_error);
  EXPECT_THROW(screen.placeCursor(24, 1), std::logic_error);
  EXPECT_THROW(screen.placeCursor(12, 81), std::logic_error);
  EXPECT_THROW(screen.setViewport(10, 9), std::logic_error);
  EXPECT_THROW(screen.setViewport(0, 9), std::logic_error);
  EXPECT_THROW(screen.setViewport(1, 26), std::logic_error);
}

TEST(ScreenModel, SetViewportMovesCursorButClearsNothing) {
  ScreenModel screen = numberedScreen();
  screen.setViewport(10, 23);
  EXPECT_EQ(firstColumn(screen), "ABCDEFGHIJKLMNOPQRSTUVWXY");
  EXPECT_EQ(screen.cursorRow(), 10);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

// moveCursor takes any row and the line-full column 81, which placeCursor
// refuses; the next character then wraps by the screen's own rule.
TEST(ScreenModel, MoveCursorToTheLineFullColumnWrapsOnTheNextCharacter) {
  struct Case {
    int top, bottom;  // viewport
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

TEST(ScreenModel, MoveCursorOutsideTheScreenIsACallerError) {
  const std::pair<int, int> outside[] = {{0, 1}, {26, 1}, {1, 0}, {1, 82}, {-3, 40}};
  for (const auto& [row, column] : outside) {
    ScreenModel screen;
    EXPECT_THROW(screen.moveCursor(row, column), std::logic_error) << row << "," << column;
    EXPECT_EQ(screen.cursorRow(), 1);
    EXPECT_EQ(screen.cursorColumn(), 1);
  }
}

// ----- presenting: the rows a frame writes -----------------------------------

}  // namespace

// A failing comparison names the runs, not their bytes.
void PrintTo(const CellRun& run, std::ostream* out) {
  *out << "row " << run.row << " columns " << run.first << "-" << run.last;
}

namespace {

void writeText(ScreenModel& screen, std::string_view text) {
  for (char c : text) screen.writeCharacter(static_cast<char32_t>(c));
}

void writeLines(ScreenModel& screen, std::initializer_list<std::string_view> lines) {
  for (std::string_view line : lines) {
    writeText(screen, line);
    screen.newLine();
  }
}

// A page as the calculators show one: the table band cleared, its rows
// written, the pause prompt on row 25, the form above left as it was.
void showPage(ScreenModel& screen, std::initializer_list<std::string_view> rows) {
  screen.clearViewport();
  writeLines(screen, rows);
  screen.placeCursor(BottomRow, 1);
  writeText(screen, "Press <ENTER> to Continue ?");
}

TEST(Presenting, APageWritesOnlyTheRowsWhoseTextChanged) {
  ScreenModel screen;
  writeLines(screen, {"Form, first line", "Form, second line"});
  screen.setViewport(11, 23);
  testing::ScriptedTerminal terminal;
  showPage(screen, {"  1  100.00", "  2  100.00", "  3  100.00", "  4  100.00"});
  terminal.present(screen, CursorStyle::Hidden);
  showPage(screen, {"  1  100.00", "  2  200.00", "  3  100.00", "  4  400.00"});
  terminal.present(screen, CursorStyle::Hidden);
  // The same page again: blanked and written in between, yet no row differs.
  showPage(screen, {"  1  100.00", "  2  200.00", "  3  100.00", "  4  400.00"});
  terminal.present(screen, CursorStyle::Underline);

  const std::vector<testing::Frame>& frames = terminal.frames();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].rowsWritten().size(), 25u);
  // Rows 11 and 13, the prompt and the form were cleared or written again
  // since the first frame, but show what they showed; of rows 12 and 14 only
  // the digit that changed is written.
  EXPECT_EQ(frames[1].rowsWritten(), (std::vector<int>{12, 14}));
  EXPECT_EQ(frames[1].cellsWritten, (std::vector<CellRun>{{12, 6, 6}, {14, 6, 6}}));
  EXPECT_EQ(trimmedRow(screen, 12), "  2  200.00");
  EXPECT_EQ(frames[2].cellsWritten, std::vector<CellRun>{});
}

TEST(Presenting, ChangedCellsCloseTogetherAreOneRunAndFarApartTwo) {
  struct Case {
    std::string before, after;
    std::vector<CellRun> runs;
  };
  const Case cases[] = {
      {"   1  1,000.00  98.00", "  13  1,000.00  99.50", {{1, 3, 4}, {1, 18, 20}}},
      // Three equal cells between two changes: one run; four: two.
      {"a...b", "x...y", {{1, 1, 5}}},
      {"a....b", "x....y", {{1, 1, 1}, {1, 6, 6}}},
      // The last column, and a row that only loses its text.
      {std::string(79, ' ') + "z", std::string(79, ' ') + "q", {{1, 80, 80}}},
      {"gone", "", {{1, 1, 4}}},
  };
  for (const Case& c : cases) {
    ScreenModel shown;
    writeText(shown, c.before);
    ScreenModel next;
    writeText(next, c.after);
    EXPECT_EQ(next.changedRunsFrom(shown), c.runs) << "'" << c.before << "' to '" << c.after << "'";
  }
}

// Whatever changed, writing the runs' cells over the screen shown gives the
// new one; every run starts and ends on a cell that changed, and no two
// could have been one.
TEST(Presenting, WritingTheChangedRunsOverTheShownScreenGivesTheNewOne) {
  std::mt19937 random(2027);
  std::uniform_int_distribution<int> row(1, ScreenModel::Rows), column(1, ScreenModel::Columns), edits(0, 40);
  std::uniform_int_distribution<int> letter(0, 3);  // few letters, so many an edit changes nothing
  ScreenModel shown;
  for (int round = 0; round < 2000; ++round) {
    ScreenModel next = shown;
    for (int edit = edits(random); edit > 0; --edit) {
      next.setCell(row(random), column(random), U'a' + static_cast<char32_t>(letter(random)));
    }
    const std::vector<CellRun> runs = next.changedRunsFrom(shown);
    ScreenModel written = shown;
    for (size_t i = 0; i < runs.size(); ++i) {
      const CellRun& run = runs[i];
      ASSERT_NE(next.cell(run.row, run.first), shown.cell(run.row, run.first)) << "round " << round;
      ASSERT_NE(next.cell(run.row, run.last), shown.cell(run.row, run.last)) << "round " << round;
      if (i > 0) {
        // In order, and on one row at least ChangedRunGap equal cells apart.
        const CellRun& before = runs[i - 1];
        ASSERT_LE(before.row, run.row);
        if (before.row == run.row) {
          ASSERT_GT(run.first - before.last, ScreenModel::ChangedRunGap);
        }
      }
      for (int c = run.first; c <= run.last; ++c) written.setCell(run.row, c, next.cell(run.row, c));
    }
    for (int r = 1; r <= ScreenModel::Rows; ++r) ASSERT_EQ(written.rowText(r), next.rowText(r)) << "round " << round;
    shown = next;
  }
}

TEST(Presenting, RowsThatScrollOrAreClearedAreWrittenAndBlankOnesAreNot) {
  ScreenModel screen;
  screen.setViewport(1, 4);
  writeLines(screen, {"a", "b", "c"});
  testing::ScriptedTerminal terminal;
  terminal.present(screen, CursorStyle::Hidden);
  writeLines(screen, {"d"});  // the band scrolls: b, c, d and a blank row
  terminal.present(screen, CursorStyle::Hidden);
  screen.clearViewport();
  terminal.present(screen, CursorStyle::Hidden);

  const std::vector<testing::Frame>& frames = terminal.frames();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[1].rowsWritten(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(frames[2].rowsWritten(), (std::vector<int>{1, 2, 3}));
}

}  // namespace
}  // namespace quorvel
