#include "core/utf8.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quorvel {
namespace {

TEST(Utf8Test, WellFormedTextDecodesAndEncodesBackToTheSameBytes) {
  const std::string text = "A\xC2\xA0\xE2\x94\x8C\xEF\xBF\xBD\xF0\x9F\x92\xB0\xF4\x8F\xBF\xBF";  // A, nbsp, ┌, U+FFFD, 💰, U+10FFFF
  const std::u32string decoded = decodeUtf8(text);
  EXPECT_EQ(decoded, U"A\u00A0\u250C\uFFFD\U0001F4B0\U0010FFFF");
  EXPECT_EQ(encodeUtf8(decoded), text);
}

// The count is per byte, not per sequence: the cut-short E2 94 gives two replacements. Decoding
// resumes right after the bad bytes, so a following letter survives.
TEST(Utf8Test, EachByteOfAMalformedSequenceBecomesOneReplacement) {
  const struct {
    const char* what;
    std::string bytes;
    std::u32string decoded;
  } cases[] = {
      {"a lone continuation byte", "a\x80z", U"a\uFFFDz"},
      {"a sequence cut short by the end", "a\xE2\x94", U"a\uFFFD\uFFFD"},
      {"a sequence cut short by a letter", "\xE2\x94z", U"\uFFFD\uFFFDz"},
      {"an overlong two-byte form of /", "\xC0\xAF", U"\uFFFD\uFFFD"},
      {"an overlong three-byte form of a 2-byte character", "\xE0\x82\xA9", U"\uFFFD\uFFFD\uFFFD"},
      {"an overlong four-byte form", "\xF0\x8F\xBF\xBF", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"a surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"bytes that start nothing", "\xF8\xFF", U"\uFFFD\uFFFD"},
  };
  for (const auto& c : cases) EXPECT_EQ(decodeUtf8(c.bytes), c.decoded) << c.what;
}

TEST(Utf8Test, ControlsAreC0DelAndC1AsCharactersOrAsLoneBytes) {
  const struct {
    std::string text;
    std::optional<char32_t> first;  // its first character's code point
    size_t length;                  // and bytes
    bool control;                   // whether it is a control
    bool holdsControl;              // whether the whole text holds one
  } cases[] = {
      {"1", U'1', 1, false, false},
      {"\n00", U'\n', 1, true, true},
      {"\t", U'\t', 1, true, true},
      {std::string("\0", 1), U'\0', 1, true, true},
      {"\x7f", U'\x7f', 1, true, true},
      {"~", U'~', 1, false, false},
      // C1 as characters: U+0080 and U+009F bound it, U+00A0 is beyond.
      {"\xc2\x80", U'\x80', 2, true, true},
      {"\xc2\x9b[2J", U'\x9b', 2, true, true},
      {"\xc2\x9f", U'\x9f', 2, true, true},
      {"\xc2\xa0", U'\xa0', 2, false, false},
      // Bytes that are no character: those of C1's range are controls all the same.
      {"\x9b", std::nullopt, 1, true, true},
      {"\x80z", std::nullopt, 1, true, true},
      {"\xc2", std::nullopt, 1, false, false},
      {"\xa0", std::nullopt, 1, false, false},
      {"\xff", std::nullopt, 1, false, false},
      // Cut short, its lead is no control, and its next byte is one of C1's range.
      {"\xe2\x94", std::nullopt, 1, false, true},
      // The first character alone is looked at, the whole text by the other.
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", U'c', 1, false, false},
      {"\xf0\x9f\x98\x80", U'\U0001F600', 4, false, false},
      {"a\x1b", U'a', 1, false, true},
      {"5\xc2\x85", U'5', 1, false, true},
  };
  for (const auto& c : cases) {
    const Utf8Character first = firstUtf8Character(c.text);
    EXPECT_EQ(first.codePoint, c.first) << testing::PrintToString(c.text);
    EXPECT_EQ(first.length, c.length) << testing::PrintToString(c.text);
    EXPECT_EQ(first.isControl, c.control) << testing::PrintToString(c.text);
    EXPECT_EQ(holdsControlCharacter(c.text), c.holdsControl) << testing::PrintToString(c.text);
  }
  EXPECT_FALSE(holdsControlCharacter(""));
}

TEST(Utf8Test, WrappingBreaksAtSpacesAndCutsOnlyAWordLongerThanALine) {
  const struct {
    std::string text;
    size_t width;
    std::vector<std::string> lines;
  } cases[] = {
      {"", 10, {""}},
      {"fits", 4, {"fits"}},
      // The break takes the spaces there; those between words stay.
      {"ab cd  ef", 5, {"ab cd", "ef"}},
      {"ab  cd  ef", 4, {"ab", "cd", "ef"}},
      {"abc de", 3, {"abc", "de"}},
      // Characters are counted, not bytes.
      {"d\xc3\xa9j\xc3\xa0 vu", 4, {"d\xc3\xa9j\xc3\xa0", "vu"}},
      // A word wider than a line is cut where the line ends, and only that one.
      {"to /tmp/abcdefgh.txt.", 8, {"to", "/tmp/abc", "defgh.tx", "t."}},
      {"abcdefgh", 3, {"abc", "def", "gh"}},
      // Spaces at the end of the text leave no empty line after it.
      {"ab cd   ", 2, {"ab", "cd"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wrappedAtSpaces(c.text, c.width), c.lines) << testing::PrintToString(c.text) << " at " << c.width;
  }
}

}  // namespace
}  // namespace quorvel
