/*
 * Plays scripted answers into the savings projection and checks its paged table, totals, printout
 * and overflow handling. keysFor builds the answers up to the sixth figure, pauses adds one Enter
 * for each full page, and a last key answers the another-calculation question. The form stays on
 * rows 1 to 6 and the header on rows 7 to 10, while years fill rows 11 to 22, twelve to a page.
 * The number of pauses therefore has to follow from the number of years, or later keys would
 * answer the wrong prompt.
 */
#include "calc/savings_projection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/program_end.h"
#include "support/failure_checks.h"
#include "support/feature_run.h"
#include "support/prompt_rows.h"
#include "support/screen_asserts.h"

namespace quorvel {
namespace {

using testing::FeatureRun;
using testing::Frame;
using testing::frameRow;
using testing::ScriptedTerminal;
using testing::trimmedRow;

// Answers: no printout or a printout, no examples, then the six figures.
std::string keysFor(bool printout, const std::vector<std::string>& figures) {
  // The printout answer is one key and the Enter after it declines the examples, so both forms are
  // two keys long. An empty figure becomes a bare Enter.
  std::string keys = printout ? "y\r" : "\r\r";
  for (const std::string& figure : figures) keys += figure + "\r";
  return keys;
}

// The count must not be negative: the cast would turn it into a huge size and the string
// constructor would throw.
std::string pauses(int count) { return std::string(static_cast<size_t>(count), '\r'); }

bool isPause(const Frame& frame) {
  return frameRow(frame, 25) == testing::PauseRow;
}

// A pause is answered with one key and there is one frame per key read, so counting the matching
// frames counts the pauses.
int pausesSeen(const ScriptedTerminal& terminal) {
  int count = 0;
  for (const Frame& frame : terminal.framesAtKeyReads()) count += isPause(frame) ? 1 : 0;
  return count;
}

using testing::AnotherCalculationRow;
// The footer is the same on the screen and on the printer.
const std::string Footer = "----            ---------          ----------          ------------";

// Rows 7 to 10 of the screen, starting with the blank one. The printed header has one space fewer
// before CURRENT OR, so the printout test spells out its own lines.
const std::vector<std::string> ScreenHeader = {
    "",
    "YEAR              AMOUNT              INCOME            CURRENT OR",
    " #               INVESTED           WITHDRAWN          FUTURE VALUE",
    "----            ---------          ----------          ------------",
};

TEST(SavingsProjection, ShowsTheFormTheLastPageAndTheTotals) {
  // The figures follow the order of the form: start, yearly addition, growth, inflation, years,
  // withdrawal. Pauses come after years 12 and 24, leaving year 25 alone on the third page. The
  // addition begins in year 2, so 25 years invest 25 times 1,200, or 30,000.
  const FeatureRun run(SavingsProjection, keysFor(false, {"1200", "1200", "10", "0", "25", "0"}) + pauses(2) + "\r");

  EXPECT_SCREEN(run.t.console.screen(),
                {
                    "Starting Amount the First Year.......................     $1,200.00",
                    "Amount added each Year...............................     $1,200.00",
                    "Annual interest/growth rate .........................         10.00%",
                    "Annual anticipated inflation rate....................          0.00%",
                    "Invested for how many years..........................            25",
                    "Annual percent of Current Amount Withdrawn as Income.          0.00%",
                    ScreenHeader[0],
                    ScreenHeader[1],
                    ScreenHeader[2],
                    ScreenHeader[3],
                    " 25              1,200.00                0.00            129,818.12",
                    Footer,
                    " 25            $30,000.00               $0.00           $129,818.12",
                    "", "", "", "", "", "", "", "", "", "", "",
                    AnotherCalculationRow,
                });
  EXPECT_EQ(run.t.terminal.keysLeft(), 0u);
  EXPECT_EQ(run.t.console.screen().viewportTop(), 1);
  EXPECT_EQ(run.t.console.screen().viewportBottom(), 25);
  EXPECT_TRUE(run.t.printer.allBytes().empty());
}

TEST(SavingsProjection, PagesHoldTwelveYearsUnderTheHeader) {
  const FeatureRun run(SavingsProjection, keysFor(false, {"1200", "1200", "10", "0", "25", "0"}) + pauses(2) + "\r");

  std::vector<Frame> pages;
  for (const Frame& frame : run.t.terminal.framesAtKeyReads()) {
    if (isPause(frame)) pages.push_back(frame);
  }
  // This must stop the test on a mismatch, since the loop below indexes both pages.
  ASSERT_EQ(pages.size(), 2u);
  for (int page = 0; page < 2; ++page) {
    SCOPED_TRACE("page " + std::to_string(page + 1));
    for (int row = 7; row <= 10; ++row) EXPECT_EQ(frameRow(pages[page], row), ScreenHeader[row - 7]);
    for (int i = 0; i < 12; ++i) {
      // Both counters start at 0, so the second page opens with 1 * 12 + 0 + 1 = 13 on row 11.
      const int year = page * 12 + i + 1;
      const std::string yearField = (year < 10 ? "  " : " ") + std::to_string(year);
      EXPECT_EQ(frameRow(pages[page], 11 + i).substr(0, 3), yearField);
    }
    EXPECT_EQ(frameRow(pages[page], 23), "");
    EXPECT_EQ(frameRow(pages[page], 24), "");
  }
  EXPECT_EQ(frameRow(pages[0], 11), "  1              1,200.00                0.00              1,320.00");
}

// Where the footer and the totals land on the last screen, by the number of
// years: after a full page they stand alone at the top of a cleared area;
// after eleven rows ending the totals line scrolls the area up by one.
TEST(SavingsProjection, FooterAndTotalsFollowTheLastRowOnItsPage) {
  // With 24 years the second page is full, so its pause clears the area and the footer lands on
  // row 11. With 23 the second page holds years 13 to 23; the scroll drops 13, so 14 is on top and
  // the footer is on row 21. Empty, zero and negative entries give no rows, and fractions add
  // none: 0.5 gives none and 2.5 gives two.
  const struct {
    const char* years;
    int rowCount;
    int pauses;
    int firstYearShown;  // 0: no row left on the last screen
    int footerRow;
  } cases[] = {
      {"25", 25, 2, 25, 12}, {"24", 24, 2, 0, 11}, {"12", 12, 1, 0, 11}, {"11", 11, 0, 2, 21},
      {"23", 23, 1, 14, 21}, {"0", 0, 0, 0, 11},   {"", 0, 0, 0, 11},    {"-4", 0, 0, 0, 11},
      {"0.5", 0, 0, 0, 11},  {"2.5", 2, 0, 1, 13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("years ") + c.years);
    const FeatureRun run(SavingsProjection,
                         keysFor(false, {"1000", "0", "0", "0", c.years, "0"}) + pauses(c.pauses) + "\r");
    EXPECT_EQ(run.t.terminal.keysLeft(), 0u);
    EXPECT_EQ(pausesSeen(run.t.terminal), c.pauses);

    const ScreenModel& screen = run.t.console.screen();
    // With the footer on row 11 this loop does not run, which is why firstYearShown can be 0. For
    // 11 years, row 20 must show 2 + 20 - 11 = 11.
    for (int row = 11; row < c.footerRow; ++row) {
      EXPECT_EQ(std::stoi(trimmedRow(screen, row).substr(0, 3)), c.firstYearShown + row - 11) << "row " << row;
    }
    EXPECT_EQ(trimmedRow(screen, c.footerRow), Footer);
    const std::string totals = trimmedRow(screen, c.footerRow + 1);
    EXPECT_EQ(std::stoi(totals.substr(0, 3)), c.rowCount);
    for (int blank = c.footerRow + 2; blank <= 24; ++blank) EXPECT_EQ(trimmedRow(screen, blank), "") << blank;
    EXPECT_EQ(trimmedRow(screen, 25), AnotherCalculationRow);
  }
}

// With no year run, even the starting 5,000 is not counted as invested.
TEST(SavingsProjection, ZeroYearsShowsZeroTotals) {
  const FeatureRun run(SavingsProjection, keysFor(false, {"5000", "100", "7", "2", "0", "4"}) + "\r");
  EXPECT_EQ(trimmedRow(run.t.console.screen(), 11), Footer);
  EXPECT_EQ(trimmedRow(run.t.console.screen(), 12), "  0                 $0.00               $0.00                 $0.00");
}

std::string joinPrinterLines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// The whole printout of a short run: echo, header, rows, footer and totals,
// with no pauses between them.
TEST(SavingsProjection, PrintsTheEchoTheTableAndTheTotals) {
  // Each year's addition grows with inflation, and growth is applied after it is added. Year 2
  // adds 1,000 * 1.05 = 1,050 to 1,200, and 2,250 * 1.20 gives 2,700. Year 3 adds 1,102.50, and
  // 3,802.50 * 1.20 gives 4,563.
  const FeatureRun run(SavingsProjection, keysFor(true, {"1000", "1000", "20", "5", "3", "0"}) + "\r");

  const std::string expected = joinPrinterLines({
      "",
      "",
      "Starting Amount the First Year.......................     $1,000.00",
      "",
      "Amount added each Year...............................     $1,000.00",
      "",
      "Annual interest/growth rate .........................         20.00%",
      "",
      "Annual anticipated inflation rate....................          5.00%",
      "",
      "Invested for how many years..........................             3",
      "",
      "Annual percent of Current Amount Withdrawn as Income.          0.00%",
      "",
      "",
      "YEAR              AMOUNT              INCOME           CURRENT OR",
      " #               INVESTED           WITHDRAWN          FUTURE VALUE",
      "----            ---------          ----------          ------------",
      "  1              1,000.00                0.00              1,200.00",
      "  2              1,050.00                0.00              2,700.00",
      "  3              1,102.50                0.00              4,563.00",
      Footer,
      "  3             $3,152.50               $0.00             $4,563.00",
  });
  EXPECT_EQ(run.t.printer.allBytes(), expected);
  EXPECT_EQ(testing::printerLines(run.t.printer.allBytes()), testing::printerLines(expected));
}

TEST(SavingsProjection, PrintsEveryRowWithoutPausesOverSeveralPages) {
  // The Enters are still needed: a printout does not stop the screen from pausing at each full
  // page.
  const FeatureRun run(SavingsProjection, keysFor(true, {"1200", "1200", "10", "0", "25", "0"}) + pauses(2) + "\r");

  const std::vector<std::string> lines = testing::printerLines(run.t.printer.allBytes());
  ASSERT_EQ(lines.size(), 14u + 4 + 25 + 2);
  for (int year = 1; year <= 25; ++year) EXPECT_EQ(std::stoi(lines[17 + year].substr(0, 3)), year);
  EXPECT_EQ(lines[43], Footer);
  EXPECT_EQ(lines[44], " 25            $30,000.00               $0.00           $129,818.12");
}

// "y" starts again from the printout question with every value at zero;
// the answer to that question is asked afresh.
TEST(SavingsProjection, AnotherCalculationStartsAgainFromThePrintoutQuestion) {
  const FeatureRun run(SavingsProjection, keysFor(true, {"1000", "1000", "20", "5", "2", "0"}) + "y" +
                                              keysFor(false, {"500", "0", "0", "0", "1", "0"}) + "n");
  EXPECT_EQ(run.t.terminal.keysLeft(), 0u);

  // The second calculation asked the printout question on a cleared screen.
  const auto& reads = run.t.terminal.framesAtKeyReads();
  // The question is answered with a single key, so each time it is asked adds one frame with it on
  // row 1.
  int questions = 0;
  for (const Frame& frame : reads) {
    if (frameRow(frame, 1) == testing::PrintoutQuestionRow) ++questions;
  }
  EXPECT_EQ(questions, 2);

  // Nothing of the first calculation is left in the second one's totals, and
  // the second one printed nothing.
  EXPECT_EQ(trimmedRow(run.t.console.screen(), 11), "  1                500.00                0.00                500.00");
  EXPECT_EQ(trimmedRow(run.t.console.screen(), 13), "  1               $500.00               $0.00               $500.00");
  const std::vector<std::string> printed = testing::printerLines(run.t.printer.allBytes());
  // The last printed line is still the first calculation's total, so the printout answer did not
  // carry over to the second.
  EXPECT_EQ(printed.back(), "  2             $2,050.00               $0.00             $2,700.00");
  EXPECT_EQ(run.t.console.screen().viewportTop(), 1);
  EXPECT_EQ(run.t.console.screen().viewportBottom(), 25);
}

// The example left to copy from is covered by the header on row 10 and
// cleared from the table area and row 25.
TEST(SavingsProjection, TheTableReplacesTheExampleLeftOnTheScreen) {
  // No printout, every example page, then example 9's figures.
  const FeatureRun run(SavingsProjection, std::string("\r") + "y" + std::string(8, 'Y') + "\r" +
                                              "100000\r0\r20\r5\r25\r14.5\r" + pauses(2) + "\r");

  // Example 9 filled rows 10 to 23 while the figures were typed.
  const auto& reads = run.t.terminal.framesAtKeyReads();
  // Eleven keys come before the figures: the printout answer, the y for examples, eight Y to move
  // from example 1 to 9, and an Enter to stop there. Index 11 is thus the screen at the first
  // digit of 100000.
  const Frame& typing = reads.at(11);
  EXPECT_EQ(frameRow(typing, 11), "Example 9.  Shows $100,000.00 lump sum invested on retirement at 20%");
  EXPECT_NE(frameRow(typing, 23), "");
  EXPECT_EQ(frameRow(typing, 25), "              Enter your figures or the sample shown at the ?");

  const ScreenModel& screen = run.t.console.screen();
  EXPECT_EQ(trimmedRow(screen, 9), ScreenHeader[2]);
  EXPECT_EQ(trimmedRow(screen, 10), ScreenHeader[3]);
  EXPECT_EQ(trimmedRow(screen, 11), " 25" + std::string(18, ' ') + "0.00" + std::string(11, ' ') + "14,538.42" + std::string(12, ' ') + "105,779.54");
  EXPECT_EQ(trimmedRow(screen, 12), Footer);
  for (int row = 14; row <= 24; ++row) EXPECT_EQ(trimmedRow(screen, row), "") << row;
  EXPECT_EQ(trimmedRow(screen, 25), AnotherCalculationRow);
}

// The largest year count the 16-bit counter holds: the loop ends after that
// row instead of wrapping round.
TEST(SavingsProjection, LastYear32767EndsAfterItsRow) {
  // Integer division gives 2730 full pages, each needing one Enter; the 7 years left over do not
  // fill a page and cause no pause.
  const int fullPages = 32767 / 12;
  const FeatureRun run(SavingsProjection,
                       keysFor(false, {"1", "0", "0", "0", "32767", "0"}) + pauses(fullPages) + "\r");
  EXPECT_EQ(run.t.terminal.keysLeft(), 0u);

  // 32767 = 2730 pages of 12 and 7 rows: years 32761 to 32767 on rows 11 to 17.
  const ScreenModel& screen = run.t.console.screen();
  // The year field is three places wide, so a five-digit year prints in full behind a % sign, and
  // six characters have to be compared. Seven rows from row 11 put the footer on row 18.
  EXPECT_EQ(trimmedRow(screen, 11).substr(0, 6), "%32761");
  EXPECT_EQ(trimmedRow(screen, 17).substr(0, 6), "%32767");
  EXPECT_EQ(trimmedRow(screen, 18), Footer);
  EXPECT_EQ(trimmedRow(screen, 19), "%32767                 $1.00               $0.00                 $1.00");
  EXPECT_EQ(trimmedRow(screen, 25), AnotherCalculationRow);
}

// 40000 is above 32,767, the top of the 16-bit range. In the other case 100% growth doubles 1e308
// to 2e308 in the first year, past the double limit of about 1.8e308.
TEST(SavingsProjection, AnArithmeticFaultEndsTheProgram) {
  const struct {
    const char* name;
    std::vector<std::string> figures;
  } cases[] = {
      {"years beyond 16 bits", {"1000", "0", "0", "0", "40000", "0"}},
      {"value beyond the double range", {"1e308", "0", "100", "0", "3", "0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The run happens inside the FeatureRun constructor, so building one in the lambda is enough
    // to trigger the failure. The script stops after the figures because the closing question is
    // not reached.
    EXPECT_TRUE(testing::endsInFailure([&] { const FeatureRun run(SavingsProjection, keysFor(false, c.figures)); },
                                       "Overflow"));
  }
}

}  // namespace
}  // namespace quorvel
