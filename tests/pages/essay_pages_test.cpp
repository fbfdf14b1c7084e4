/*
 * Checks EssayPages on both of its paths: thirteen screen pages held by pauses, or one printout of
 * 177 lines. Two layout builders describe where text belongs, with exact strings for boxes and
 * worked figures and looser prose matchers for paragraphs, and linesMatchLayout compares the
 * captured rows or printed lines with them. The first key answers the printout question and picks
 * the path; a spare x queued at the end shows whether too many keys were read. A failing printer
 * settles whether the notice or the first printed byte comes first.
 */
#include "pages/essay_pages.h"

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

const std::string& PausePrompt = testing::PauseRow;
const std::string& QuestionRow = testing::PrintoutQuestionRow;
const std::string& QuestionAnswerRow = testing::PrintoutAnswerRow;
const std::string PrintingNotice = "                      Printing, wait until finished";

// With deposits at the start of each year the sum is 1,200 x 1.1 x (1.1^25 - 1) / 0.1 =
// 129,818.12; the 20% line works out the same way with 1.2 and 0.2. Screen and printout layouts
// share these strings, the printout with two spaces in front.
const std::string LenderSaves = "$1,200.00 each year at 10% compounded annually for 25 years = $129,818.12";
const std::string OwnerSaves = "$1,200.00 each year at 20% compounded annually for 25 years = $679,652.76";
const std::string LenderStarts = "Starting capital = $129,818.10.The result:";
const std::string LenderEnds = "Withdrawals over 25 years = $299,850.00. Capital Balance = $60,621.78";
const std::string OwnerStarts = "Starting capital = $679,652.75 The result:";
const std::string OwnerEnds = "Withdrawals over 25 years = $5,588,359.80. Capital Balance = $3,688,769.57";

// Text rows of each page; all prose starts at column 1 unless given.
std::vector<LineLayout> screenPageLayouts() {
  // The last row given to every() is included, so (5, 19, 2) covers rows 5, 7 and on to 19, the
  // text rows of a double-spaced page.
  std::vector<LineLayout> pages(13);
  pages[0]
      .at(1, exact("                     ┌───────────────────────────────────┐"))
      .at(2, exact("                     │              QUORVEL              │"))
      .at(3, exact("                     └───────────────────────────────────┘"))
      .every(5, 19, 2, prose());
  pages[1].every(1, 23, 2, prose());
  pages[2].every(1, 19, 2, prose());
  pages[3].every(1, 15, 2, prose());
  pages[4].every(1, 19, 2, prose());
  pages[5]
      .every(1, 5, 2, prose())
      .at(7, exact("                            ┌─────────────────────────────┐"))
      .at(8, exact("One lesson I learned was:   │  BE AN OWNER, NOT A LENDER  │"))
      .at(9, exact("                            └─────────────────────────────┘"))
      .every(11, 15, 2, prose());
  pages[6].every(1, 19, 2, prose()).at(21, exact(LenderSaves));
  pages[7]
      .every(1, 3, 2, prose())
      .at(5, exact(OwnerSaves))
      .every(7, 9, 2, prose())
      .every(12, 14, 2, prose())  // rows 10 and 11 both empty
      .at(16, exact(LenderStarts))
      .at(18, exact(LenderEnds));
  pages[8]
      .every(1, 3, 2, prose())
      .at(5, exact(OwnerStarts))
      .at(7, exact(OwnerEnds))
      .every(10, 22, 2, prose());  // rows 8 and 9 both empty
  pages[9].every(1, 17, 2, prose());
  pages[10].every(1, 15, 2, prose());
  pages[11].every(1, 11, 2, prose());
  pages[12].every(2, 12, 2, prose()).at(14, prose(9));
  for (LineLayout& page : pages) page.at(25, exact(PausePrompt));
  return pages;
}

LineLayout printoutLayout() {
  LineLayout printout;
  printout.at(3, exact("                          QUORVEL "))
      .at(4, exact("                          -------"))
      .at(76, exact("  One lesson I learned was:      BE AN OWNER, NOT A LENDER  "))
      .at(77, exact("                                 ------------------------- "))
      .at(96, exact("  " + LenderSaves))
      .at(101, exact("  " + OwnerSaves))
      .at(109, exact("  " + LenderStarts))
      .at(111, exact("  " + LenderEnds))
      .at(116, exact("  " + OwnerStarts))
      .at(118, exact("  " + OwnerEnds));
  // The paragraphs, single-spaced, one empty line between them; six empty
  // lines after line 62 and five after line 128.
  const std::vector<std::pair<int, int>> paragraphs = {
      {6, 8},     {10, 14},   {16, 19},   {21, 21},   {23, 23},   {25, 30},   {32, 35},   {37, 42},
      {44, 47},   {49, 52},   {54, 58},   {60, 62},   {69, 70},   {72, 74},   {79, 81},   {83, 86},
      {88, 91},   {93, 94},   {98, 99},   {103, 104}, {106, 107}, {113, 114}, {120, 122}, {124, 125},
      {127, 128}, {134, 134}, {136, 136}, {138, 138}, {140, 145}, {147, 147}, {149, 153}, {155, 155},
      {157, 158}, {160, 162}, {164, 165}, {167, 167}, {169, 171}, {173, 175}, {177, 177}};
  for (const auto& [first, last] : paragraphs) printout.every(first, last, 1, prose(2));
  return printout;
}

TEST(EssayPages, ShowsThirteenPagesEachHeldByAPause) {
  TestConsole t;
  // The first Enter answers the question without choosing a printout, thirteen more release the
  // pauses, and the x must be left over.
  t.terminal.type("\r" + std::string(13, '\r') + "x");
  Session session{t.console};
  EssayPages(session);

  EXPECT_EQ(t.terminal.keysLeft(), 1u) << "the feature read more or fewer keys than thirteen pauses";
  const auto& reads = t.terminal.framesAtKeyReads();
  // Fourteen reads are the question plus thirteen pauses. This has to be an ASSERT, since the loop
  // below indexes up to reads[13] and must not run on a shorter list.
  ASSERT_EQ(reads.size(), 14u);
  const auto layouts = screenPageLayouts();
  for (size_t page = 0; page < layouts.size(); ++page) {
    SCOPED_TRACE("page " + std::to_string(page + 1));
    EXPECT_TRUE(linesMatchLayout(trimmedFrameRows(reads[page + 1]), layouts[page], 80));
  }
  EXPECT_TRUE(t.printer.allBytes().empty());
}

TEST(EssayPages, PrintsTheWholeEssayAfterTheNoticeWithoutAPause) {
  TestConsole t;
  t.terminal.type("yx");
  Session session{t.console};
  EssayPages(session);

  EXPECT_EQ(t.terminal.keysLeft(), 1u) << "a printout takes no pause";
  EXPECT_SCREEN(t.console.screen(), {QuestionRow, "", QuestionAnswerRow, "", PrintingNotice});
  const std::string& bytes = t.printer.openJob();
  EXPECT_TRUE(endsEveryLineWithCrLf(bytes));
  const auto lines = testing::printerLines(bytes);
  // Agrees with the last paragraph pair, {177, 177}. A paragraph that grows by a line moves this
  // count and the later line numbers in the layout.
  EXPECT_EQ(lines.size(), 177u);
  EXPECT_TRUE(linesMatchLayout(lines, printoutLayout(), 79));
}

TEST(EssayPages, ShowsTheNoticeBeforeThePrinterIsFed) {
  testing::ScriptedTerminal terminal;
  FailingPrinter printer;
  // The console is put together by hand here so that it gets the failing printer. Finding the
  // notice on the screen after the failure proves that it was drawn before anything was printed.
  Console console{terminal, printer};
  terminal.type("y");
  Session session{console};
  EXPECT_TRUE(testing::endsInFailure([&] { EssayPages(session); })) << "a failing printer must end the program";
  EXPECT_SCREEN(console.screen(), {QuestionRow, "", QuestionAnswerRow, "", PrintingNotice});
}

}  // namespace
}  // namespace quorvel
