/*
 * Checks how one key press becomes a key text and what that text can answer. The first two tests
 * queue a press on a test terminal, then call readKey and judge its result; the press has to come
 * first because the same thread does both. The last two skip the console and pass characters
 * straight to upperCase and numericValue, the two functions isAnAnswer is built on.
 */
#include "console/keys.h"

#include <gtest/gtest.h>

#include "support/screen_asserts.h"

namespace quorvel {
namespace {

using testing::TestConsole;

// The answers the program tests a key text for: a menu digit, yes, "E".
bool isAnAnswer(KeyText key) { return numericValue(key) != 0 || upperCase(key) == U'Y' || upperCase(key) == U'E'; }

TEST(Keys, ReadKeyGivesTheCharacterOfEachKeyAndShowsNothing) {
  const struct {
    KeyEvent event;
    KeyText expected;
  } cases[] = {
      {KeyEvent::of(U'y'), U'y'},      {KeyEvent::of(U'Y'), U'Y'},
      {KeyEvent::of(U'7'), U'7'},      {KeyEvent::of(U'é'), U'é'},
      {KeyEvent::key(KeyCode::Enter), U'\r'},     {KeyEvent::key(KeyCode::Escape), U'\x1b'},
      {KeyEvent::key(KeyCode::Backspace), U'\b'}, {KeyEvent::key(KeyCode::Tab), U'\t'},
      {KeyEvent::key(KeyCode::Break), U'\x03'},   {KeyEvent{KeyCode::Control, U'\x05'}, U'\x05'},
  };
  for (const auto& c : cases) {
    TestConsole t;
    t.terminal.press(c.event);
    EXPECT_EQ(readKey(t.console), c.expected) << static_cast<uint32_t>(c.expected);
    EXPECT_SCREEN(t.console.screen(), {});
    // One key must leave one frame on record, and that frame shows no cursor. The size check is
    // fatal because front() on an empty container is undefined.
    ASSERT_EQ(t.terminal.framesAtKeyReads().size(), 1u);
    EXPECT_EQ(t.terminal.framesAtKeyReads().front().cursor, CursorStyle::Hidden);
  }
}

// Cursor, editing and function keys give a key text that answers nothing:
// no menu digit, not yes, not "E".
TEST(Keys, KeysWithoutACharacterAnswerNothing) {
  const KeyCode codes[] = {KeyCode::Left,  KeyCode::Right, KeyCode::Up,       KeyCode::Down,
                           KeyCode::Home,  KeyCode::End,   KeyCode::Delete,   KeyCode::Insert,
                           KeyCode::CtrlLeft, KeyCode::CtrlRight, KeyCode::CtrlEnd,
                           KeyCode::Function, KeyCode::Other};
  for (KeyCode code : codes) {
    TestConsole t;
    t.terminal.press(code);
    const KeyText key = readKey(t.console);
    EXPECT_FALSE(isAnAnswer(key)) << static_cast<int>(code);
  }
}

// The cases sit on the borders of the ranges: the grave accent and "{" surround "a" to "z", "@"
// and "[" surround "A" to "Z".
TEST(Keys, UpperCaseChangesOnlyTheLettersAToZ) {
  const struct {
    KeyText key;
    KeyText expected;
  } cases[] = {
      {U'a', U'A'}, {U'y', U'Y'}, {U'e', U'E'}, {U'z', U'Z'}, {U'Y', U'Y'}, {U'`', U'`'},
      {U'{', U'{'}, {U'@', U'@'}, {U'[', U'['}, {U'é', U'é'}, {U'ü', U'ü'}, {U'ÿ', U'ÿ'},
      {U'%', U'%'}, {U'5', U'5'}, {U'\r', U'\r'},
  };
  for (const auto& c : cases) EXPECT_EQ(upperCase(c.key), c.expected) << static_cast<uint32_t>(c.key);
}

TEST(Keys, NumericValueIsTheDigitsValueAndZeroForAnyOtherCharacter) {
  for (KeyText digit = U'0'; digit <= U'9'; ++digit) {
    EXPECT_EQ(numericValue(digit), static_cast<double>(digit - U'0'));
  }
  // "/" and ":" are the neighbours of "0" and "9", and the Arabic-Indic one is a digit outside
  // ASCII. The key "0" also gives 0, so a caller cannot tell it from a key that is no digit.
  for (KeyText other : {U'%', U'&', U'!', U'#', U'/', U':', U' ', U'\r', U'a', U'E', U'.', U'-', U'١', NoCharacter}) {
    EXPECT_EQ(numericValue(other), 0.0) << static_cast<uint32_t>(other);
  }
}

}  // namespace
}  // namespace quorvel
