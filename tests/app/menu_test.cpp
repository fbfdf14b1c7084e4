/*
 * Drives the main menu with keys typed ahead into a test terminal, then checks what the run left
 * behind: the screen, the bells, the unread keys and the print jobs. The whole key sequence has to
 * be queued before the menu starts, ending with the key that makes it throw ProgramEnd. The
 * terminal keeps a frame for each key read, so a test can look back at what was in view while the
 * menu or a pause waited. Those frames are mostly picked by counting back from the last one, where
 * the menu reads the end key.
 */
#include "app/menu.h"

#include <gtest/gtest.h>

#include "core/program_end.h"
#include "core/utf8.h"
#include "support/printout_checks.h"
#include "support/prompt_rows.h"
#include "support/screen_asserts.h"

namespace quorvel {
namespace {

using testing::TestConsole;

const std::vector<std::string> MenuRows = {
    "                     ┌───────────────────────────────────┐",
    "                     │              QUORVEL              │",
    "                     └───────────────────────────────────┘",
    "",
    "",
    "",
    "                     1...Financial Calculator.",
    "",
    "                     2...Find Annual Compound growth",
    "",
    "                     3...Mortgage Comparisons",
    "",
    "                     4...Mortgage Detailed",
    "",
    "                     5...How to use the Calculator",
    "",
    "                     6...Quorvel",
    "",
    "                     7...End Program",
    "",
    "",
    "                         Enter 1, 2, 3, 4, 5, 6 or 7",
};

// The end key as typed, to end a run of the menu.
const std::string EndKey = encodeUtf8(std::u32string(1, mainMenuEndKey()));

// Gives the reason carried by the ProgramEnd that ends the menu. Another exception, such as a
// Failure the menu did not keep, passes through and fails the test.
EndReason runMenu(TestConsole& t) {
  Session session{t.console};
  try {
    runMainMenu(session);
  } catch (const ProgramEnd& end) {
    return end.reason();
  }
}

TEST(MainMenu, DrawsExactlyWithCursorAtRowTwentyTwoColumnFiftyFour) {
  TestConsole t;
  drawMainMenu(t.console);
  EXPECT_SCREEN(t.console.screen(), MenuRows);
  // Rows count from 1: the prompt is the twenty-second string of MenuRows.
  EXPECT_EQ(t.console.screen().cursorRow(), 22);
  EXPECT_EQ(t.console.screen().cursorColumn(), 54);
}

TEST(MainMenu, RejectsKeysOfNoEntryWithOneBellEach) {
  TestConsole t;
  t.terminal.type("089a %\r").press(KeyCode::Up).press(KeyCode::Function).press(KeyCode::Other).type(EndKey);
  EXPECT_EQ(runMenu(t), EndReason::Exit);
  // Seven characters and three special keys make ten bells; the end key rings none but is read
  // too, hence eleven frames below.
  EXPECT_EQ(t.terminal.bells(), 10);
  // Every key was read with the menu on the screen and the cursor hidden in place.
  const auto& reads = t.terminal.framesAtKeyReads();
  ASSERT_EQ(reads.size(), 11u);
  for (const auto& frame : reads) {
    EXPECT_TRUE(testing::frameMatches(frame, MenuRows));
    EXPECT_EQ(frame.cursor, CursorStyle::Hidden);
    EXPECT_EQ(frame.cursorRow, 22);
    EXPECT_EQ(frame.cursorColumn, 54);
  }
}

TEST(MainMenu, LooksTheSameWhenAFeatureLeftTheWholeScreenScrolling) {
  TestConsole t;
  t.terminal.type(EndKey);
  t.console.setWholeScreenViewport();  // as after a feature: the menu looks the same
  EXPECT_EQ(runMenu(t), EndReason::Exit);
  // The first frame is taken before the end key acts, so it shows how the menu drew itself over
  // the changed viewport.
  EXPECT_TRUE(testing::frameMatches(t.terminal.framesAtKeyReads().front(), MenuRows));
}

TEST(MainMenu, TheEndKeyLeavesABlankScreenWithCursorHome) {
  TestConsole t;
  t.terminal.type(EndKey);
  EXPECT_EQ(runMenu(t), EndReason::Exit);
  EXPECT_SCREEN(t.console.screen(), {});
  EXPECT_EQ(t.console.screen().cursorRow(), 1);
  EXPECT_EQ(t.console.screen().cursorColumn(), 1);
}

TEST(MainMenu, EntryFiveRunsTheInstructionPagesAndClosesThePrintJob) {
  TestConsole t;
  // Entry 5 with the pages, entry 5 with the printout, then the end.
  t.terminal.type("5n\r\r\r\r\r\r\r5y" + EndKey);
  Session session{t.console};
  EXPECT_THROW(runMainMenu(session), ProgramEnd);
  // No keys left and no bell together prove the number of pauses: one pause fewer and a spare
  // Enter would ring at the menu, one more and it would swallow a key meant for later.
  EXPECT_EQ(t.terminal.keysLeft(), 0u);
  EXPECT_EQ(t.terminal.bells(), 0) << "a key meant for a pause reached the menu";
  // Only the run answered with y makes a job; the one answered with n shows its pages and prints
  // nothing.
  ASSERT_EQ(t.printer.jobs().size(), 1u);
  EXPECT_EQ(testing::printerLines(t.printer.jobs()[0]).size(), 117u);
  // An empty open job shows that the feature closed its printout before the menu came back, not
  // that the end of the program did.
  EXPECT_TRUE(t.printer.openJob().empty());
}

// Thirteen Enters pass the pauses of the pages; the printed run needs none, so the end key follows
// its y directly.
TEST(MainMenu, EntrySixRunsTheEssayPagesAndClosesThePrintJob) {
  TestConsole t;
  t.terminal.type("6n" + std::string(13, '\r') + "6y" + EndKey);
  Session session{t.console};
  EXPECT_THROW(runMainMenu(session), ProgramEnd);
  EXPECT_EQ(t.terminal.keysLeft(), 0u);
  EXPECT_EQ(t.terminal.bells(), 0) << "a key meant for a pause reached the menu";
  ASSERT_EQ(t.printer.jobs().size(), 1u);
  EXPECT_EQ(testing::printerLines(t.printer.jobs()[0]).size(), 177u);
}

// The keys split as 2 for the entry, taken without Enter, then 1000, -2000 and 5 as its figures,
// and a last Enter that leaves the pause.
TEST(MainMenu, AFaultEndsTheFeatureWithItsMessageAndThePauseThenTheMenuComesBack) {
  TestConsole t;
  // The growth finder with a value below zero: the logarithm's fault.
  t.terminal.type("21000\r-2000\r5\r\r" + EndKey);
  EXPECT_EQ(runMenu(t), EndReason::Exit);
  EXPECT_EQ(t.terminal.keysLeft(), 0u);
  EXPECT_EQ(t.terminal.bells(), 0);
  const auto& reads = t.terminal.framesAtKeyReads();
  const testing::Frame& atPause = reads.at(reads.size() - 2);  // then the menu reads the end key
  EXPECT_EQ(testing::frameRow(atPause, 10), "Number of years investment held.......           5.00");
  EXPECT_EQ(testing::frameRow(atPause, 11), "Illegal function call");
  EXPECT_EQ(testing::frameRow(atPause, 25), testing::PauseRow);
  EXPECT_TRUE(testing::frameMatches(reads.back(), MenuRows));
}

// The starting amount of 1e308 grows at 50 percent to 1.5e308, which a double still holds (its
// limit is about 1.8e308); the second year's 2.25e308 does not fit. With no calculation finished,
// the whole job is dropped.
TEST(MainMenu, AFaultAbandonsTheOpenPrintoutAndSaysWhatBecameOfIt) {
  TestConsole t;
  // Entry 1 printed, its second year beyond the double range; then entry 5
  // printed, whose printout is the only one made.
  t.terminal.type("1y\r1e308\r0\r50\r0\r5\r0\r\r5y" + EndKey);
  EXPECT_EQ(runMenu(t), EndReason::Exit);
  EXPECT_EQ(t.terminal.keysLeft(), 0u);
  EXPECT_EQ(t.printer.abandonedJobs(), 1);
  ASSERT_EQ(t.printer.jobs().size(), 1u);
  EXPECT_EQ(testing::printerLines(t.printer.jobs()[0]).size(), 117u) << "not the instructions' printout";
  const auto& reads = t.terminal.framesAtKeyReads();
  const testing::Frame& atPause = reads.at(reads.size() - 4);  // then the menu, the question, the menu
  EXPECT_EQ(testing::frameRow(atPause, 12), "Overflow");
  EXPECT_EQ(testing::frameRow(atPause, 13), "(the printout abandoned)");
  EXPECT_EQ(testing::frameRow(atPause, 25), testing::PauseRow);
}

TEST(MainMenu, AFaultInALaterCalculationPrintsTheCompletedOnesAndSaysSo) {
  // Entry 1 printed for three years, then "another calculation", printed
  // too, whose first year overflows.
  const std::string first = "1y\r1000\r100\r5\r\r3\r\r";
  TestConsole alone;
  alone.terminal.type(first + "\r" + EndKey);
  EXPECT_EQ(runMenu(alone), EndReason::Exit);
  ASSERT_EQ(alone.printer.jobs().size(), 1u);

  // 1D300 at a rate of 1E30 percent comes to about 1e328 in the first year, past the double range,
  // so the second calculation faults before it has a finished year.
  TestConsole t;
  t.terminal.type(first + "yy\r1D300\r1D300\r1E30\r\r1000\r\r\r" + EndKey);
  EXPECT_EQ(runMenu(t), EndReason::Exit);
  EXPECT_EQ(t.terminal.keysLeft(), 0u);
  // Comparing with the run that stopped after the first calculation shows that nothing of the
  // faulty one reached the paper, without spelling out the printout here.
  EXPECT_EQ(t.printer.jobs(), alone.printer.jobs()) << "not the first calculation's printout alone";
  EXPECT_EQ(t.printer.abandonedJobs(), 0);
  const auto& reads = t.terminal.framesAtKeyReads();
  const testing::Frame& atPause = reads.at(reads.size() - 2);  // then the menu reads the end key
  EXPECT_EQ(testing::frameRow(atPause, 25), testing::PauseRow);
  bool told = false;
  // The two messages may stand on any neighbouring rows above the pause on row 25, so the pair is
  // searched for instead of tied to a row.
  for (int row = 2; row <= 24; ++row) {
    told = told || (testing::frameRow(atPause, row - 1) == "Overflow" &&
                    testing::frameRow(atPause, row) == "(the finished part printed)");
  }
  EXPECT_TRUE(told) << "the fault and what became of the printout are not on the screen";
}

TEST(MainMenu, APrintoutThatFailsOnceWholeHasItsMessageOnAClearScreenThenTheMenuComesBack) {
  TestConsole t;
  // The failure comes at closing, when the printout is already written in full, so no calculation
  // or page is left on the screen to put the message under.
  t.printer.failWhenClosing("Printer failure: device fault (lp exited with status 1)");
  t.terminal.type("5y\r" + EndKey);
  EXPECT_EQ(runMenu(t), EndReason::Exit);
  EXPECT_EQ(t.terminal.keysLeft(), 0u);
  EXPECT_TRUE(t.printer.jobs().empty());
  const auto& reads = t.terminal.framesAtKeyReads();
  const testing::Frame& atPause = reads.at(reads.size() - 2);  // then the menu reads the end key
  // Twenty-four rows and the pause row make the full screen; the blank ones prove that the print
  // question was cleared away.
  std::vector<std::string> expected(24, "");
  expected[0] = "Printer failure: device fault (lp exited with status 1)";
  expected.push_back(testing::PauseRow);
  EXPECT_TRUE(testing::frameMatches(atPause, expected));
  EXPECT_TRUE(testing::frameMatches(reads.back(), MenuRows));
}

TEST(MainMenu, AFailureLongerThanARowGoesOnTheNextRowsBrokenBetweenWords) {
  TestConsole t;
  t.printer.failWhenClosing(
      "Printer failure: no space left on device (cannot write the print-to file) and a cause long enough to "
      "pass one row /a/path/that/is/longer/than/one/row/of/the/screen/" +
      std::string(40, 'x') + "/end");
  t.terminal.type("5y\r" + EndKey);
  EXPECT_EQ(runMenu(t), EndReason::Exit);
  const auto& reads = t.terminal.framesAtKeyReads();
  const testing::Frame& atPause = reads.at(reads.size() - 2);  // then the menu reads the end key
  // The first row holds 79 characters, and "cause" would pass the 80 columns. The path is one word
  // of 94 characters, too long for any row, so it starts on a row of its own and is cut at 80: its
  // first 50 characters and 30 of the x's, then the other 10 with "/end".
  std::vector<std::string> expected(24, "");
  expected[0] = "Printer failure: no space left on device (cannot write the print-to file) and a";
  expected[1] = "cause long enough to pass one row";
  expected[2] = "/a/path/that/is/longer/than/one/row/of/the/screen/xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx";
  expected[3] = "xxxxxxxxxx/end";
  expected.push_back(testing::PauseRow);
  EXPECT_TRUE(testing::frameMatches(atPause, expected));
}

}  // namespace
}  // namespace quorvel
