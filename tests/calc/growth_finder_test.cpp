/*
 * Runs the growth finder from typed keys and checks the form, the answer line and the ways it can
 * go without an answer. Keys are three figures, each ended by Enter, and then usually one more
 * Enter for the pause; lastRead gives the screen as it stood at that pause. A missing figure leads
 * to a notice, whereas a ratio without a logarithm leaves the feature as a fault.
 */
#include "calc/growth_finder.h"

#include <gtest/gtest.h>

#include <string>

#include "core/number.h"
#include "core/program_end.h"
#include "support/failure_checks.h"
#include "support/feature_run.h"
#include "support/prompt_rows.h"
#include "support/screen_asserts.h"

namespace quorvel {
namespace {

using testing::boxEdge;
using testing::FeatureRun;
using testing::frameRow;
using testing::TestConsole;
using testing::trimmedRow;

const std::string& PausePrompt = testing::PauseRow;

TEST(GrowthFinder, ShowsTheFormTheFiguresAndTheAnswerOnRowTwelve) {
  const FeatureRun run(GrowthFinder, "1000\r2000\r5\r\r");

  // What the user saw when they pressed Enter at the pause.
  EXPECT_TRUE(testing::frameMatches(
      run.lastRead(),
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
  EXPECT_SCREEN(run.t.console.screen(), {});
  // No key left over means that the fourth Enter was taken by the pause and no further question
  // was asked.
  EXPECT_EQ(run.t.terminal.keysLeft(), 0u);
}

TEST(GrowthFinder, AnswersEachInvestmentWithItsAnnualRate) {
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
    // The added Enter answers the pause, which follows the answer.
    const FeatureRun run(GrowthFinder, std::string(c.keys) + "\r");
    EXPECT_EQ(frameRow(run.lastRead(), 12), c.answer) << c.keys;
  }
}

TEST(GrowthFinder, EnterAloneOnAnyFigureShowsTheNoticeAndNoAnswer) {
  // Leaves out the cost, the value and the years in turn.
  for (const char* keys : {"\r2000\r5\r", "1000\r\r5\r", "1000\r2000\r\r"}) {
    const FeatureRun run(GrowthFinder, std::string(keys) + "\r");
    const auto& atPause = run.lastRead();
    EXPECT_EQ(frameRow(atPause, 12), "") << keys;
    EXPECT_EQ(frameRow(atPause, 20), "             Error, there must be numbers entered in 1, 2, and 3")
        << keys;
    // The notice is not cleared: the menu draws over it. The pause's new line
    // from row 25 has scrolled rows 1 to 24 up by one.
    EXPECT_EQ(trimmedRow(run.t.console.screen(), 19), frameRow(atPause, 20)) << keys;
    // Row 25 did not scroll with the rows above it, so the prompt is still in place.
    EXPECT_EQ(trimmedRow(run.t.console.screen(), 25), PausePrompt) << keys;
    EXPECT_EQ(run.t.terminal.keysLeft(), 0u) << keys;
  }
}

// Three Enters skip the figures and the fourth answers the pause. The form shows zeros even though
// the figures count as missing.
TEST(GrowthFinder, EmptyEntryIsShownBackAsZero) {
  const FeatureRun run(GrowthFinder, "\r\r\r\r");
  const auto& atPause = run.lastRead();
  EXPECT_EQ(frameRow(atPause, 6), "Cost of investment....................          $0.00");
  EXPECT_EQ(frameRow(atPause, 10), "Number of years investment held.......           0.00");
}

TEST(GrowthFinder, CostAndValueOfOppositeSignsEndTheProgramWithTheLogarithmFault) {
  TestConsole t;
  Session session{t.console};
  // No Enter is typed for a pause, because the fault comes first. With the feature called
  // directly, no menu is there to catch it, so it reaches the test.
  t.terminal.type("1000\r-2000\r5\r");
  EXPECT_TRUE(testing::endsInFailure([&] { GrowthFinder(session); }, FaultIllegalFunctionCall))
      << "the logarithm of a negative ratio must fault";
}

}  // namespace
}  // namespace quorvel
