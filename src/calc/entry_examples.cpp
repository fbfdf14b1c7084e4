/*
 * Shows optional worked examples in a band of rows under the entry form, with the questions on the
 * bottom row. EntryExamples confines output to the band, asks once whether help is wanted, then
 * steps through the pages, calling NextHelpScreenPrompt after each one. Clearing acts on the
 * current viewport, so the band must be cleared before the whole-screen viewport is restored, or
 * the form would go too. When the user stops at a page, that page is left standing.
 */
#include "calc/entry_examples.h"

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

namespace {

// The example area under the form; the table header later covers its top row.
constexpr int16_t AreaTop = 10;
// The band has fourteen rows, and Example 9 needs them all: the rule, six lines of description, an
// empty line and six samples. A longer description would scroll the rule off.
constexpr int16_t AreaBottom = 23;
// This row lies outside the band, so text scrolling there leaves the question in place. The cursor
// may be placed on the bottom row whatever the viewport is.
constexpr int16_t MessageRow = BottomRow;

constexpr std::string_view Rule =
    "--------------------------------------------------------------------------";  // 74

// Twelve lines, rows 10 to 21.
constexpr std::string_view Introduction[] = {
    Rule,
    "There are ten Examples, which show how to enter data in the calculator.",
    "",
    "Each Example shows how to enter the figures for savings or for withdrawals,",
    "and you can use them to become familiar with the program.",
    "",
    "Enter Y to go through the Examples. When you find one you wish to use, press",
    "ENTER, then copy its figures or type your own at the prompt, shown as ? _",
    "Do not type the thousands separator (,) or the % sign.",
    "",
    "Where an entry calls for 00.00 (no amount, or a rate of zero), you need not",
    "type it: pressing ENTER alone inserts 00.00.",
};

constexpr std::string_view HelpQuestion = " Do you wish use the entry help screens (Yes or <ENTER>)";
constexpr int16_t HelpQuestionColumn = 10;
// The question is 56 characters long, so 60 blanks from the same column cover it with four to
// spare.
constexpr int HelpQuestionBlanks = 60;

constexpr std::string_view NextPageQuestion = "Next Help Screen (Yes or <ENTER>)";
constexpr std::string_view FiguresMessage = "Enter your figures or the sample shown at the ?";
constexpr int16_t NextPageColumn = 15;

// A sample figure as shown, right-aligned to end in its column.
struct SampleFigure {
  std::string_view text;
  // Counted from 1 at the start of the label; the figure's last character stands here.
  int endColumn;
};

// Each label is filled with dots to exactly this length. sampleLine relies on that and does not
// measure the label.
constexpr int LabelWidth = 50;
constexpr SampleFigure money(std::string_view text) { return {text, 64}; }
// One column further right than money, so that the % sign hangs over and the digits line up: the
// last zeros of $1,000.00 and 20.00% both stand in column 64.
constexpr SampleFigure percent(std::string_view text) { return {text, 65}; }
constexpr SampleFigure years(std::string_view text) { return {text, 64}; }

constexpr std::array<std::string_view, 6> SampleLabels = {
    "Starting Amount the First Year....................",
    "Amount added each Year............................",
    "Annual interest rate .............................",
    "Annual anticipated inflation rate.................",
    "Invested for how many years.......................",
    "Annual % of Remaining Amount Withdrawn as Income..",
};

struct ExamplePage {
  // A view into one of the constexpr arrays below, which live as long as the program. It lets
  // descriptions differ in length, from two lines to six.
  std::span<const std::string_view> description;
  std::array<SampleFigure, 6> samples;  // in the order of SampleLabels
  // Set for Example 1 alone; the added line comes last and is not ended, so the cursor rests on
  // the row under the samples.
  bool closingEmptyLine;
};

// Descriptions: the first line names the example; the lines after it are
// indented under the text of the first.
constexpr std::string_view Description1[] = {
    "Example 1.  Shows $1,000.00 invested each year at 20% growth rate",
    "            compounded annually for 25 years, in future dollars; the figures",
    "            are not corrected for inflation.",
};
constexpr std::string_view Description2[] = {
    "Example 2.  Shows $1,000.00 invested each year in current dollars and",
    "            increased by a 5% annual inflation rate each year, with a 20%",
    "            growth rate compounded annually for 25 years, in future dollars.",
};
constexpr std::string_view Description3[] = {
    "Example 3.  Shows $1,000.00 invested each year at a 20% growth rate",
    "            compounded annually, less a 5% annual inflation rate, for 25",
    "            years: in current dollars, corrected for inflation.",
};
constexpr std::string_view Description4[] = {
    "Example 4.  Shows $1,000.00 lump sum invested at 20% growth rate",
    "            compounded annually for 25 years, in future dollars.",
};
constexpr std::string_view Description5[] = {
    "Example 5.  Shows $1,000.00 lump sum invested at 20% growth rate",
    "            compounded annually, less a 5% annual inflation rate, for 25",
    "            years, in current dollars.",
};
constexpr std::string_view Description6[] = {
    "Example 6.  Shows $30,000.00 at 5% annual inflation rate for 25 years",
    "            in future dollars: what it would have to be worth then to keep",
    "            today's purchasing power, or what an income of this amount today",
    "            would have to grow to in 25 years to buy the same goods.",
};
constexpr std::string_view Description7[] = {
    "Example 7.  Shows $30,000.00 less 5% inflation rate for 25 years in",
    "            current dollars: its future purchasing power compared with today.",
};
constexpr std::string_view Description8[] = {
    "Example 8.  Shows $100,000.00 lump sum invested on retirement at 20% ",
    "            growth rate compounded annually for 25 years, taking out 15% at",
    "            the end of each year from the previous year's remaining balance.",
    "            Both the income withdrawn and the future value increase by 5%",
    "            a year.",
};
constexpr std::string_view Description9[] = {
    "Example 9.  Shows $100,000.00 lump sum invested on retirement at 20%",
    "            growth rate compounded annually for 25 years, taking out 14.5% at",
    "            the end of each year from the previous year's remaining balance.",
    "            The 5% inflation is taken from the income withdrawn and from the",
    "            current/future value, so the figures are in current dollars,",
    "            adjusted for inflation.",
};
constexpr std::string_view Description10[] = {
    "Example 10. Same as Example 9. but with $1,000.00, adjusted for ",
    "            inflation, added each year.",
};

// Pages are shown in this order, and the loop takes its end from the array's size. The
// introduction says ten in words, so a change in the number of pages must be made there as well.
const std::array<ExamplePage, 10> Examples = {{
    {Description1,
     {money("$1,000.00"), money("$1,000.00"), percent("20.00%"), percent("0.00%"), years("25"), percent("0.00%")},
     true},
    {Description2,
     {money("$1,000.00"), money("$1,000.00"), percent("20.00%"), percent("5%"), years("25"), percent("0.00%")},
     false},
    {Description3,
     {money("$1,000.00"), money("$1,000.00"), percent("20.00%"), percent("-5.00%"), years("25"), percent("0.00%")},
     false},
    {Description4,
     {money("$1,000.00"), money("0.00"), percent("20.00%"), percent("0.00%"), years("25"), percent("0.00%")},
     false},
    {Description5,
     {money("$1,000.00"), money("0.00"), percent("20.00%"), percent("5.00%"), years("25"), percent("0.00%")},
     false},
    {Description6,
     {money("$30,000.00"), money("0.00"), percent("0.00%"), percent("5.00%"), years("25"), percent("0.00%")},
     false},
    {Description7,
     {money("$30,000.00"), money("0.00"), percent("0.00%"), percent("-5.00%"), years("25"), percent("0.00%")},
     false},
    {Description8,
     {money("$100,000.00"), money("0.00"), percent("20.00%"), percent("0.00%"), years("25"), percent("15.00%")},
     false},
    {Description9,
     {money("$100,000.00"), money("0.00"), percent("20.00%"), percent("5.00%"), years("25"), percent("14.50%")},
     false},
    // Its amount added ends in the percentages' column, one right of the other money figures.
    {Description10,
     {money("$100,000.00"), {"1,000.00", 65}, percent("20.00%"), percent("5.00%"), years("25"), percent("14.50%")},
     false},
}};

std::string sampleLine(std::string_view label, SampleFigure figure) {
  std::string line(label);
  // Fills the gap between label and figure: $1,000.00 has 9 characters, so 64 - 50 - 9 gives 5
  // spaces. A figure may hold at most endColumn - 50 characters, 14 for money and 15 for a
  // percentage, or the unsigned subtraction wraps round.
  line.append(static_cast<size_t>(figure.endColumn - LabelWidth) - figure.text.size(), ' ');
  line += figure.text;
  return line;
}

// The rule, the description, an empty line and the six samples.
std::vector<std::string> pageLines(const ExamplePage& page) {
  std::vector<std::string> lines;
  lines.emplace_back(Rule);
  for (std::string_view line : page.description) lines.emplace_back(line);
  lines.emplace_back();
  for (size_t i = 0; i < SampleLabels.size(); ++i) lines.push_back(sampleLine(SampleLabels[i], page.samples[i]));
  if (page.closingEmptyLine) lines.emplace_back();
  return lines;
}

// The page's last line is not ended: the fullest page fills the area to its
// bottom row, and ending that line would scroll the rule away.
void printPage(Console& console, const ExamplePage& page) {
  const std::vector<std::string> lines = pageLines(page);
  for (size_t i = 0; i < lines.size(); ++i) {
    const bool last = i + 1 == lines.size();
    console.printText(Destination::Screen, lines[i], last ? LineEnding::Stay : LineEnding::NewLine);
  }
}

void writeOnMessageRow(Console& console, int16_t column, std::string_view text) {
  console.placeCursor(MessageRow, column);
  // The line is left open because a new line from the bottom row would scroll the viewport up by
  // one.
  console.printText(Destination::Screen, text, LineEnding::Stay);
}

// Knows only the capital letter, so the key must go through upperCase first.
bool isYes(KeyText key) { return key == U'Y'; }

}  // namespace

// Returns the key in upper case and leaves the screen in one of two states. After Y the band is
// empty and still the viewport, ready for the next page; after any other key the page stays and
// the whole-screen viewport is back.
KeyText NextHelpScreenPrompt(Console& console) {
  writeOnMessageRow(console, NextPageColumn, NextPageQuestion);
  const KeyText answer = upperCase(readKey(console));
  if (isYes(answer)) {
    // This blanks the question too, since clearing a viewport also clears the bottom row, and it
    // puts the cursor at the top of the band.
    console.clearViewport();
    return answer;
  }
  // The page stays for the user to copy from while the form is filled in;
  // the message is longer than the question and covers it.
  console.setWholeScreenViewport();
  writeOnMessageRow(console, NextPageColumn, FiguresMessage);
  return answer;
}

void EntryExamples(Console& console) {
  console.setViewport(AreaTop, AreaBottom);
  // Twelve lines in fourteen rows, so nothing scrolls.
  console.printLines(Destination::Screen, Introduction);
  writeOnMessageRow(console, HelpQuestionColumn, HelpQuestion);
  // A single key decides: y or Y opens the examples, and any other key, ENTER included, declines.
  if (!isYes(upperCase(readKey(console)))) {
    console.placeCursor(MessageRow, HelpQuestionColumn);
    console.printText(Destination::Screen, std::string(HelpQuestionBlanks, ' '), LineEnding::Stay);
    // Must come before the next call, while the viewport is still the band.
    console.clearViewport();
    console.setWholeScreenViewport();
    return;
  }
  // Removes the introduction and the question, and brings the cursor to row 10, where printPage
  // expects it.
  console.clearViewport();
  for (size_t i = 0; i < Examples.size(); ++i) {
    printPage(console, Examples[i]);
    const bool lastExample = i + 1 == Examples.size();
    // Returning here needs no clean-up, because NextHelpScreenPrompt has already restored the
    // viewport. After the tenth page either answer falls through to the end of the loop.
    if (!isYes(NextHelpScreenPrompt(console)) && !lastExample) return;
  }
  // Needed when the last answer is Y, which empties the band but keeps it as the viewport.
  console.setWholeScreenViewport();
}

}  // namespace quorvel
