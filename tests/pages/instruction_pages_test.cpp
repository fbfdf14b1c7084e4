/*
 * Checks InstructionPages as seven paused screen pages and as a printout of 117 lines, using
 * layouts of exact headings and prose matchers. Only the last screen page depends on the viewport:
 * it is longer than the scrolling area, so lastPageLayout derives its rows from the viewport's
 * bottom row, and the page test runs with both 24 and 25. The first key answers the printout
 * question and selects the path, and a spare x must stay unread. A failing printer shows that the
 * first line is sent before the printing notice appears.
 */
#include "pages/instruction_pages.h"

#include <gtest/gtest.h>

#include "core/program_end.h"
#include "support/failure_checks.h"
#include "support/line_layout.h"
#include "support/printout_checks.h"
#include "support/prompt_rows.h"
#include "support/screen_asserts.h"

namespace quorvel {
namespace {

using testing::endsEveryLineWithCrLf;
using testing::exact;
using testing::FailingPrinter;
using testing::LineLayout;
using testing::linesMatchLayout;
using testing::prose;
using testing::TestConsole;
using testing::trimmedFrameRows;

const std::string BoxTop = "       ┌───────────────────────────────────────────────────┐";
const std::string BoxBottom = "       └───────────────────────────────────────────────────┘";
const std::string& PausePrompt = testing::PauseRow;
const std::string& QuestionRow = testing::PrintoutQuestionRow;
const std::string& QuestionAnswerRow = testing::PrintoutAnswerRow;
const std::string PrintingNotice = "                      Printing, wait until finished";

// Page 7 has 25 lines, more than the band holds, so it has scrolled by the
// pause: two lines with rows 1 to 24 (the band scrolls at row 24 and the
// bottom row is left empty), one with rows 1 to 25.
LineLayout lastPageLayout(int viewportBottom) {
  const int firstTextRow = viewportBottom == 24 ? 1 : 2;  // where its line 3 ends up
  LineLayout page;
  page.every(firstTextRow, firstTextRow + 8, 2, prose(0));        // wider uses, 5 lines
  page.every(firstTextRow + 10, firstTextRow + 20, 2, prose(0));  // the full package, 7 lines
  page.at(firstTextRow + 22, prose(11));
  page.at(25, exact(PausePrompt));
  return page;
}

std::vector<LineLayout> screenPageLayouts(int viewportBottom) {
  std::vector<LineLayout> pages(7);
  // Rows 15 to 19 carry on item (4), indented by 4, the width of its label with the space after
  // it.
  pages[0]
      .at(1, exact(BoxTop))
      .at(2, exact("       │     INSTRUCTIONS ON HOW TO USE THE CALCULTOR      │"))
      .at(3, exact(BoxBottom))
      .at(5, exact("    TO SHOW HOW YOUR CAPITAL COULD GROW DURING THE SAVINGS PERIOD."))
      .at(7, prose(0, "(1) "))
      .at(9, prose(0, "(2) "))
      .at(11, prose(0, "(3) "))
      .at(13, prose(0, "(4) "))
      .every(15, 19, 2, prose(4))
      .at(21, prose(0, "(5) "))
      .at(23, prose(0, "(6) "));
  // The rule on row 2 has 77 dashes, as many as the heading has characters after its two leading
  // spaces, so a change to one needs a change to the other.
  pages[1]
      .at(1, exact("  TO SHOW THE AMOUNT THAT COULD BE WITHDRAWN AS INCOME EACH YEAR ON RETIREMENT."))
      .at(2, exact("  " + std::string(77, '-')))
      .at(4, prose(0, "(1) "))
      .at(6, prose(0, "(2) "))
      .at(8, prose(0, "(3) "))
      .at(10, prose(0, "(4) "))
      .at(12, prose(0, "(5) "))
      .at(14, prose(0, "(6) "))
      .every(16, 20, 2, prose(4));
  pages[2]
      .at(1, exact(BoxTop))
      .at(2, exact("       │            HOW TO READ CALCULATOR TABLES          │"))
      .at(3, exact(BoxBottom))
      .at(5, prose(0, "YEAR #: "))
      .at(7, prose(0, "AMOUNT INVESTED: "))
      .at(9, prose(0, "INCOME WITHDRAWN: "))
      .every(11, 23, 2, prose(0));
  pages[3]
      .at(2, prose(0, "CURRENT OR FUTURE VALUE: "))
      .at(4, prose(0))
      .at(6, prose(0, "TOTALS "))
      .at(20, exact(std::string(14, ' ') + " For a printout of data when using the following"))
      .at(22, exact("                    programs use the PRINT SCREEN key."));
  // Row 19 belongs to the range 15, 17, 19, 21, 23 and is then given again with an 80 of its own,
  // so keep that single call after the range.
  pages[4]
      .at(1, exact("                        FIND ANNUAL COMPOUND GROWTH"))
      .at(2, exact("                        ---------------------------"))
      .at(3, prose(24))
      .every(5, 9, 2, prose(0))
      .at(11, exact("                        MORTGAGE COMPARISONS"))
      .at(12, exact("                        --------------------"))
      .at(13, prose(24))
      .every(15, 23, 2, prose(0))
      .at(19, prose(0, "", 80));
  pages[5]
      .at(1, exact("                        MORTGAGE DETAILED"))
      .at(2, exact("                        -----------------"))
      .at(4, prose(24))
      .every(6, 12, 2, prose(0));
  // Stops before the seventh page, which gets its whole layout, prompt included, from
  // lastPageLayout.
  for (int page = 0; page < 6; ++page) pages[static_cast<size_t>(page)].at(25, exact(PausePrompt));
  pages[6] = lastPageLayout(viewportBottom);
  return pages;
}

LineLayout printoutLayout() {
  LineLayout printout;
  // Numbered items start after 3 spaces, and most second lines are indented by 8, where the text
  // after the label begins: 3 + 5 for "(1)" and its two spaces. Item (3) of the savings section
  // continues at 13 instead. Lines without an entry are the ones meant to be empty.
  printout.at(2, exact("                   HOW TO USE THE FINANCIAL CALCULATOR."))
      .at(4, exact("   TO SHOW HOW YOUR CAPITAL COULD GROW DURING THE SAVINGS"))
      .at(5, exact("   PERIOD."))
      .at(7, prose(3, "(1)  "))
      .at(9, prose(3, "(2)  "))
      .at(10, prose(8))
      .at(12, prose(3, "(3)  "))
      .at(13, prose(13))
      .at(15, prose(3, "(4)  "))
      .every(16, 19, 1, prose(8))
      .at(21, prose(3, "(5)  "))
      .at(22, prose(8))
      .at(24, prose(3, "(6)  "))
      .at(25, prose(8))
      .at(27, exact("   TO SHOW THE AMOUNT THAT COULD BE WITHDRAWN AS INCOME"))
      .at(28, exact("   EACH YEAR ON RETIREMENT."))
      .at(30, prose(3, "(1)  "))
      .at(32, prose(3, "(2)  "))
      .at(34, prose(3, "(3)  "))
      .at(36, prose(3, "(4)  "))
      .at(38, prose(3, "(5)  "))
      .at(40, prose(3, "(6)  "))
      .at(41, prose(8))
      .every(43, 46, 1, prose(8))
      .at(48, exact("              HOW TO READ THE FINANCIAL CALCULATOR TABLES."))
      .at(50, prose(3, "YEAR #: "))
      .at(51, prose(13))
      .at(53, prose(3, "AMOUNT INVESTED: "))
      .at(55, prose(3, "INCOME WITHDRAWN: "))
      .every(56, 58, 1, prose(3))
      .every(60, 64, 1, prose(3))
      .at(69, prose(3, "CURRENT OR FUTURE VALUE: "))
      .at(70, prose(3))
      .at(72, prose(3, "TOTALS "))
      .at(75, exact("                      FIND ANNUAL COMPOUND GROWTH."))
      .every(77, 80, 1, prose(3))
      .at(82, exact("                          MORTGAGE COMPARISONS."))
      .every(84, 91, 1, prose(3))
      .at(93, exact("                            MORTGAGE DETAILED"))
      .every(95, 99, 1, prose(3))
      .every(101, 106, 1, prose(3))
      .every(108, 111, 1, prose(3))
      .every(113, 115, 1, prose(3))
      .at(117, prose(9));
  return printout;
}

TEST(InstructionPages, ShowsSevenPagesEachHeldByAPause) {
  for (const int viewportBottom : {24, 25}) {
    SCOPED_TRACE("viewport rows 1 to " + std::to_string(viewportBottom));
    TestConsole t;
    // Set before InstructionPages runs, since the viewport decides how far page 7 scrolls. The
    // other six layouts are the same for both sizes.
    t.console.setViewport(1, static_cast<int16_t>(viewportBottom));
    // "n" to the question, Enter at each pause, and one key that must stay unread.
    t.terminal.type("n\r\r\r\r\r\r\rx");
    Session session{t.console};
    InstructionPages(session);

    EXPECT_EQ(t.terminal.keysLeft(), 1u) << "the feature read more or fewer keys than seven pauses";
    const auto& reads = t.terminal.framesAtKeyReads();
    // One read for the question and seven for the pauses. reads[0] belongs to the question, so
    // page n is reads[n], and the test must stop here if the list is too short to index up to
    // reads[7].
    ASSERT_EQ(reads.size(), 8u);
    const auto layouts = screenPageLayouts(viewportBottom);
    for (size_t page = 0; page < layouts.size(); ++page) {
      SCOPED_TRACE("page " + std::to_string(page + 1));
      EXPECT_TRUE(linesMatchLayout(trimmedFrameRows(reads[page + 1]), layouts[page], 80));
    }
    // The retirement section repeats the savings section's item (3) word for word.
    EXPECT_EQ(trimmedFrameRows(reads[2])[7], trimmedFrameRows(reads[1])[10]);
    EXPECT_TRUE(t.printer.allBytes().empty());
  }
}

TEST(InstructionPages, PrintsTheWholeTextWithoutAPause) {
  // Either case of the letter must choose the printout, and no Enter is needed after it.
  for (const std::string answer : {"y", "Y"}) {
    SCOPED_TRACE("answer " + answer);
    TestConsole t;
    t.terminal.type(answer + "x");
    Session session{t.console};
    InstructionPages(session);

    EXPECT_EQ(t.terminal.keysLeft(), 1u) << "a printout takes no pause";
    // The same answer row is expected for y and Y, so the screen does not tell which of them was
    // typed.
    EXPECT_SCREEN(t.console.screen(), {QuestionRow, "", QuestionAnswerRow, "", PrintingNotice});
    const std::string& bytes = t.printer.openJob();
    EXPECT_TRUE(endsEveryLineWithCrLf(bytes));
    const auto lines = testing::printerLines(bytes);
    EXPECT_EQ(lines.size(), 117u);
    EXPECT_TRUE(linesMatchLayout(lines, printoutLayout(), 79));
  }
}

TEST(InstructionPages, FeedsThePrinterItsFirstLineBeforeTheNotice) {
  // With a printer that fails on its first byte, the notice never appears.
  testing::ScriptedTerminal terminal;
  FailingPrinter printer;
  Console console{terminal, printer};
  terminal.type("y");
  Session session{console};
  EXPECT_TRUE(testing::endsInFailure([&] { InstructionPages(session); })) << "a failing printer must end the program";
  // A completed printout does show the notice, so its absence here places it after the first write
  // to the printer.
  EXPECT_SCREEN(console.screen(), {QuestionRow, "", QuestionAnswerRow});
}

}  // namespace
}  // namespace quorvel
