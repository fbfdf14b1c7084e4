#pragma once
// Texts in the source are UTF-8; the screen holds one code point per cell.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// Bytes of the UTF-8 sequence that `lead` starts: 1 to 4, or 0 for a byte
// that starts none (a continuation byte, 0xC0, 0xC1, 0xF5 to 0xFF).
size_t utf8SequenceLength(unsigned char lead);

// The first character of a text that is not empty: its code point and its
// bytes, or, where no well-formed sequence begins, that first byte alone
// and no code point; and whether a terminal may act on it rather than show
// it: a control character (C0 below U+0020, DEL, C1 from U+0080 to U+009F)
// or a lone byte of the C1 range, which a terminal reading 8-bit controls
// takes just the same.
//   "é!" -> U+00E9, 2 bytes   "\xc2!" -> none, 1 byte   "\x9b" -> none, 1 byte, control
struct Utf8Character {
  std::optional<char32_t> codePoint;
  size_t length = 1;
  bool isControl = false;
};
Utf8Character firstUtf8Character(std::string_view text);

// Decodes UTF-8. Each byte that does not begin a well-formed sequence (cut
// short, overlong, a surrogate, beyond U+10FFFF) becomes U+FFFD, so nothing
// is lost silently and nothing malformed passes for a character.
std::u32string decodeUtf8(std::string_view text);
// Encodes code points as UTF-8.
std::string encodeUtf8(std::u32string_view text);
void appendUtf8(std::string& out, char32_t codePoint);

// C0 (below U+0020), DEL or C1 (U+0080 to U+009F).
bool isControlCharacter(char32_t codePoint);
// Whether a text holds a character that firstUtf8Character calls a control.
//   "10\n00" -> yes   "\xc2\x9b" -> yes   "\x9b" -> yes   "café" -> no   "\xff" -> no
bool holdsControlCharacter(std::string_view text);

// A text as lines of at most `width` characters, each broken at a space
// (the spaces there dropped, those between words kept); a word longer than
// a line is broken where the line ends. An empty text is one empty line.
//   "is appended to /tmp/p.txt." at 16 -> "is appended to", "/tmp/p.txt."
std::vector<std::string> wrappedAtSpaces(std::string_view text, size_t width);

}  // namespace quorvel
