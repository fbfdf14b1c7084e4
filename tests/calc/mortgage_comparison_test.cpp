/*
 * Types scripted keys into the mortgage comparison and checks screen rows, numbered from 1, along
 * with the keys left and the printer bytes. Most tests go through comparisonAtQuestion, which
 * returns the screen at the closing question. The zero-entry test inspects the pause after the
 * notice instead, and the repeat test sets up its own session. Choices 1 to 3 put the ten table
 * rows on rows 14 to 23; other choices put them on 13 to 22.
 */
#include "calc/mortgage_comparison.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/feature_run.h"
#include "support/prompt_rows.h"
#include "support/screen_asserts.h"

namespace quorvel {
namespace {

using testing::boxEdge;
using testing::FeatureRun;
using testing::Frame;
using testing::frameRow;
using testing::frameRows;
using testing::TestConsole;

const std::vector<std::string> HeaderRows = {
    "Number   Interest       Mortgage       Monthly          Total            Total",
    "Years      Rate          Amount         P + I          Interest         Payments",
    "------   -------        ---------    ----------       ---------       ----------",
};
const std::string& AnotherCalculation = testing::AnotherCalculationRow;

// Runs one comparison with `entries` typed and Enter at the another-
// calculation question; gives what the user saw at that question.
Frame comparisonAtQuestion(const char* entries) {
  // The added Enter declines another calculation, so the last key read is the one at that
  // question. The frame is returned by value because run is destroyed here.
  const FeatureRun run(MortgageComparison, std::string(entries) + "\r");
  // Leftover keys would mean fewer entries were read than typed, and the last frame might then
  // belong to a different prompt.
  EXPECT_EQ(run.t.terminal.keysLeft(), 0u) << entries;
  return run.lastRead();
}

// Choice 2 varies the rate, from 10.00% up nine steps of 0.50 to 14.50%. Interest compounds twice
// a year, so 10% is a factor of 1.05 per half-year and its sixth root per month. Totals use the
// unrounded payment: 300 times the shown 894.49 would be 268,347.00, not the 268,346.17 in the
// row.
TEST(MortgageComparison, SteppedRateGivesTheWholeScreen) {
  const Frame frame = comparisonAtQuestion("100000\r10\r25\r2\r.5\r");
  // The list has 25 entries, one for each screen row, so adding or dropping one shifts everything
  // after it.
  EXPECT_TRUE(testing::frameMatches(
      frame,
      {boxEdge("┌", "┐"),
       "       │         Compares Canadian Monthly Mortgage Payments          │",
       boxEdge("└", "┘"),
       "",
       "(1) Amount of Mortgage ..........................     $100,000.00",
       "(2) Interest rate in percent.....................           10.00%",
       "(3) Amortization period in years.................              25",
       "Choose 1, 2, or 3 as the variable entry..........               2",
       "Vary increase in amounts related to that entry...            0.50%",
       "",
       HeaderRows[0],
       HeaderRows[1],
       HeaderRows[2],
       "  25      10.00%      $100,000.00       $894.49     $168,346.17      $268,346.17",
       "  25      10.50%      $100,000.00       $928.33     $178,498.91      $278,498.91",
       "  25      11.00%      $100,000.00       $962.53     $188,758.75      $288,758.75",
       "  25      11.50%      $100,000.00       $997.06     $199,118.17      $299,118.17",
       "  25      12.00%      $100,000.00     $1,031.90     $209,569.87      $309,569.87",
       "  25      12.50%      $100,000.00     $1,067.02     $220,106.81      $320,106.81",
       "  25      13.00%      $100,000.00     $1,102.41     $230,722.24      $330,722.24",
       "  25      13.50%      $100,000.00     $1,138.03     $241,409.69      $341,409.69",
       "  25      14.00%      $100,000.00     $1,173.88     $252,162.95      $352,162.95",
       "  25      14.50%      $100,000.00     $1,209.92     $262,976.16      $362,976.16",
       "",
       AnotherCalculation}));
}

// Choice 1 steps the amount and choice 3 the term. The payment is proportional to the amount, so
// 105,000 costs 1.05 times 894.49, or 939.21. A longer term lowers the payment but raises the
// interest: 951.66 a month over 20 years becomes 867.70 over 29.
TEST(MortgageComparison, SteppedAmountAndTermGiveTheirRows) {
  struct {
    const char* entries;
    const char* stepShown;
    std::vector<std::string> rows;
  } const cases[] = {
      {"100000\r10\r25\r1\r5000\r",
       "Vary increase in amounts related to that entry...       $5,000.00",
       {
           "  25      10.00%      $100,000.00       $894.49     $168,346.17      $268,346.17",
           "  25      10.00%      $105,000.00       $939.21     $176,763.48      $281,763.48",
           "  25      10.00%      $110,000.00       $983.94     $185,180.79      $295,180.79",
           "  25      10.00%      $115,000.00     $1,028.66     $193,598.10      $308,598.10",
           "  25      10.00%      $120,000.00     $1,073.38     $202,015.41      $322,015.41",
           "  25      10.00%      $125,000.00     $1,118.11     $210,432.71      $335,432.71",
           "  25      10.00%      $130,000.00     $1,162.83     $218,850.02      $348,850.02",
           "  25      10.00%      $135,000.00     $1,207.56     $227,267.33      $362,267.33",
           "  25      10.00%      $140,000.00     $1,252.28     $235,684.64      $375,684.64",
           "  25      10.00%      $145,000.00     $1,297.01     $244,101.95      $389,101.95",
       }},
      {"100000\r10\r20\r3\r1\r",
       "Vary increase in amounts related to that entry...               1",
       {
           "  20      10.00%      $100,000.00       $951.66     $128,399.46      $228,399.46",
           "  21      10.00%      $100,000.00       $937.24     $136,183.98      $236,183.98",
           "  22      10.00%      $100,000.00       $924.53     $144,074.85      $244,074.85",
           "  23      10.00%      $100,000.00       $913.29     $152,068.14      $252,068.14",
           "  24      10.00%      $100,000.00       $903.33     $160,159.89      $260,159.89",
           "  25      10.00%      $100,000.00       $894.49     $168,346.17      $268,346.17",
           "  26      10.00%      $100,000.00       $886.61     $176,623.08      $276,623.08",
           "  27      10.00%      $100,000.00       $879.59     $184,986.74      $284,986.74",
           "  28      10.00%      $100,000.00       $873.31     $193,433.35      $293,433.35",
           "  29      10.00%      $100,000.00       $867.70     $201,959.16      $301,959.16",
       }},
  };
  for (const auto& c : cases) {
    const Frame frame = comparisonAtQuestion(c.entries);
    EXPECT_EQ(frameRow(frame, 9), c.stepShown) << c.entries;
    EXPECT_EQ(frameRows(frame, 10, 13), (std::vector<std::string>{"", HeaderRows[0], HeaderRows[1], HeaderRows[2]}))
        << c.entries;
    EXPECT_EQ(frameRows(frame, 14, 23), c.rows) << c.entries;
  }
}

// 0 and 4 lie just outside the valid choices. They are not refused: the step is still read, but it
// applies to nothing, so one row appears ten times.
TEST(MortgageComparison, OtherChoicesVaryNothingAndStartTheTableOneRowHigher) {
  for (const char* entries : {"100000\r10\r25.5\r0\r7\r", "100000\r10\r25.5\r4\r7\r"}) {
    const Frame frame = comparisonAtQuestion(entries);
    // The step is not shown again: what was typed stays after the "? ".
    EXPECT_EQ(frameRow(frame, 9), "Vary increase in amounts related to that entry...  ? 7") << entries;
    EXPECT_EQ(frameRows(frame, 10, 12), HeaderRows) << entries;
    // 25.5 years: 51 half-years, shown through the row's whole-number field.
    const std::string row = "  26      10.00%      $100,000.00       $890.44     $172,473.54      $272,473.54";
    // The 26 is only how 25.5 prints. The amounts are for 306 monthly payments; a real 26-year
    // term costs 886.61 a month, as the stepped-term rows above show.
    EXPECT_EQ(frameRows(frame, 13, 22), std::vector<std::string>(10, row)) << entries;
    EXPECT_EQ(frameRow(frame, 23), "") << entries;
  }
}

// A row without a payment keeps its first three columns, puts a notice in place of the other three
// and does not stop the table. At -200% the half-year factor, 1 + rate/200, reaches 0. The first
// table row is on 14, so a rate of 2 stepped by -1 reaches 0 on row 16.
TEST(MortgageComparison, RowsWithoutAPaymentShowANoticeAndTheTableGoesOn) {
  // -200.00 is too wide for the five places of the rate field, so it prints in full behind a %
  // sign and pushes the rest three columns right. At a term of -1 the payment and the count of -12
  // are both negative, which makes the total positive.
  struct {
    const char* entries;
    int row;  // screen row of the row without a payment
    std::string shown;
    std::string next;  // the row after it
  } const cases[] = {
      // A term of 5 stepped by -1 reaches 0 on the sixth row, then goes negative.
      {"100000\r10\r5\r3\r-1\r", 19,
       "   0      10.00%      $100,000.00      No payment over a term of zero years",
       "  -1      10.00%      $100,000.00    -$7,965.70      -$4,411.56       $95,588.44"},
      {"100000\r2\r25\r2\r-1\r", 16, "  25       0.00%      $100,000.00      No payment at a rate of zero",
       "  25      -1.00%      $100,000.00       $293.18     -$12,045.20       $87,954.80"},
      {"100000\r-190\r25\r2\r-5\r", 16, "  25      %-200.00%      $100,000.00      No payment at a rate of -200% or below",
       "  25      %-205.00%      $100,000.00      No payment at a rate of -200% or below"},
  };
  for (const auto& c : cases) {
    const Frame frame = comparisonAtQuestion(c.entries);
    EXPECT_EQ(frameRow(frame, c.row), c.shown) << c.entries;
    EXPECT_EQ(frameRow(frame, c.row + 1), c.next) << c.entries;
    EXPECT_EQ(frameRow(frame, 25), AnotherCalculation) << c.entries;
  }
}

// A bare Enter counts as zero, like a typed 0. The check comes only after the choice and step are
// read, so the script needs all five entries. The last frame being the pause shows that no further
// question follows the notice.
TEST(MortgageComparison, ZeroAmountRateOrTermShowsTheNoticeAfterAllFiveEntries) {
  for (const char* entries : {"\r10\r25\r2\r.5\r", "100000\r0\r25\r2\r.5\r", "100000\r10\r\r2\r.5\r"}) {
    const FeatureRun run(MortgageComparison, std::string(entries) + "\r");
    const Frame& atPause = run.lastRead();
    EXPECT_EQ(frameRow(atPause, 20), "             Error, there must be numbers entered in 1, 2, and 3") << entries;
    EXPECT_EQ(frameRow(atPause, 25), testing::PauseRow) << entries;
    // No table: nothing below the form but the notice.
    for (int row = 10; row <= 19; ++row) EXPECT_EQ(frameRow(atPause, row), "") << entries << " row " << row;
    EXPECT_EQ(run.t.terminal.keysLeft(), 0u) << entries;
  }
}

TEST(MortgageComparison, YesRepeatsFromAFreshFormAndNothingIsPrinted) {
  TestConsole t;
  Session session{t.console};
  session.printoutFlag = 1.0f;  // left on by an earlier feature: still nothing is printed
  // The y is taken as a single key, without Enter. Choice 9 with an empty step varies nothing, and
  // the last Enter ends the feature.
  t.terminal.type("100000\r10\r25\r2\r.5\r").type("y").type("50000\r12.5\r15\r9\r\r").type("\r");
  MortgageComparison(session);
  EXPECT_EQ(t.terminal.keysLeft(), 0u);
  EXPECT_EQ(t.printer.allBytes(), "");

  // The first entry of the second run was typed on a cleared form.
  const auto& reads = t.terminal.framesAtKeyReads();
  // There is one frame per key read, counted from 0. The first run and its y use 19 keys, so index
  // 19 is the screen just before the first digit of 50000.
  const Frame& secondRunStart = reads.at(std::string("100000\r10\r25\r2\r.5\ry").size());
  EXPECT_EQ(frameRow(secondRunStart, 5), "(1) Amount of Mortgage ..........................  ?");
  EXPECT_EQ(frameRow(secondRunStart, 6), "(2) Interest rate in percent.....................");
  for (int row = 10; row <= 25; ++row) EXPECT_EQ(frameRow(secondRunStart, row), "") << row;
  EXPECT_EQ(frameRow(reads.back(), 13),
            "  15      12.50%       $50,000.00       $606.09      $59,096.68      $109,096.68");
}

}  // namespace
}  // namespace quorvel
