/*
 * Checks the title screen both as the texts to be printed and as the frame a user sees at its
 * pause. The texts are needed because trailing spaces cannot be told from blank cells on the
 * screen.
 */
#include "app/title_screen.h"

#include <gtest/gtest.h>

#include "core/utf8.h"
#include "support/fixtures.h"
#include "support/prompt_rows.h"
#include "support/screen_asserts.h"

namespace quorvel {
namespace {

using testing::TestConsole;

TEST(TitleScreen, LinesKeepTheirTrailingSpaces) {
  const std::vector<std::string> lines = titleScreenLines();
  ASSERT_EQ(lines.size(), 19u);
  // Rows 2, 3 and 11 end with spaces after the box; the screen cannot show
  // them, so they are checked on the printed texts.
  const std::pair<size_t, size_t> lengths[] = {{1, 58}, {2, 59}, {3, 59}, {4, 0},  {5, 71},  {8, 71},
                                               {10, 76}, {11, 79}, {12, 76}, {13, 76}, {15, 65}, {19, 65}};
  // Rows count from 1, hence row - 1. Lengths are in characters after decoding, since a
  // box-drawing character takes three bytes in UTF-8.
  for (const auto& [row, length] : lengths) EXPECT_EQ(decodeUtf8(lines[row - 1]).size(), length) << "row " << row;
}

TEST(TitleScreen, ShowsTheFourBoxesWithThePauseOnRowTwentyFive) {
  TestConsole t;
  t.terminal.type("\r");
  showTitleScreen(t.console);
  ASSERT_EQ(t.terminal.framesAtKeyReads().size(), 1u);
  std::vector<std::string> expected = testing::fixtureRows("title_screen.txt");
  ASSERT_EQ(expected.size(), 19u);
  // The fixture holds 19 rows; resizing leaves rows 20 to 24 blank, and index 24 is row 25.
  expected.resize(25);
  expected[24] = testing::PauseRow;
  const testing::Frame& seen = t.terminal.framesAtKeyReads().front();
  EXPECT_TRUE(testing::frameMatches(seen, expected));
  EXPECT_EQ(seen.cursorRow, 25);
  EXPECT_EQ(seen.cursorColumn, 53);
}

TEST(TitleScreen, TypedTextIsIgnoredAndTheScreenIsThenBlank) {
  // Text and backspaces before the Enter must be swallowed without a bell and without ending the
  // pause early.
  for (const char* typed : {"\r", "hello there\r", "12345\b\b\r"}) {
    SCOPED_TRACE(typed);
    TestConsole t;
    t.terminal.type(typed);
    showTitleScreen(t.console);
    EXPECT_SCREEN(t.console.screen(), {});
    EXPECT_EQ(t.console.screen().cursorRow(), 1);
    EXPECT_EQ(t.console.screen().cursorColumn(), 1);
    EXPECT_EQ(t.terminal.keysLeft(), 0u);
    EXPECT_EQ(t.terminal.bells(), 0);
  }
}

}  // namespace
}  // namespace quorvel
