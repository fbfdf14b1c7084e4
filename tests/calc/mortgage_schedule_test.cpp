/*
 * Runs the mortgage schedule on scripted keys, then checks the screen at chosen key reads, the
 * screen left at the end and the printer bytes. The tests share ScheduleRun, whose constructor
 * plays the whole script, and mostly pick frames by counting back from the last read. The heading
 * holds rows 1 to 10, months fill rows 11 to 22, and the totals and prompt take rows 24 and 25.
 * Each block of twelve months ends by reading one key, so the year-end keys must fit the term
 * unless an E stops it sooner.
 */
#include "calc/mortgage_schedule.h"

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
using testing::printerLines;
using testing::trimmedRow;

// 100,000 at 10% over 25 years.
const char* const TwentyFiveYearLoan = "100000\r10\r25\r";

// These are screen rows 1 to 10, which stay while the months change. The interest total comes from
// the unrounded payment: 300 times 894.49 less 100,000 would be 168,347.00. The comparison table
// shows 168,346.17 for the same loan, so a cent of difference between the two features is
// expected.
const std::vector<std::string> HeadingRows = {
    "Mortgage Amount           Interest Rate               Term in Years",
    "---------------           -------------               -------------",
    "    $100,000.00                   10.00%                      25.00",
    "",
    "Blended Monthly Payments of Principal + Interest    =       $894.49",
    "",
    "Total Interest Paid over 25.00 Years at 10.00%    =     $168,346.18",
    "",
    "Month            Interest           Principal               Balance",
    "-----            --------           ---------               -------",
};

// Interest is charged on the balance at the sixth root of 1.05 less 1, about 0.81648% a month, so
// 100,000 gives 816.48. The rest of the payment lowers the balance. Rounding is for display only,
// so a row can look a cent off: 816.48 and 78.00 make 894.48, not 894.49.
const std::vector<std::string> FirstYearRows = {
    "  1               $816.48              $78.00            $99,922.00",
    "  2               $815.85              $78.64            $99,843.36",
    "  3               $815.21              $79.28            $99,764.08",
    "  4               $814.56              $79.93            $99,684.15",
    "  5               $813.91              $80.58            $99,603.57",
    "  6               $813.25              $81.24            $99,522.33",
    "  7               $812.58              $81.90            $99,440.42",
    "  8               $811.92              $82.57            $99,357.85",
    "  9               $811.24              $83.25            $99,274.61",
    " 10               $810.56              $83.93            $99,190.68",
    " 11               $809.88              $84.61            $99,106.07",
    " 12               $809.19              $85.30            $99,020.77",
};

const std::string YearRule = "                ---------           ---------";
const std::string YearEndPrompt = std::string(19, ' ') + "Press <ENTER> to Continue, E to End";

// The first list is taken by value, so appending to it leaves the shared constants unchanged.
std::vector<std::string> joined(std::vector<std::string> first, const std::vector<std::string>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// Runs the schedule: the printout answer, the entries, then `yearEndKeys`.
struct ScheduleRun : FeatureRun {
  // The base constructor runs the schedule to its end before this body starts, so the check sees
  // the final key count. The printout answer is a single key; the entries carry their own Enters.
  ScheduleRun(const char* printoutAnswer, const char* entries, const std::string& yearEndKeys)
      : FeatureRun(MortgageSchedule, printoutAnswer + std::string(entries) + yearEndKeys) {
    EXPECT_EQ(t.terminal.keysLeft(), 0u);
  }
};

TEST(MortgageSchedule, FirstYearEndShowsHeadingTwelveMonthsAndTotals) {
  ScheduleRun run("\r", TwentyFiveYearLoan, "E");
  // The last key read is the E, so this frame shows the full first block: ten heading rows, twelve
  // months, the rule, the totals and the prompt, 25 rows in all.
  const Frame& atFirstYearEnd = run.atRead(run.reads() - 1);
  std::vector<std::string> expected = joined(HeadingRows, FirstYearRows);
  expected.push_back(YearRule);
  expected.push_back("Totals:         $9,754.62             $979.23");
  expected.push_back(YearEndPrompt);
  EXPECT_TRUE(testing::frameMatches(atFirstYearEnd, expected));
  // The totals line is left open: the cursor waits after it, hidden.
  EXPECT_EQ(atFirstYearEnd.cursor, CursorStyle::Hidden);

  // "E" clears the months and the prompt; the heading stays; the whole
  // screen scrolls again.
  EXPECT_SCREEN(run.t.console.screen(), HeadingRows);
  EXPECT_EQ(run.t.console.screen().viewportTop(), 1);
  EXPECT_EQ(run.t.console.screen().viewportBottom(), 25);
  EXPECT_EQ(run.t.printer.allBytes(), "");
}

TEST(MortgageSchedule, FormShowsTheEntriesBackThroughTheirPictures) {
  ScheduleRun run("\r", TwentyFiveYearLoan, "E");
  // The last entry key (Enter after "25") was read with the form filled in above it.
  const Frame& atTermEntered = run.atRead(1 + std::string(TwentyFiveYearLoan).size() - 1);
  EXPECT_EQ(frameRows(atTermEntered, 1, 8),
            (std::vector<std::string>{
                boxEdge("┌", "┐"),
                "       │         Detailed Canadian Monthly Mortgage Payments          │",
                boxEdge("└", "┘"),
                "",
                // The entry starts on the label's last character, and so does the value.
                "Principal Amount of Mortgage.......................   $100,000.00",
                "",
                "Rate of Interest in percent. ......................         10.00%",
                "",
            }));
  EXPECT_EQ(frameRow(atTermEntered, 9), "Amortized over how many years......................? 25");
}

TEST(MortgageSchedule, MonthsGoOnAcrossYearEndsWithTotalsToDate) {
  // Enter at the first year end, any other key at the second, "e" at the third.
  ScheduleRun run("\r", TwentyFiveYearLoan, "\rx" "e");
  // Three year-end keys were typed, so the second year end is one read before the last. Its months
  // replace the first year's on the same rows, while the totals keep adding up: 100,000 less the
  // 2,058.83 principal to date is the 97,941.17 balance of month 24.
  const Frame& atSecondYearEnd = run.atRead(run.reads() - 2);
  EXPECT_EQ(frameRows(atSecondYearEnd, 1, 10), HeadingRows);
  EXPECT_EQ(frameRow(atSecondYearEnd, 11), " 13               $808.49              $86.00            $98,934.77");
  EXPECT_EQ(frameRow(atSecondYearEnd, 22), " 24               $800.44              $94.04            $97,941.17");
  EXPECT_EQ(frameRow(atSecondYearEnd, 24), "Totals:        $19,408.86           $2,058.83");
  const Frame& atThirdYearEnd = run.atRead(run.reads() - 1);
  EXPECT_EQ(frameRow(atThirdYearEnd, 11), " 25               $799.67              $94.81            $97,846.35");
  EXPECT_EQ(frameRow(atThirdYearEnd, 24), "Totals:        $28,952.45           $3,249.09");
}

TEST(MortgageSchedule, LastMonthLeavesACentOwedTheOtherWayAndEndsTheSchedule) {
  // A 25-year term has 25 year ends, and the last one waits for a key too. After it the schedule
  // ends by itself and leaves only the heading, as E does.
  ScheduleRun run("\r", TwentyFiveYearLoan, std::string(25, '\r'));
  const Frame& atLastYearEnd = run.atRead(run.reads() - 1);
  EXPECT_EQ(frameRow(atLastYearEnd, 21), "299                $14.43             $880.06               $887.24");
  EXPECT_EQ(frameRow(atLastYearEnd, 22), "300                 $7.24             $887.24                -$0.01");
  // The running totals miss the summary's total interest by a cent.
  EXPECT_EQ(frameRow(atLastYearEnd, 24), "Totals:       $168,346.17         $100,000.01");
  EXPECT_EQ(frameRow(atLastYearEnd, 7), HeadingRows[6]);
  EXPECT_SCREEN(run.t.console.screen(), HeadingRows);
  EXPECT_EQ(run.t.console.screen().viewportTop(), 1);
  EXPECT_EQ(run.t.console.screen().viewportBottom(), 25);
}

// The shortest run that fills a block: the final balance is a tiny negative remainder, which
// rounds to zero but keeps its sign as -$0.00. The space before 1.00 in the interest line comes
// from a field wide enough for 25.00.
TEST(MortgageSchedule, OneYearTermGivesOneBlockAndEnds) {
  ScheduleRun run("\r", "100000\r10\r1\r", "\r");
  const Frame& atYearEnd = run.atRead(run.reads() - 1);
  EXPECT_EQ(frameRow(atYearEnd, 3), "    $100,000.00                   10.00%                       1.00");
  EXPECT_EQ(frameRow(atYearEnd, 5), "Blended Monthly Payments of Principal + Interest    =     $8,782.19");
  EXPECT_EQ(frameRow(atYearEnd, 7), "Total Interest Paid over  1.00 Years at 10.00%    =       $5,386.26");
  EXPECT_EQ(frameRow(atYearEnd, 22), " 12                $71.12           $8,711.06                -$0.00");
  EXPECT_EQ(frameRow(atYearEnd, 24), "Totals:         $5,386.26         $100,000.00");
  EXPECT_EQ(run.t.console.screen().viewportBottom(), 25);
}

TEST(MortgageSchedule, PrintoutOfTheFirstYearHasTheHeadingMonthsAndTotals) {
  ScheduleRun run("y", TwentyFiveYearLoan, "E");
  // The printer gets a blank line after the heading's underline that the screen does not have, so
  // HeadingRows cannot be used whole. The year-end prompt is not printed; an empty line follows
  // the totals instead.
  std::vector<std::string> expected = {
      HeadingRows[0], HeadingRows[1], "", HeadingRows[2], HeadingRows[3], HeadingRows[4],
      HeadingRows[5], HeadingRows[6], HeadingRows[7], HeadingRows[8], HeadingRows[9],
  };
  expected = joined(expected, FirstYearRows);
  expected.push_back(YearRule);
  expected.push_back("Totals:         $9,754.62             $979.23");
  expected.push_back("");
  EXPECT_EQ(printerLines(run.t.printer.allBytes()), expected);
  // Every line ended with CR LF, nothing after the last.
  EXPECT_EQ(run.t.printer.allBytes().substr(run.t.printer.allBytes().size() - 4), "\r\n\r\n");
}

// No month is reached, so there is no year end and no key to supply for one. The 11 printed lines
// are the heading alone, with its extra blank line.
TEST(MortgageSchedule, NegativeTermShowsTheHeadingAndNoMonths) {
  ScheduleRun run("y", "100000\r10\r-5\r", "");
  EXPECT_EQ(trimmedRow(run.t.console.screen(), 3),
            "    $100,000.00                   10.00%                      -5.00");
  for (int row = 11; row <= 25; ++row) EXPECT_EQ(trimmedRow(run.t.console.screen(), row), "") << row;
  EXPECT_EQ(printerLines(run.t.printer.allBytes()).size(), 11u);
  EXPECT_EQ(run.t.console.screen().viewportTop(), 1);
  EXPECT_EQ(run.t.console.screen().viewportBottom(), 25);
}

// A bare Enter counts as zero. The notice comes before any heading, so the printer stays empty
// even though a printout was asked for.
TEST(MortgageSchedule, ZeroAmountRateOrTermShowsTheEntryNotice) {
  for (const char* entries : {"\r10\r25\r", "100000\r\r25\r", "100000\r10\r0\r"}) {
    ScheduleRun run("y", entries, "\r");
    const Frame& atPause = run.atRead(run.reads() - 1);
    EXPECT_EQ(frameRow(atPause, 20), "             Error, there must be numbers entered in 1, 2, and 3") << entries;
    EXPECT_EQ(frameRow(atPause, 25), testing::PauseRow) << entries;
    EXPECT_EQ(frameRow(atPause, 10), "") << entries;
    EXPECT_EQ(run.t.printer.allBytes(), "") << entries;
  }
}

// The limit on the term is in months: 2730 years are 32,760 months, which fit in 16 bits, but 2731
// are 32,772, above 32,767. The 32767 case shows that a term which fits by itself is still
// refused. At -200% the half-year factor, 1 + rate/200, is 0, and below that it is negative and
// has no real sixth root.
TEST(MortgageSchedule, RefusesTermsBeyondSixteenBitMonthsAndRatesAtOrBelowMinusTwoHundred) {
  struct {
    const char* entries;
    const char* notice;
  } const cases[] = {
      {"100000\r10\r2731\r", "Error, the term must be from -2730 to 2730 years"},
      {"100000\r10\r-2731\r", "Error, the term must be from -2730 to 2730 years"},
      {"100000\r10\r-3000\r", "Error, the term must be from -2730 to 2730 years"},
      {"100000\r10\r32767\r", "Error, the term must be from -2730 to 2730 years"},
      {"100000\r-200\r25\r", "Error, the rate must be above -200%"},
      {"100000\r-250\r25\r", "Error, the rate must be above -200%"},
  };
  for (const auto& c : cases) {
    ScheduleRun run("y", c.entries, "\r");
    const Frame& atPause = run.atRead(run.reads() - 1);
    EXPECT_EQ(frameRow(atPause, 20), std::string(13, ' ') + c.notice) << c.entries;
    EXPECT_EQ(frameRow(atPause, 25), testing::PauseRow) << c.entries;
    EXPECT_EQ(frameRow(atPause, 1), boxEdge("┌", "┐")) << c.entries;  // still the form
    EXPECT_EQ(run.t.printer.allBytes(), "") << c.entries;
  }
}

}  // namespace
}  // namespace quorvel
