/*
 * Runs GrowthFinder against a scripted console and compares the screens it leaves with exact text.
 * The tests queue their keystrokes before the call, because GrowthFinder reads them all within
 * that one call. The terminal captures a frame at each key read, so the last frame is the screen
 * as it stood at the closing pause, before that pause cleared or scrolled it. frameRow picks one
 * row out of such a frame.
 */
#include "calc/growth_finder.h"

#include <gtest/gtest.h>

#include <string>

#include "console/program_end.h"
#include "support/screen_asserts.h"

namespace quorvel {
namespace {

using testing::TestConsole;
using testing::trimmedRow;

// The line character takes several bytes in UTF-8, so it is appended as a string 62 times; the
// string(count, char) constructor could not repeat it. The edge is 7 + 1 + 62 + 1 = 71 columns
// wide, like the title row between the two edges.
std::string boxEdge(const char* left, const char* right) {
  std::string edge = std::string(7, ' ') + left;
  for (int i = 0; i < 62; ++i) edge += "─";
  return edge + right;
}

// Rows count from 1, so row 12 is rows[11]. On a blank row find_last_not_of gives npos, and npos +
// 1 wraps to 0, which yields an empty string.
std::string frameRow(const testing::Frame& frame, int row) {
  const std::string& text = frame.rows.at(row - 1);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

const std::string PausePrompt = std::string(24, ' ') + "Press <ENTER> to Continue ?";

TEST(GrowthFinder, ShowsTheFormTheFiguresAndTheAnswerOnRowTwelve) {
  TestConsole t;
  Session session{t.console};
  t.terminal.type("1000\r2000\r5\r\r");
  GrowthFinder(session);

  // What the user saw when they pressed Enter at the pause.
  EXPECT_TRUE(testing::frameMatches(
      t.terminal.framesAtKeyReads().back(),
      {"",
       boxEdge("┌", "┐"),
       "       │   Calculates annual compound interest and/or growth rate     │",
       boxEdge("└", "┘"),
       "",
       "Cost of investment....................      $1,000.00",
       "",
       "Present/Future value of investment....      $2,000.00",
       "",
       "Number of years investment held.......           5.00",
       "",
       "   $1,000.00 at  14.8698% compounded annually for  5.00 years =      $2,000.00",
       "", "", "", "", "", "", "", "", "", "", "", "",
       PausePrompt}));
  // The pause clears the screen before the menu is drawn again.
  EXPECT_SCREEN(t.console.screen(), {});
  EXPECT_EQ(t.terminal.keysLeft(), 0u);
}

TEST(GrowthFinder, AnswersEachInvestmentWithItsAnnualRate) {
  // The rate is (value / cost)^(1 / years) - 1: 2000 over 1000 for 5 years is 2^0.2 - 1 =
  // 14.8698%. Minus five years turns the exponent into -0.2 and gives -12.9449%, the same as
  // halving in five years. Two negative amounts have the positive ratio 2 and so an ordinary rate.
  struct {
    const char* keys;
    const char* answer;
  } const cases[] = {
      {"1000\r2000\r5\r", "   $1,000.00 at  14.8698% compounded annually for  5.00 years =      $2,000.00"},
      {"1000\r1000\r3\r", "   $1,000.00 at   0.0000% compounded annually for  3.00 years =      $1,000.00"},
      {"1000\r500\r5\r", "   $1,000.00 at -12.9449% compounded annually for  5.00 years =        $500.00"},
      {"1000\r2000\r-5\r", "   $1,000.00 at -12.9449% compounded annually for -5.00 years =      $2,000.00"},
      {"-1000\r-2000\r5\r", "  -$1,000.00 at  14.8698% compounded annually for  5.00 years =     -$2,000.00"},
      {"100\r259.37424601\r10\r", "     $100.00 at  10.0000% compounded annually for 10.00 years =        $259.37"},
      {"5000\r12000\r7.5\r", "   $5,000.00 at  12.3815% compounded annually for  7.50 years =     $12,000.00"},
  };
  for (const auto& c : cases) {
    TestConsole t;
    Session session{t.console};
    t.terminal.type(c.keys).type("\r");
    GrowthFinder(session);
    EXPECT_EQ(frameRow(t.terminal.framesAtKeyReads().back(), 12), c.answer) << c.keys;
  }
}

TEST(GrowthFinder, EnterAloneOnAnyFigureShowsTheNoticeAndNoAnswer) {
  // A different one of the three figures is left empty each time; the Enter typed afterwards
  // answers the pause.
  for (const char* keys : {"\r2000\r5\r", "1000\r\r5\r", "1000\r2000\r\r"}) {
    TestConsole t;
    Session session{t.console};
    t.terminal.type(keys).type("\r");
    GrowthFinder(session);
    const auto& atPause = t.terminal.framesAtKeyReads().back();
    EXPECT_EQ(frameRow(atPause, 12), "") << keys;
    EXPECT_EQ(frameRow(atPause, 20), "             Error, there must be numbers entered in 1, 2, and 3")
        << keys;
    // The notice is not cleared: the menu draws over it. The pause's new line
    // from row 25 has scrolled rows 1 to 24 up by one.
    EXPECT_EQ(trimmedRow(t.console.screen(), 19), frameRow(atPause, 20)) << keys;
    EXPECT_EQ(trimmedRow(t.console.screen(), 25), PausePrompt) << keys;
    EXPECT_EQ(t.terminal.keysLeft(), 0u) << keys;
  }
}

TEST(GrowthFinder, EmptyEntryIsShownBackAsZero) {
  TestConsole t;
  Session session{t.console};
  t.terminal.type("\r\r\r\r");
  GrowthFinder(session);
  const auto& atPause = t.terminal.framesAtKeyReads().back();
  EXPECT_EQ(frameRow(atPause, 6), "Cost of investment....................          $0.00");
  EXPECT_EQ(frameRow(atPause, 10), "Number of years investment held.......           0.00");
}

TEST(GrowthFinder, CostAndValueOfOppositeSignsEndTheProgramWithTheLogarithmFault) {
  TestConsole t;
  Session session{t.console};
  // Three Enters are enough: the ratio -2000 / 1000 is negative, so the run ends before a pause
  // could take a fourth.
  t.terminal.type("1000\r-2000\r5\r");
  try {
    GrowthFinder(session);
    ADD_FAILURE() << "the logarithm of a negative ratio must fault";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.reason(), EndReason::Failure);
    EXPECT_EQ(end.message(), FaultIllegalFunctionCall);
  }
}

}  // namespace
}  // namespace quorvel
