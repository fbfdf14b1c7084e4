/*
 * Checks how printed text is laid out on an 80-column screen and on a printer, using a TestConsole
 * that records both. Each print goes through the same steps: text that doesn't fit in the rest of
 * the line moves to a new one, the text is written, and the LineEnding then decides where the next
 * print begins. The two destinations keep separate positions, and they differ when a line is
 * filled exactly.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include "support/screen_asserts.h"

namespace quorvel {
namespace {

using testing::TestConsole;
using testing::trimmedRow;

// Filling column 80 and then ending the line moves down only once, so "next" is on row 2 with no
// empty row between.
TEST(PrintStatements, EightyCharacterLineFillsOneRowOnScreen) {
  TestConsole t;
  t.console.printText(Destination::Screen, std::string(80, 'a'), LineEnding::NewLine);
  t.console.printText(Destination::Screen, "next", LineEnding::NewLine);
  EXPECT_SCREEN(t.console.screen(), {std::string(80, 'a'), "next"});
}

// The printer ends a line by itself after 80 characters, and the statement's own line end then
// adds an empty line. With 79 characters only the second happens.
TEST(PrintStatements, EightyCharacterLineOnPrinterEndsTwice) {
  TestConsole t;
  t.console.printText(Destination::Printer, std::string(80, 'a'), LineEnding::NewLine);
  t.console.printText(Destination::Printer, std::string(79, 'b'), LineEnding::NewLine);
  EXPECT_EQ(t.printer.openJob(), std::string(80, 'a') + "\r\n\r\n" + std::string(79, 'b') + "\r\n");
}

// From column 55 there are 80 - 55 + 1 = 26 cells left. Thirty characters move to the next row as
// a whole instead of being split.
TEST(PrintStatements, TextThatDoesNotFitStartsOnNextRow) {
  TestConsole t;
  t.console.placeCursor(3, 55);
  t.console.printText(Destination::Screen, std::string(30, 'x'), LineEnding::Stay);
  EXPECT_EQ(trimmedRow(t.console.screen(), 3), "");
  EXPECT_EQ(trimmedRow(t.console.screen(), 4), std::string(30, 'x'));
  EXPECT_EQ(t.console.screen().cursorColumn(), 31);

  // A text that fits exactly stays on the line.
  t.console.placeCursor(6, 55);
  t.console.printText(Destination::Screen, std::string(26, 'y'), LineEnding::Stay);
  EXPECT_EQ(t.console.screen().cursorRow(), 6);
  // Column 81 means the row is full but the cursor has not yet moved down.
  EXPECT_EQ(t.console.screen().cursorColumn(), 81);
}

// No line can hold 85 characters, so the text first leaves the line with "ab" and then breaks
// after 80, with 5 left over.
TEST(PrintStatements, TextLongerThanALineStartsAtColumnOneAndWraps) {
  TestConsole t;
  t.console.printText(Destination::Screen, "ab", LineEnding::Stay);
  t.console.printText(Destination::Screen, std::string(85, 'z'), LineEnding::NewLine);
  EXPECT_SCREEN(t.console.screen(), {"ab", std::string(80, 'z'), "zzzzz"});

  t.console.printText(Destination::Printer, "ab", LineEnding::Stay);
  t.console.printText(Destination::Printer, std::string(85, 'z'), LineEnding::NewLine);
  EXPECT_EQ(t.printer.openJob(), "ab\r\n" + std::string(80, 'z') + "\r\nzzzzz\r\n");
}

// Six characters fit in columns 75 to 80 and the other four wrap, where printText would have moved
// all ten down.
TEST(PrintStatements, WriteRawHasNoFitTest) {
  TestConsole t;
  t.console.placeCursor(1, 75);
  t.console.writeRaw(Destination::Screen, "0123456789");
  t.console.endStatement(Destination::Screen, LineEnding::NewLine);
  EXPECT_EQ(trimmedRow(t.console.screen(), 1), std::string(74, ' ') + "012345");
  EXPECT_EQ(trimmedRow(t.console.screen(), 2), "6789");
  EXPECT_EQ(t.console.screen().cursorRow(), 3);
}

TEST(PrintStatements, NextZoneMovesToTheNextFourteenColumnZone) {
  struct Case {
    int startColumn;
    int textLength;
    int column;  // cursor column after NextZone (1 means a new line)
    int row;
  };
  // Zones start at columns 1, 15, 29, 43 and 57. After 24 characters the cursor is at 25, so 4
  // spaces lead to 29.
  const Case cases[] = {
      {1, 24, 29, 1},  // 4 spaces
      {1, 25, 29, 1},
      {1, 0, 15, 1},   // already at a zone start: a whole zone
      {15, 0, 29, 1},  // 14 spaces from column 15
      {43, 0, 57, 1},
      {57, 0, 1, 2},   // from column 57 on: a new line
      {60, 0, 1, 2},
  };
  for (const Case& c : cases) {
    TestConsole t;
    t.console.placeCursor(1, static_cast<int16_t>(c.startColumn));
    t.console.printText(Destination::Screen, std::string(static_cast<size_t>(c.textLength), 'x'),
                        LineEnding::NextZone);
    EXPECT_EQ(t.console.screen().cursorColumn(), c.column) << "from column " << c.startColumn;
    EXPECT_EQ(t.console.screen().cursorRow(), c.row) << "from column " << c.startColumn;
  }
}

TEST(PrintStatements, NextZoneOnPrinterWritesSpacesOrEndsTheLine) {
  TestConsole t;
  // These 24 characters need 4 spaces to reach column 29, as on the screen; the 60 below are past
  // the last zone start, so the line ends instead.
  t.console.printText(Destination::Printer, "YEAR              AMOUNT", LineEnding::NextZone);
  t.console.printText(Destination::Printer, "INCOME", LineEnding::NewLine);
  t.console.printText(Destination::Printer, std::string(60, 'x'), LineEnding::NextZone);
  t.console.printText(Destination::Printer, "end", LineEnding::NewLine);
  EXPECT_EQ(t.printer.openJob(),
            "YEAR              AMOUNT    INCOME\r\n" + std::string(60, 'x') + "\r\nend\r\n");
}

TEST(PrintStatements, EmptyTextWithNewLineGivesEmptyLine) {
  TestConsole t;
  t.console.printText(Destination::Screen, "", LineEnding::NewLine);
  t.console.printText(Destination::Printer, "", LineEnding::NewLine);
  EXPECT_EQ(t.console.screen().cursorRow(), 2);
  EXPECT_EQ(t.printer.openJob(), "\r\n");
}

TEST(PrintStatements, PrinterDestinationDoesNotMoveTheScreenCursor) {
  TestConsole t;
  t.console.printText(Destination::Screen, "abc", LineEnding::Stay);
  t.console.printText(Destination::Printer, "printed", LineEnding::NewLine);
  t.console.printText(Destination::Screen, "def", LineEnding::NewLine);
  EXPECT_SCREEN(t.console.screen(), {"abcdef"});
  // Counted from the printer's own line, which has just ended, although the screen's has six
  // characters.
  EXPECT_EQ(t.console.usedColumns(Destination::Printer), 0);
}

TEST(PrintStatements, BoxCharactersTakeOneCellAndNeverReachThePrinterRaw) {
  TestConsole t;
  t.console.printText(Destination::Screen, "┌─┐", LineEnding::Stay);
  // Each box character is several bytes in UTF-8 but moves the cursor by one column; the printer
  // gets "?" in its place.
  EXPECT_EQ(t.console.screen().cursorColumn(), 4);
  EXPECT_EQ(t.console.screen().cell(1, 1), U'┌');
  t.console.printText(Destination::Printer, "a┐", LineEnding::NewLine);
  EXPECT_EQ(t.printer.openJob(), "a?\r\n");
}

TEST(PrintStatements, BellIsSoundedOnceWithoutChangingTheScreen) {
  TestConsole t;
  t.console.printText(Destination::Screen, "abc", LineEnding::Stay);
  t.console.soundBell();
  EXPECT_EQ(t.terminal.bells(), 1);
  EXPECT_SCREEN(t.console.screen(), {"abc"});
  EXPECT_EQ(t.console.screen().cursorColumn(), 4);
}

}  // namespace
}  // namespace quorvel
