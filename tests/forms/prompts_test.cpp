/*
 * Pins the small prompts that stand between screens: what they draw, where they leave the cursor
 * and which keys they take. Each test queues its keys on a scripted terminal first, because the
 * prompt reads them during the call, and then inspects the final screen. What is visible only
 * while a prompt waits is read from the frames the terminal keeps at every key read. Screen rows
 * count from 1, but the vectors of rows count from 0, so row 25 is element 24.
 */
#include "forms/prompts.h"

#include <gtest/gtest.h>

#include "support/prompt_rows.h"
#include "support/screen_asserts.h"

namespace quorvel {
namespace {

using testing::TestConsole;
using testing::trimmedRow;

using testing::PauseRow;

// Labels each row r1 to r25 at its left edge, so that a row the prompt should have cleared, or
// should have kept, can be told apart afterwards.
void markRows(Console& console) {
  for (int row = 1; row <= 25; ++row) {
    const std::string mark = "r" + std::to_string(row);
    for (size_t i = 0; i < mark.size(); ++i) console.screen().setCell(row, static_cast<int>(i) + 1, mark[i]);
  }
}

TEST(PrintoutQuestion, OnlyYesSetsTheFlagAndEveryQuestionStartsFromZero) {
  struct Case {
    KeyEvent key;
    float flag;
  };
  const Case cases[] = {
      {KeyEvent::of(U'y'), 1.0f},           {KeyEvent::of(U'Y'), 1.0f},
      {KeyEvent::key(KeyCode::Enter), 0.0f}, {KeyEvent::of(U'N'), 0.0f},
      {KeyEvent::of(U'1'), 0.0f},           {KeyEvent::key(KeyCode::Up), 0.0f},
  };
  for (const Case& c : cases) {
    TestConsole t;
    Session session{t.console};
    session.printoutFlag = 1.0f;  // an earlier question's yes never carries over
    markRows(t.console);
    t.terminal.press(c.key);
    PrintoutQuestion(session);
    EXPECT_EQ(session.printoutFlag, c.flag);
    EXPECT_SCREEN(t.console.screen(), {testing::PrintoutQuestionRow, "", testing::PrintoutAnswerRow});
    EXPECT_EQ(t.console.screen().cursorRow(), 4);
    EXPECT_EQ(t.console.screen().cursorColumn(), 1);
    // The key is read without a visible cursor and without echo.
    EXPECT_EQ(t.terminal.framesAtKeyReads().back().cursor, CursorStyle::Hidden);
  }
}

TEST(PrintoutQuestion, AYesWithNowhereToPrintIsAnsweredUnderTheQuestionAndLeavesTheFlagAtZero) {
  TestConsole t;
  Session session{t.console};
  t.printer.standInTheWay({"No printer here.", "Name one."});
  // The y answers the question and the Enter ends the pause that holds the notice. If there were
  // no pause, the Enter would still be in the queue.
  t.terminal.type("y\r");
  PrintoutQuestion(session);
  EXPECT_EQ(session.printoutFlag, 0.0f);
  EXPECT_EQ(t.terminal.keysLeft(), 0u) << "the notice is held by the pause";
  EXPECT_TRUE(testing::frameMatches(
      t.terminal.framesAtKeyReads().back(),
      {testing::PrintoutQuestionRow, "", testing::PrintoutAnswerRow, "", "    No printer here.", "    Name one.",
       "    This goes on without a printout.", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
       PauseRow}));
}

TEST(PrintoutQuestion, NoIsNeverAskedWhereToPrint) {
  TestConsole t;
  Session session{t.console};
  // The same obstacle as for a yes, but after a no the screen must show the question and answer
  // alone, without a notice.
  t.printer.standInTheWay({"No printer here."});
  t.terminal.type("n");
  PrintoutQuestion(session);
  EXPECT_EQ(session.printoutFlag, 0.0f);
  EXPECT_SCREEN(t.console.screen(), {testing::PrintoutQuestionRow, "", testing::PrintoutAnswerRow});
}

TEST(ContinuePause, PromptStandsAtRowTwentyFiveColumnTwentyFiveAndTypingEchoesFromFiftyThree) {
  TestConsole t;
  t.terminal.type("hello\r");
  ContinuePause(t.console);
  const auto& seen = t.terminal.framesAtKeyReads();
  // One frame per key, taken before the key is handled: five letters and Enter make six. The first
  // therefore shows the bare prompt and the last the full word.
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen.front().rows[24], PauseRow + std::string(80 - PauseRow.size(), ' '));
  EXPECT_EQ(seen.front().cursorRow, 25);
  EXPECT_EQ(seen.front().cursorColumn, 53);
  // The pause text ends at column 51 and a space follows it, so the five letters fill columns 53
  // to 57.
  EXPECT_EQ(seen.back().rows[24].substr(0, 57), PauseRow + " hello");
}

TEST(ContinuePause, AnyLineWithoutACommaEndsThePauseOnACleanedBand) {
  // A comma inside quotes does not split the line, so the third entry is accepted like the others.
  for (const char* typed : {"\r", "some text\r", "\"a,b\"\r"}) {
    SCOPED_TRACE(typed);
    TestConsole t;
    markRows(t.console);
    t.terminal.type(typed);
    ContinuePause(t.console);
    EXPECT_SCREEN(t.console.screen(), {});
    EXPECT_EQ(t.console.screen().cursorRow(), 1);
    EXPECT_EQ(t.console.screen().cursorColumn(), 1);
    EXPECT_EQ(t.terminal.keysLeft(), 0u);
  }
}

TEST(ContinuePause, ACommaAsksAgainAtTheBandsBottomRow) {
  TestConsole t;
  // The bare comma makes two fields where one is wanted, so the line is refused and a second Enter
  // is needed to end the pause.
  t.terminal.type("a,b\r");
  t.terminal.type("\r");
  ContinuePause(t.console);
  // The renewed prompt was asked at column 1 of row 24 once the band scrolled.
  const auto& beforeLastKey = t.terminal.framesAtKeyReads().back();
  EXPECT_EQ(beforeLastKey.rows[23].substr(0, 28), "Press <ENTER> to Continue ? ");
  EXPECT_EQ(beforeLastKey.rows[22].substr(0, 15), "Redo from start");
  EXPECT_EQ(beforeLastKey.cursorRow, 24);
  // The renewed prompt starts at column 1 and is 28 characters long with its closing space, which
  // puts the cursor at column 29.
  EXPECT_EQ(beforeLastKey.cursorColumn, 29);
  EXPECT_SCREEN(t.console.screen(), {});
}

// With the band at rows 11 to 23, only the band and row 25 are emptied.
TEST(ContinuePause, NarrowBandKeepsTheRowsOutsideIt) {
  TestConsole t;
  markRows(t.console);
  t.console.setViewport(11, 23);
  t.terminal.type("\r");
  ContinuePause(t.console);
  // The list ends at row 24, whose label survives below the band; row 25 has no entry because it
  // must be blank.
  std::vector<std::string> expected;
  for (int row = 1; row <= 10; ++row) expected.push_back("r" + std::to_string(row));
  for (int row = 11; row <= 23; ++row) expected.push_back("");
  expected.push_back("r24");
  EXPECT_SCREEN(t.console.screen(), expected);
  EXPECT_EQ(t.console.screen().cursorRow(), 11);
  EXPECT_EQ(t.console.screen().cursorColumn(), 1);
}

TEST(EntryErrorNotice, LeavesTheNoticeOnRowNineteenAfterTheClosingScroll) {
  struct Case {
    int bottom;    // of the viewport, whose top is row 1
    int pauseRow;  // where the pause text ends up
  };
  // With the bottom at 24, row 25 lies outside the viewport and the pause text stays there. With
  // the bottom at 25, the closing scroll carries it up to row 24. The notice ends on row 19 either
  // way.
  for (const Case c : {Case{24, 25}, Case{25, 24}}) {
    SCOPED_TRACE(c.bottom);
    TestConsole t;
    t.console.setViewport(1, static_cast<int16_t>(c.bottom));
    t.console.clearViewport();
    t.terminal.type("\r");
    EntryErrorNotice(t.console);
    std::vector<std::string> expected(static_cast<size_t>(c.pauseRow));
    expected[18] = std::string(13, ' ') + "Error, there must be numbers entered in 1, 2, and 3";
    expected[static_cast<size_t>(c.pauseRow) - 1] = PauseRow;
    EXPECT_SCREEN(t.console.screen(), expected);
    EXPECT_EQ(t.console.screen().cursorRow(), c.bottom);
    EXPECT_EQ(t.console.screen().cursorColumn(), 1);
  }
}

TEST(AnotherCalculationPrompt, AsksOnRowTwentyFiveAndGivesTheKeyUpperCased) {
  struct Case {
    KeyEvent key;
    KeyText answer;
  };
  // Letters come back in upper case whichever way they were typed, and Enter, having no case,
  // comes back as a carriage return.
  const Case cases[] = {
      {KeyEvent::of(U'y'), U'Y'},
      {KeyEvent::of(U'Y'), U'Y'},
      {KeyEvent::of(U'n'), U'N'},
      {KeyEvent::key(KeyCode::Enter), U'\r'},
  };
  for (const Case& c : cases) {
    TestConsole t;
    t.terminal.press(c.key);
    EXPECT_EQ(AnotherCalculationPrompt(t.console), c.answer);
    std::vector<std::string> expected(25);
    expected[24] = testing::AnotherCalculationRow;
    EXPECT_SCREEN(t.console.screen(), expected);
    EXPECT_EQ(t.console.screen().cursorRow(), 25);
    EXPECT_EQ(t.console.screen().cursorColumn(), 68);
  }
}

}  // namespace
}  // namespace quorvel
