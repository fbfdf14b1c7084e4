/*
 * Runs the line editor's step function, applyKey, without a console: a state and a key go in, and
 * a new state, a beep flag and an outcome come out. Lines are written as pictures in which a bar
 * marks the insertion point; state turns a picture into an EditorState, and picture turns the
 * result back for comparison. expectSteps does this for tables of keys that leave the entry open,
 * while Enter and Break, which end it, are checked by hand.
 */
#include "console/line_editor.h"

#include <gtest/gtest.h>

#include "core/utf8.h"

namespace quorvel {
namespace {

constexpr auto O = EditMode::Overwrite;
constexpr auto I = EditMode::Insert;

// "ab|c": the line "abc" with the insertion point before "c".
EditorState state(std::string_view picture, EditMode mode) {
  // The text is decoded first so that the bar's index counts characters, not bytes: "é,|a" gives
  // insertion point 2 although é takes two bytes in UTF-8. A picture needs a bar; without one,
  // find returns npos and erase throws.
  const std::u32string text = decodeUtf8(picture);
  const size_t bar = text.find(U'|');
  std::u32string line = text;
  line.erase(bar, 1);
  return {line, bar, mode};
}

std::string picture(const EditorState& s) {
  std::u32string text = s.line;
  text.insert(s.insertionPoint, 1, U'|');
  return encodeUtf8(text);
}

struct KeyCase {
  const char* before;
  EditMode modeBefore;
  KeyEvent key;
  const char* after;
  EditMode modeAfter;
  bool beep;
};

void expectSteps(std::initializer_list<KeyCase> cases) {
  for (const KeyCase& c : cases) {
    const EditStep step = applyKey(state(c.before, c.modeBefore), c.key);
    const std::string where = std::string("«") + c.before + "» key " + std::to_string(static_cast<int>(c.key.code)) +
                              " char " + std::to_string(static_cast<unsigned>(c.key.character));
    EXPECT_EQ(picture(step.state), c.after) << where;
    EXPECT_EQ(step.state.mode, c.modeAfter) << where;
    EXPECT_EQ(step.beep, c.beep) << where;
    EXPECT_EQ(step.outcome, EditOutcome::Editing) << where;
  }
}

KeyEvent ch(char32_t c) { return KeyEvent::of(c); }
KeyEvent key(KeyCode code) { return KeyEvent::key(code); }

// Overwriting at the end of the line has nothing to replace and appends, so "12|" with 3 gives
// "123|" in both modes.
TEST(LineEditor, CharactersOverwriteOrInsert) {
  expectSteps({
      {"|", O, ch(U'5'), "5|", O, false},
      {"12|", O, ch(U'3'), "123|", O, false},
      {"1|2", O, ch(U'9'), "19|", O, false},
      {"|12", O, ch(U'9'), "9|2", O, false},
      {"1|2", I, ch(U'9'), "19|2", I, false},
      {"|12", I, ch(U'9'), "9|12", I, false},
      {"12|", I, ch(U'3'), "123|", I, false},
      {"|", O, ch(U'é'), "é|", O, false},
      {"|", O, ch(U'┌'), "┌|", O, false},
  });
}

// Refusal leaves the line, insertion point and mode alone; the last column tells a beep from
// silence. Being printable is not enough, as € and the emoji are refused while é and ┌ are
// accepted above.
TEST(LineEditor, KeysThatAreNoGlyphAreRefused) {
  expectSteps({
      {"a|", O, {KeyCode::Control, U'\x01'}, "a|", O, true},
      {"a|", O, {KeyCode::Control, U'\x7f'}, "a|", O, true},
      {"a|", O, ch(U'\x1b'), "a|", O, true},
      {"a|", O, ch(U'\x85'), "a|", O, true},
      {"a|", I, ch(U'€'), "a|", I, true},
      {"a|", O, ch(U'\U0001F600'), "a|", O, true},
      // Ctrl+T would toggle the function-key line, which is not offered.
      {"a|", I, {KeyCode::Control, FunctionKeyLineToggle}, "a|", I, false},
      {"a|", O, key(KeyCode::Function), "a|", O, false},
      {"a|b", I, key(KeyCode::Up), "a|b", I, true},
      {"a|b", O, key(KeyCode::Down), "a|b", O, true},
      {"a|b", O, key(KeyCode::Other), "a|b", O, true},
  });
}

// Backspace keeps insert mode, while Delete, Ctrl+End and Esc end it. With nothing to delete, the
// keys change no text and do not beep.
TEST(LineEditor, DeletingKeys) {
  expectSteps({
      {"ab|c", O, key(KeyCode::Backspace), "a|c", O, false},
      {"ab|c", I, key(KeyCode::Backspace), "a|c", I, false},
      {"|abc", O, key(KeyCode::Backspace), "|abc", O, false},
      {"ab|c", O, key(KeyCode::Delete), "ab|", O, false},
      {"ab|c", I, key(KeyCode::Delete), "ab|", I, false},
      {"abc|", O, key(KeyCode::Delete), "abc|", O, false},
      {"a|bc", I, key(KeyCode::CtrlEnd), "a|", O, false},
      {"abc|", O, key(KeyCode::CtrlEnd), "abc|", O, false},
      {"a|bc", I, key(KeyCode::Escape), "|", O, false},
      {"|", O, key(KeyCode::Escape), "|", O, false},
  });
}

TEST(LineEditor, MovingKeysEndInsertMode) {
  expectSteps({
      {"ab|c", I, key(KeyCode::Left), "a|bc", O, false},
      {"|abc", O, key(KeyCode::Left), "|abc", O, false},
      {"a|bc", I, key(KeyCode::Right), "ab|c", O, false},
      {"ab|", I, key(KeyCode::Right), "ab |", O, false},  // adds a space at the end
      {"ab|c", I, key(KeyCode::Home), "|abc", O, false},
      {"a|bc", I, key(KeyCode::End), "abc|", O, false},
  });
}

// Ctrl+Left goes to the start of the run it is in or, from such a start, to the previous one;
// punctuation splits runs, so "1.5" is two words. Ctrl+Right goes to the next start, or to the end
// of the line when no run follows.
TEST(LineEditor, WordsAreRunsOfLettersAndDigits) {
  expectSteps({
      {"one two|", O, key(KeyCode::CtrlLeft), "one |two", O, false},
      {"one tw|o", I, key(KeyCode::CtrlLeft), "one |two", O, false},
      {"one |two", O, key(KeyCode::CtrlLeft), "|one two", O, false},
      {"|one two", O, key(KeyCode::CtrlLeft), "|one two", O, false},
      {"1.5%, x2|", O, key(KeyCode::CtrlLeft), "1.5%, |x2", O, false},
      {"1.5%, |x2", O, key(KeyCode::CtrlLeft), "1.|5%, x2", O, false},
      {"é,a|", O, key(KeyCode::CtrlLeft), "é,|a", O, false},
      {"|one two", I, key(KeyCode::CtrlRight), "one |two", O, false},
      {"o|ne two", O, key(KeyCode::CtrlRight), "one |two", O, false},
      {"one |two", O, key(KeyCode::CtrlRight), "one two|", O, false},
      {"|$$12", O, key(KeyCode::CtrlRight), "$$|12", O, false},
      {"ab|  ", O, key(KeyCode::CtrlRight), "ab  |", O, false},
  });
}

// Stops count from the start of the line. Insert mode pushes the rest along, but overwrite mode
// replaces it: from "ab|cdefghijk" six spaces take the place of "cdefgh" and leave "ijk".
TEST(LineEditor, TabAddsSpacesToTheNextMultipleOfEight) {
  expectSteps({
      {"|", O, key(KeyCode::Tab), "        |", O, false},
      {"abc|", O, key(KeyCode::Tab), "abc     |", O, false},
      {"abcdefg|", O, key(KeyCode::Tab), "abcdefg |", O, false},
      {"abcdefgh|", O, key(KeyCode::Tab), "abcdefgh        |", O, false},
      {"ab|c", I, key(KeyCode::Tab), "ab      |c", I, false},
      {"ab|cdefghijk", O, key(KeyCode::Tab), "ab      |ijk", O, false},
  });
}

TEST(LineEditor, InsToggles) {
  expectSteps({
      {"a|b", O, key(KeyCode::Insert), "a|b", I, false},
      {"a|b", I, key(KeyCode::Insert), "a|b", O, false},
  });
}

TEST(LineEditor, EnterAndBreakEndTheEntryWhateverTheInsertionPoint) {
  const EditStep entered = applyKey(state("1|23", I), key(KeyCode::Enter));
  EXPECT_EQ(entered.outcome, EditOutcome::Entered);
  EXPECT_EQ(entered.state.line, U"123");
  EXPECT_EQ(entered.state.mode, O);
  EXPECT_FALSE(entered.beep);
  const EditStep broken = applyKey(state("1|23", O), key(KeyCode::Break));
  EXPECT_EQ(broken.outcome, EditOutcome::Broken);
  EXPECT_EQ(broken.state.line, U"123");
}

TEST(LineEditor, TheLineNeverPassesTwoHundredFiftyFiveCharacters) {
  const std::string full(MaxLineLength, 'x');
  // With 252 characters the next tab stop would be 256, so Tab adds the three spaces that still
  // fit.
  const std::string almost(MaxLineLength - 3, 'x');
  const std::string tabbed = almost + "   ";
  // The c_str() pointers refer to temporaries that live until the end of this statement, so the
  // list has to stay inside the call; kept in a variable first, it would dangle.
  expectSteps({
      {(full + "|").c_str(), O, ch(U'y'), (full + "|").c_str(), O, true},
      {("|" + full).c_str(), I, ch(U'y'), ("|" + full).c_str(), I, true},
      // Overwriting inside a full line does not lengthen it.
      {("|" + full).c_str(), O, ch(U'y'), ("y|" + full.substr(1)).c_str(), O, false},
      {(full + "|").c_str(), O, key(KeyCode::Right), (full + "|").c_str(), O, true},
      // Tab stops at the limit (255 is no multiple of 8) and beeps.
      {(almost + "|").c_str(), O, key(KeyCode::Tab), (tabbed + "|").c_str(), O, true},
  });
}

}  // namespace
}  // namespace quorvel
