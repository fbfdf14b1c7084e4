#include "console/line_entry.h"

#include <gtest/gtest.h>

#include "core/program_end.h"
#include "support/screen_asserts.h"

namespace quorvel {
namespace {

using testing::TestConsole;
using testing::trimmedRow;

// Fills rows 1 to 25 with "rNN" so that scrolls and overwrites show.
void markRows(Console& console) {
  for (int row = 1; row <= 25; ++row) {
    const std::string mark = "r" + std::to_string(row);
    for (size_t i = 0; i < mark.size(); ++i) console.screen().setCell(row, static_cast<int>(i) + 1, mark[i]);
  }
}

std::string blanks(size_t count) { return std::string(count, ' '); }

TEST(LineEntry, FormFieldReadsAtItsColumnAndEndsOnTheNextRow) {
  TestConsole t;
  t.console.placeCursor(5, 54);
  t.terminal.type("1 000\r");
  const EntryValue value = NumberEntry(t.console, EntryKind::Double);
  EXPECT_EQ(value.asDouble(), 1000.0);
  EXPECT_EQ(trimmedRow(t.console.screen(), 5), blanks(53) + "? 1 000");
  EXPECT_EQ(t.console.screen().cursorRow(), 6);
  EXPECT_EQ(t.console.screen().cursorColumn(), 1);
  EXPECT_EQ(t.terminal.bells(), 0);
}

TEST(LineEntry, EnterAloneGivesZeroForEveryNumericKind) {
  for (EntryKind kind : {EntryKind::Double, EntryKind::Single, EntryKind::Integer}) {
    TestConsole t;
    t.console.placeCursor(3, 40);
    t.terminal.type("\r");
    EXPECT_EQ(NumberEntry(t.console, kind).number, 0.0);
    EXPECT_SCREEN(t.console.screen(), {"", "", blanks(39) + "?"});
  }
}

// Entry at row 1: the messages land below the row after the entry, all at
// column 1, and the renewed "? " follows them.
TEST(LineEntry, FailuresWriteTheirMessagesOnTheRowsBelowAndAskAgain) {
  struct Case {
    const char* typed;
    EntryKind kind;
    std::vector<std::string> screen;  // after the failure and a valid "7"
  };
  const Case cases[] = {
      {"12abc", EntryKind::Double, {"? 12abc", "", "Redo from start", "? 7"}},
      {"1,000", EntryKind::Double, {"? 1,000", "", "Redo from start", "? 7"}},
      {"$1000", EntryKind::Single, {"? $1000", "", "Redo from start", "? 7"}},
      {"40000", EntryKind::Integer, {"? 40000", "", "Overflow", "Redo from start", "? 7"}},
      {"1e400", EntryKind::Double, {"? 1e400", "", "Overflow", "Redo from start", "? 7"}},
      {"7.5%", EntryKind::Double, {"? 7.5%", "", "Type mismatch", "Redo from start", "? 7"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TestConsole t;
    t.terminal.type(c.typed).type("\r7\r");
    EXPECT_EQ(NumberEntry(t.console, c.kind).number, 7.0);
    EXPECT_SCREEN(t.console.screen(), c.screen);
    EXPECT_EQ(t.console.screen().cursorRow(), static_cast<int>(c.screen.size()) + 1);
    EXPECT_EQ(t.console.screen().cursorColumn(), 1);
  }
}

TEST(LineEntry, RedoOverwritesTheLabelsBelowAFormField) {
  TestConsole t;
  markRows(t.console);
  t.console.placeCursor(10, 52);
  t.terminal.type("x\r").type("2\r");
  EXPECT_EQ(NumberEntry(t.console, EntryKind::Single).asSingle(), 2.0f);
  EXPECT_EQ(trimmedRow(t.console.screen(), 10), "r10" + blanks(48) + "? x");
  EXPECT_EQ(trimmedRow(t.console.screen(), 11), "r11");
  EXPECT_EQ(trimmedRow(t.console.screen(), 12), "Redo from start");
  EXPECT_EQ(trimmedRow(t.console.screen(), 13), "? 2");
  EXPECT_EQ(trimmedRow(t.console.screen(), 14), "r14");
}

TEST(LineEntry, TextLongerThanTheRowWrapsAndShorteningBlanksTheRest) {
  TestConsole t;
  markRows(t.console);
  t.console.placeCursor(5, 54);  // typed text from column 56: 25 columns left
  t.terminal.type(std::string(30, 'a'));
  t.terminal.type("\b\b\b\b\b\b");  // back to 24 characters, all on row 5
  t.terminal.type("\r");
  const EntryValue value = lineEntry(t.console, "", EntryKind::Text);
  EXPECT_EQ(value.text, std::u32string(24, U'a'));
  EXPECT_EQ(trimmedRow(t.console.screen(), 5), "r5" + blanks(51) + "? " + std::string(24, 'a'));
  // Row 6 was reached by the wrap: its first five cells are blank again.
  EXPECT_EQ(trimmedRow(t.console.screen(), 6), "");
  EXPECT_EQ(trimmedRow(t.console.screen(), 7), "r7");
  // Enter's new line is taken from the row holding the last character.
  EXPECT_EQ(t.console.screen().cursorRow(), 6);

  // What the user saw after the 30th character: five of them on row 6.
  const auto& seen = t.terminal.framesAtKeyReads().at(30);
  EXPECT_EQ(seen.rows[5].substr(0, 8), "aaaaa   ");
  EXPECT_EQ(seen.cursorRow, 6);
  EXPECT_EQ(seen.cursorColumn, 6);
}

TEST(LineEntry, LineEndingAtTheLastColumnTakesOneNewLineOnly) {
  TestConsole t;
  t.console.placeCursor(5, 54);
  t.terminal.type(std::string(25, 'b') + "\r");
  lineEntry(t.console, "", EntryKind::Text);
  EXPECT_EQ(trimmedRow(t.console.screen(), 5), blanks(53) + "? " + std::string(25, 'b'));
  // The cursor waited at column 1 of row 6 after the 25th character ...
  const auto& seen = t.terminal.framesAtKeyReads().back();
  EXPECT_EQ(seen.cursorRow, 6);
  EXPECT_EQ(seen.cursorColumn, 1);
  // ... and Enter leaves it there: no empty row after a full one.
  EXPECT_EQ(t.console.screen().cursorRow(), 6);
  EXPECT_EQ(t.console.screen().cursorColumn(), 1);
}

TEST(LineEntry, TheTwoHundredFiftySixthCharacterIsRefusedWithABeep) {
  TestConsole t;
  t.terminal.type(std::string(256, '9') + "\r");
  const EntryValue value = lineEntry(t.console, "", EntryKind::Text);
  EXPECT_EQ(value.text.size(), 255u);
  EXPECT_EQ(t.terminal.bells(), 1);
  // "? " and 255 characters: rows 1 to 3 full, 17 characters on row 4.
  EXPECT_SCREEN(t.console.screen(),
                {"? " + std::string(78, '9'), std::string(80, '9'), std::string(80, '9'), std::string(17, '9')});
  EXPECT_EQ(t.console.screen().cursorRow(), 5);
}

// Row 25 lies outside the viewport (rows 1 to 24): the pause's line wraps
// by scrolling the band, and Enter's new line scrolls it once more.
TEST(LineEntry, WrappingOnRowTwentyFiveScrollsTheViewport) {
  TestConsole t;
  markRows(t.console);
  t.console.placeCursor(25, 25);
  t.terminal.type(std::string(28, 'p') + "qq\r");  // 28 fill row 25 to column 80
  lineEntry(t.console, "Press <ENTER> to Continue ", EntryKind::Text);
  // The first wrap scrolled rows 1 to 24 and put "qq" on row 24; Enter's new
  // line scrolled again, so "qq" moved up to row 23.
  EXPECT_EQ(trimmedRow(t.console.screen(), 1), "r3");
  EXPECT_EQ(trimmedRow(t.console.screen(), 22), "r24");
  EXPECT_EQ(trimmedRow(t.console.screen(), 23), "qq");
  EXPECT_EQ(trimmedRow(t.console.screen(), 24), "");
  EXPECT_EQ(trimmedRow(t.console.screen(), 25),
            "r25" + blanks(21) + "Press <ENTER> to Continue ? " + std::string(28, 'p'));
  EXPECT_EQ(t.console.screen().cursorRow(), 24);
  EXPECT_EQ(t.console.screen().cursorColumn(), 1);
}

TEST(LineEntry, EditingAWrappedLineNeverScrollsTwice) {
  TestConsole t;
  markRows(t.console);
  t.console.placeCursor(24, 70);
  // Row 24 is the band's bottom row: the wrap scrolls once, and Home,
  // overwriting and End redraw the line without scrolling again.
  t.terminal.type(std::string(20, 'w'));
  t.terminal.press(KeyCode::Home).type("AB").press(KeyCode::End).type("\r");
  EXPECT_EQ(lineEntry(t.console, "", EntryKind::Text).text, U"AB" + std::u32string(18, U'w'));
  EXPECT_EQ(trimmedRow(t.console.screen(), 1), "r3");  // two scrolls: the wrap and Enter
  EXPECT_EQ(trimmedRow(t.console.screen(), 22), "r24" + blanks(66) + "? AB" + std::string(7, 'w'));
  EXPECT_EQ(trimmedRow(t.console.screen(), 23), std::string(11, 'w'));
  EXPECT_EQ(trimmedRow(t.console.screen(), 24), "");
  EXPECT_EQ(trimmedRow(t.console.screen(), 25), "r25");
}

TEST(LineEntry, PauseRowCommaFailsAndAsksAgainAtTheBandsBottomRow) {
  TestConsole t;
  markRows(t.console);
  t.console.placeCursor(25, 25);
  t.terminal.type("a,b\r").type("ok\r");
  EXPECT_EQ(lineEntry(t.console, "Press <ENTER> to Continue ", EntryKind::Text).text, U"ok");
  // Enter scrolled once, "Redo from start" twice more, and the new prompt's
  // Enter once more: four scrolls of rows 1 to 24.
  EXPECT_EQ(trimmedRow(t.console.screen(), 1), "r5");
  EXPECT_EQ(trimmedRow(t.console.screen(), 20), "r24");
  EXPECT_EQ(trimmedRow(t.console.screen(), 21), "");
  EXPECT_EQ(trimmedRow(t.console.screen(), 22), "Redo from start");
  EXPECT_EQ(trimmedRow(t.console.screen(), 23), "Press <ENTER> to Continue ? ok");
  EXPECT_EQ(trimmedRow(t.console.screen(), 24), "");
  EXPECT_EQ(trimmedRow(t.console.screen(), 25), "r25" + blanks(21) + "Press <ENTER> to Continue ? a,b");
}

TEST(LineEntry, CursorIsShownAtTheInsertionPointOnlyWhileWaiting) {
  TestConsole t;
  t.console.placeCursor(2, 10);
  t.terminal.type("12").press(KeyCode::Left).press(KeyCode::Insert).type("\r");
  NumberEntry(t.console, EntryKind::Integer);
  const auto& seen = t.terminal.framesAtKeyReads();
  ASSERT_EQ(seen.size(), 5u);
  struct Expected {
    int column;
    CursorStyle cursor;
  };
  const Expected expected[] = {
      {12, CursorStyle::Underline},  // before "1": right after "? "
      {13, CursorStyle::Underline},
      {14, CursorStyle::Underline},  // after "12"
      {13, CursorStyle::Underline},  // Left
      {13, CursorStyle::Block},      // Ins: insert mode
  };
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].cursorRow, 2) << i;
    EXPECT_EQ(seen[i].cursorColumn, expected[i].column) << i;
    EXPECT_EQ(seen[i].cursor, expected[i].cursor) << i;
  }
  // Frames presented outside the key reads (the end of the entry) hide it.
  int visible = 0;
  for (const auto& frame : t.terminal.frames()) visible += frame.cursor != CursorStyle::Hidden;
  EXPECT_EQ(visible, 5);
}

TEST(LineEntry, KeysTypedAheadAreTakenInOrderWithoutLoss) {
  TestConsole t;
  // A paste far longer than a line: the overflow is refused key by key, and
  // the keys after it still edit the line and start the next entry.
  t.terminal.type(std::string(5000, '7')).type("\x1b" "12\r").type("34\r");
  EXPECT_EQ(NumberEntry(t.console, EntryKind::Double).number, 12.0);
  EXPECT_EQ(NumberEntry(t.console, EntryKind::Double).number, 34.0);
  EXPECT_EQ(t.terminal.bells(), 5000 - 255);
  EXPECT_EQ(t.terminal.keysLeft(), 0u);
}

// In a one-row band the start of a wrapped line scrolls away: the cursor is
// hidden while it stands there, and editing there still changes the line.
TEST(LineEntry, ALineLongerThanItsBandStaysEditable) {
  TestConsole t;
  t.console.setViewport(12, 12);
  t.console.placeCursor(12, 70);
  t.terminal.type(std::string(30, 'a')).press(KeyCode::Home).type("Z").press(KeyCode::End).type("\r");
  EXPECT_EQ(lineEntry(t.console, "", EntryKind::Text).text, U"Z" + std::u32string(29, U'a'));
  const auto& seen = t.terminal.framesAtKeyReads();
  ASSERT_EQ(seen.size(), 34u);
  EXPECT_EQ(seen[31].cursor, CursorStyle::Hidden);  // after Home
  EXPECT_EQ(seen[31].rows[11].substr(0, 22), std::string(21, 'a') + " ");
  EXPECT_EQ(seen[33].cursor, CursorStyle::Underline);  // after End
  EXPECT_EQ(seen[33].cursorRow, 12);
  EXPECT_EQ(seen[33].cursorColumn, 22);
}

TEST(LineEntry, BreakWritesBreakAfterTheTypedTextAndEndsTheProgram) {
  TestConsole t;
  t.console.placeCursor(7, 54);
  t.terminal.type("123").press(KeyCode::Home).type("\x03");
  try {
    NumberEntry(t.console, EntryKind::Double);
    FAIL() << "the entry returned";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.reason(), EndReason::Break);
  }
  EXPECT_EQ(trimmedRow(t.console.screen(), 7), blanks(53) + "? 123*Break*");
}

TEST(LineEntry, TypedKeysThatAreNoGlyphNeverReachTheScreen) {
  TestConsole t;
  t.terminal.type("1")
      .press(KeyEvent{KeyCode::Control, U'\x07'})
      .press(KeyEvent::of(U'\x1b'))
      .press(KeyEvent::of(U'\U0001F600'))
      .press(KeyEvent{KeyCode::Control, U'\x14'})  // Ctrl+T: ignored silently
      .press(KeyCode::Function)
      .type("é\r");
  EXPECT_EQ(lineEntry(t.console, "", EntryKind::Text).text, U"1é");
  EXPECT_EQ(t.terminal.bells(), 3);
  EXPECT_SCREEN(t.console.screen(), {"? 1é"});
}

}  // namespace
}  // namespace quorvel
