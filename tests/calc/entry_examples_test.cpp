#include "calc/entry_examples.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/screen_asserts.h"

namespace quorvel {
namespace {

using testing::Frame;
using testing::frameRow;
using testing::TestConsole;
using testing::trimmedRow;

const std::string Rule(74, '-');
const std::string HelpQuestionRow = "          Do you wish use the entry help screens (Yes or <ENTER>)";
const std::string NextPageRow = "              Next Help Screen (Yes or <ENTER>)";
const std::string FiguresMessageRow = "              Enter your figures or the sample shown at the ?";

const std::vector<std::string> FormRows = {"form row 1", "form row 2", "form row 3",
                                           "form row 4", "form row 5", "form row 6"};

// The calculator's form stands on rows 1 to 6 and the cursor below it, as
// the examples find them.
void showForm(TestConsole& t) {
  // Row 25 stays outside the viewport, so clearing or scrolling the form's area does not touch it.
  t.console.setViewport(1, 24);
  t.console.clearViewport();
  for (const auto& row : FormRows) t.console.printText(Destination::Screen, row, LineEnding::NewLine);
}

// The examples hand back rows 1 to 25, not the 1 to 24 that showForm had set.
void expectViewportIsWholeScreen(const TestConsole& t) {
  EXPECT_EQ(t.console.screen().viewportTop(), 1);
  EXPECT_EQ(t.console.screen().viewportBottom(), 25);
}

TEST(EntryExamples, EnterAtTheFirstQuestionLeavesOnlyTheForm) {
  TestConsole t;
  showForm(t);
  t.terminal.type("\r");
  EntryExamples(t.console);

  // What the user saw when answering: the twelve-line introduction on rows
  // 10 to 21 under the untouched form, and the question on row 25.
  const Frame& asked = t.terminal.framesAtKeyReads().at(0);
  for (int row = 1; row <= 6; ++row) EXPECT_EQ(frameRow(asked, row), FormRows[row - 1]);
  EXPECT_EQ(frameRow(asked, 10), Rule);
  EXPECT_EQ(frameRow(asked, 11), "There are ten Examples, which show how to enter data in the calculator.");
  for (int row : {12, 15, 19, 22, 23, 24}) EXPECT_EQ(frameRow(asked, row), "") << "row " << row;
  // These rows need some text but their wording is left free; a few phrases that matter are looked
  // for below.
  for (int row : {13, 14, 16, 17, 18, 20, 21}) EXPECT_NE(frameRow(asked, row), "") << "row " << row;
  EXPECT_NE(frameRow(asked, 16).find('Y'), std::string::npos);
  std::string introduction;
  // Rows are joined so that a phrase may move to another row without breaking the test.
  for (int row = 13; row <= 21; ++row) introduction += frameRow(asked, row) + "\n";
  EXPECT_NE(introduction.find("? _"), std::string::npos);
  EXPECT_NE(introduction.find("00.00"), std::string::npos);
  EXPECT_EQ(frameRow(asked, 25), HelpQuestionRow);

  EXPECT_SCREEN(t.console.screen(), FormRows);
  expectViewportIsWholeScreen(t);
}

TEST(EntryExamples, KeysOtherThanYesDeclineAndLowerCaseYAccepts) {
  // Anything but y or Y counts as a refusal, Escape and space included. A fresh console per key
  // keeps one run from hiding the failure of another.
  for (const char* key : {"n", "\x1b", " ", "1"}) {
    SCOPED_TRACE(key);
    TestConsole t;
    showForm(t);
    t.terminal.type(key);
    EntryExamples(t.console);
    EXPECT_SCREEN(t.console.screen(), FormRows);
    EXPECT_EQ(t.terminal.keysLeft(), 0u);
  }
  TestConsole t;
  showForm(t);
  // The y opens the first example and Enter declines the next. The rule still on row 10 shows that
  // a page was kept, since a refusal at the opening question would have cleared it.
  t.terminal.type("y\r");
  EntryExamples(t.console);
  EXPECT_EQ(trimmedRow(t.console.screen(), 10), Rule);
}

TEST(EntryExamples, FirstExampleStaysToCopyFromWithTheMessageOnRowTwentyFive) {
  TestConsole t;
  showForm(t);
  t.terminal.type("y\r");
  EntryExamples(t.console);

  std::vector<std::string> expected = FormRows;
  // Rows 7 to 9 become blank, so the rows inserted next begin at row 10. Sixteen of them fill the
  // screen to row 25.
  expected.resize(9);
  expected.insert(expected.end(), {
      Rule,
      "Example 1.  Shows $1,000.00 invested each year at 20% growth rate",
      frameRow(t.terminal.framesAtKeyReads().at(1), 12),  // our own wording
      frameRow(t.terminal.framesAtKeyReads().at(1), 13),
      "",
      "Starting Amount the First Year....................     $1,000.00",
      "Amount added each Year............................     $1,000.00",
      "Annual interest rate .............................         20.00%",
      "Annual anticipated inflation rate.................          0.00%",
      "Invested for how many years.......................            25",
      "Annual % of Remaining Amount Withdrawn as Income..          0.00%",
      "",
      "",
      "",
      "",
      FiguresMessageRow,
  });
  EXPECT_SCREEN(t.console.screen(), expected);
  // Rows 12 and 13 were copied from the recorded frame, so comparing them proves only that they
  // stayed. These two checks add that they hold text.
  EXPECT_NE(expected[11], "");
  EXPECT_NE(expected[12], "");
  // The question was on row 25 while the page was read.
  EXPECT_EQ(frameRow(t.terminal.framesAtKeyReads().at(1), 25), NextPageRow);
  expectViewportIsWholeScreen(t);
}

// One page per example: rule on row 10, the quoted first line on row 11, the
// description, an empty line and the six samples ending on `lastSampleRow`.
struct ExpectedPage {
  const char* firstLine;
  // Differs by page because the descriptions differ in length; the other row positions are worked
  // out from it.
  int lastSampleRow;
  std::vector<std::string> sampleValues;  // as shown, right-aligned
  // Screen column of the last character of each value, counted from 1.
  std::vector<int> endColumns;
};

// Amounts and years end in column 64. Percentages end in 65, as their sign stands one column past
// the digits.
const std::vector<int> UsualColumns = {64, 64, 65, 65, 64, 65};

// In page order, so entry 0 is example 1. Spaces at the end of some first lines belong to the
// expected text and are stripped before the comparison. Example 10 has its own columns because its
// second amount ends in 65.
const std::vector<ExpectedPage> Pages = {
    {"Example 1.  Shows $1,000.00 invested each year at 20% growth rate", 20,
     {"$1,000.00", "$1,000.00", "20.00%", "0.00%", "25", "0.00%"}, UsualColumns},
    {"Example 2.  Shows $1,000.00 invested each year in current dollars and", 20,
     {"$1,000.00", "$1,000.00", "20.00%", "5%", "25", "0.00%"}, UsualColumns},
    {"Example 3.  Shows $1,000.00 invested each year at a 20% growth rate", 20,
     {"$1,000.00", "$1,000.00", "20.00%", "-5.00%", "25", "0.00%"}, UsualColumns},
    {"Example 4.  Shows $1,000.00 lump sum invested at 20% growth rate", 19,
     {"$1,000.00", "0.00", "20.00%", "0.00%", "25", "0.00%"}, UsualColumns},
    {"Example 5.  Shows $1,000.00 lump sum invested at 20% growth rate", 20,
     {"$1,000.00", "0.00", "20.00%", "5.00%", "25", "0.00%"}, UsualColumns},
    {"Example 6.  Shows $30,000.00 at 5% annual inflation rate for 25 years", 21,
     {"$30,000.00", "0.00", "0.00%", "5.00%", "25", "0.00%"}, UsualColumns},
    {"Example 7.  Shows $30,000.00 less 5% inflation rate for 25 years in", 19,
     {"$30,000.00", "0.00", "0.00%", "-5.00%", "25", "0.00%"}, UsualColumns},
    {"Example 8.  Shows $100,000.00 lump sum invested on retirement at 20% ", 22,
     {"$100,000.00", "0.00", "20.00%", "0.00%", "25", "15.00%"}, UsualColumns},
    {"Example 9.  Shows $100,000.00 lump sum invested on retirement at 20%", 23,
     {"$100,000.00", "0.00", "20.00%", "5.00%", "25", "14.50%"}, UsualColumns},
    {"Example 10. Same as Example 9. but with $1,000.00, adjusted for ", 19,
     {"$100,000.00", "1,000.00", "20.00%", "5.00%", "25", "14.50%"}, {64, 65, 65, 65, 64, 65}},
};

// All six labels are 50 characters long, a width that expectPage subtracts when it pads the
// values.
const std::vector<std::string> SampleLabels = {
    "Starting Amount the First Year....................", "Amount added each Year............................",
    "Annual interest rate .............................", "Annual anticipated inflation rate.................",
    "Invested for how many years.......................", "Annual % of Remaining Amount Withdrawn as Income..",
};

// Checks a whole page as it stood when its question was asked: the form above, the rule, the
// description, the samples, the blank rest and row 25.
void expectPage(const Frame& frame, const ExpectedPage& page) {
  for (int row = 1; row <= 6; ++row) EXPECT_EQ(frameRow(frame, row), FormRows[row - 1]);
  EXPECT_EQ(frameRow(frame, 10), Rule);
  // Trailing blanks are not visible on the screen.
  std::string firstLine = page.firstLine;
  while (firstLine.back() == ' ') firstLine.pop_back();
  EXPECT_EQ(frameRow(frame, 11), firstLine);
  // The six samples end on lastSampleRow, so for 20 they start on row 15, row 14 is the empty line
  // and the description has rows 12 and 13. For 19 it has row 12 alone.
  const int firstSampleRow = page.lastSampleRow - 5;
  for (int row = 12; row < firstSampleRow - 1; ++row) {
    const std::string line = frameRow(frame, row);
    EXPECT_NE(line, "") << "description row " << row;
    EXPECT_LT(line.size(), 81u);
  }
  EXPECT_EQ(frameRow(frame, firstSampleRow - 1), "");
  for (int i = 0; i < 6; ++i) {
    const std::string& value = page.sampleValues[i];
    // Pads the value to its end column: 20.00% ending in 65 takes 65 - 50 - 6 = 9 spaces after the
    // label.
    const std::string expected =
        SampleLabels[i] + std::string(page.endColumns[i] - 50 - value.size(), ' ') + value;
    EXPECT_EQ(frameRow(frame, firstSampleRow + i), expected);
    EXPECT_EQ(expected.size(), static_cast<size_t>(page.endColumns[i]));
  }
  // Nothing of an earlier page is left below this one.
  for (int row = page.lastSampleRow + 1; row <= 24; ++row) EXPECT_EQ(frameRow(frame, row), "") << "row " << row;
  EXPECT_EQ(frameRow(frame, 25), NextPageRow);
}

TEST(EntryExamples, YesAtEveryPageShowsAllTenThenClearsTheArea) {
  TestConsole t;
  showForm(t);
  t.terminal.type("Y");
  // Ten answers after the opening Y, in alternating case, so both forms are accepted on the pages
  // too.
  for (int page = 0; page < 10; ++page) t.terminal.type(page % 2 == 0 ? "y" : "Y");
  EntryExamples(t.console);

  const auto& reads = t.terminal.framesAtKeyReads();
  ASSERT_EQ(reads.size(), 11u);
  for (size_t page = 0; page < Pages.size(); ++page) {
    SCOPED_TRACE("example " + std::to_string(page + 1));
    // The first read belongs to the opening question, hence the offset of one.
    expectPage(reads[page + 1], Pages[page]);
  }
  EXPECT_SCREEN(t.console.screen(), FormRows);
  expectViewportIsWholeScreen(t);
}

// Declining at any page keeps that page on the screen for the form; the
// last page is kept the same way.
TEST(EntryExamples, DecliningAtAPageKeepsItWithTheMessage) {
  // With stop at 2, the opening Y and two more lead to example 3, where Enter declines. At 9 the
  // last example is declined.
  for (size_t stop = 0; stop < Pages.size(); ++stop) {
    SCOPED_TRACE("stop at example " + std::to_string(stop + 1));
    TestConsole t;
    showForm(t);
    t.terminal.type("Y");
    for (size_t page = 0; page < stop; ++page) t.terminal.type("Y");
    t.terminal.type("\r");
    EntryExamples(t.console);
    EXPECT_EQ(t.terminal.keysLeft(), 0u);

    // The last read is the declined page, with its question still on row 25.
    const Frame& shown = t.terminal.framesAtKeyReads().back();
    expectPage(shown, Pages[stop]);
    // The page stays as it was read; only row 25 changed.
    for (int row = 1; row <= 24; ++row) EXPECT_EQ(trimmedRow(t.console.screen(), row), frameRow(shown, row));
    // The message replaces the question, telling the user to type figures with the page still in
    // view.
    EXPECT_EQ(trimmedRow(t.console.screen(), 25), FiguresMessageRow);
    expectViewportIsWholeScreen(t);
  }
}

// The prompt itself folds the case, so a caller has to compare with a capital Y alone. Other keys
// come back too, Enter as a carriage return.
TEST(EntryExamples, NextHelpScreenPromptGivesTheUpperCasedKey) {
  const struct {
    const char* key;
    KeyText answer;
  } cases[] = {{"y", U'Y'}, {"Y", U'Y'}, {"n", U'N'}, {"\r", U'\r'}};
  for (const auto& c : cases) {
    TestConsole t;
    t.console.setViewport(10, 23);
    t.terminal.type(c.key);
    EXPECT_EQ(NextHelpScreenPrompt(t.console), c.answer);
  }
}

}  // namespace
}  // namespace quorvel
