/*
 * Checks decodeUtf8 and encodeUtf8 against each other on valid text of one to four bytes per
 * character, and decodeUtf8 alone on malformed bytes. Malformed input is not an error: it yields
 * replacement characters, so encoding it again does not restore the original bytes.
 */
#include "core/utf8.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace quorvel
