#pragma once
// Texts in the source are UTF-8; the screen holds one code point per cell.

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvel {

// Bytes of the UTF-8 sequence that `lead` starts: 1 to 4, or 0 for a byte
// that starts none (a continuation byte, 0xC0, 0xC1, 0xF5 to 0xFF).
size_t utf8SequenceLength(unsigned char lead);
// Decodes UTF-8. Each byte that does not begin a well-formed sequence (cut
// short, overlong, a surrogate, beyond U+10FFFF) becomes U+FFFD, so nothing
// is lost silently and nothing malformed passes for a character.
std::u32string decodeUtf8(std::string_view text);
// Encodes code points as UTF-8.
std::string encodeUtf8(std::u32string_view text);
void appendUtf8(std::string& out, char32_t codePoint);

}  // namespace quorvel
