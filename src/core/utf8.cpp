/*
 * Converts between UTF-8 bytes and code points, spots control characters and wraps text into
 * lines. Decoding and the control check both walk a text through firstUtf8Character, dropping the
 * length it reports, so they agree on where each character starts. Wrapping decodes first, so that
 * width counts code points rather than bytes, and encodes each line again.
 */
#include "core/utf8.h"

#include <algorithm>
#include <optional>

namespace quorvel {

namespace {

constexpr char32_t Replacement = U'\uFFFD';

// The character of one whole sequence of `length` bytes, or nothing when it
// is not one UTF-8 allows.
std::optional<char32_t> decodeSequence(std::string_view bytes, size_t length) {
  if (bytes.size() < length) return std::nullopt;
  // Both tables are indexed by the sequence length; entry 0 is only a filler. LeadBits keeps the
  // payload bits of the lead byte, Shortest is the lowest code point that needs that many bytes.
  constexpr unsigned char LeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  constexpr char32_t Shortest[] = {0, 0, 0x80, 0x800, 0x10000};
  char32_t value = static_cast<unsigned char>(bytes[0]) & LeadBits[length];
  for (size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(bytes[k]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    value = (value << 6) | (next & 0x3F);
  }
  // The bytes E0 80 80 have the right shape but give 0, below 0x800, so they are refused as
  // overlong.
  if (value < Shortest[length] || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) return std::nullopt;
  return value;
}

}  // namespace

size_t utf8SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

Utf8Character firstUtf8Character(std::string_view text) {
  const size_t length = utf8SequenceLength(static_cast<unsigned char>(text[0]));
  const std::optional<char32_t> c = length == 0 ? std::nullopt : decodeSequence(text, length);
  // A malformed start takes one byte, so loops always advance and a valid character right after it
  // is still found.
  return {c, c ? length : 1, isControlCharacter(c.value_or(static_cast<unsigned char>(text[0])))};
}

std::u32string decodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const Utf8Character c = firstUtf8Character(text);
    out.push_back(c.codePoint.value_or(Replacement));
    text.remove_prefix(c.length);
  }
  return out;
}

// The lead byte carries the top bits and each later byte six more: U+00E9 gives C3 A9.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string encodeUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) appendUtf8(out, c);
  return out;
}

bool isControlCharacter(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

bool holdsControlCharacter(std::string_view text) {
  while (!text.empty()) {
    const Utf8Character c = firstUtf8Character(text);
    if (c.isControl) return true;
    text.remove_prefix(c.length);
  }
  return false;
}

std::vector<std::string> wrappedAtSpaces(std::string_view text, size_t width) {
  const std::u32string characters = decodeUtf8(text);
  std::u32string_view rest = characters;
  std::vector<std::string> lines;
  while (rest.size() > width) {
    // The line ends before the last space that leaves it within the width;
    // a line with no such space is cut at the width.
    size_t end = width == 0 ? std::u32string_view::npos : rest.find_last_of(U' ', width);
    // Steps back over the whole run of spaces: "ab  cd" at 3 gives "ab", then "cd". If only spaces
    // precede, the result is npos and the line is cut at the width.
    if (end != std::u32string_view::npos) end = rest.find_last_not_of(U' ', end);
    // At least one character is taken, or a width of 0 would loop forever.
    end = end == std::u32string_view::npos ? std::max<size_t>(width, 1) : end + 1;
    lines.push_back(encodeUtf8(rest.substr(0, end)));
    // When only spaces remain, npos is clamped to the size and rest becomes empty, adding no blank
    // line.
    rest.remove_prefix(std::min(rest.size(), rest.find_first_not_of(U' ', end)));
  }
  if (!rest.empty() || lines.empty()) lines.push_back(encodeUtf8(rest));
  return lines;
}

}  // namespace quorvel
