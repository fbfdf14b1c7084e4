#pragma once
// Texts in the source are UTF-8; the screen holds one code point per cell.

#include <string>
#include <string_view>

namespace quorvel {

// Decodes UTF-8; a malformed byte becomes U+FFFD so nothing is ever lost silently.
std::u32string decodeUtf8(std::string_view text);
// Encodes code points as UTF-8.
std::string encodeUtf8(std::u32string_view text);
void appendUtf8(std::string& out, char32_t codePoint);

}  // namespace quorvel
