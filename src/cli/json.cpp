#include "cli/json.h"

#include "core/utf8.h"

namespace quorvel {

void appendJsonString(std::string& out, std::string_view utf8) {
  constexpr char Hex[] = "0123456789ABCDEF";
  out += '"';
  // Decoded and encoded again: well-formed UTF-8 comes out byte for byte,
  // and the one decoder decides what is malformed.
  for (char32_t c : decodeUtf8(utf8)) {
    switch (c) {
      case U'"': out += "\\\""; break;
      case U'\\': out += "\\\\"; break;
      case U'\n': out += "\\n"; break;
      case U'\r': out += "\\r"; break;
      case U'\t': out += "\\t"; break;
      case U'\b': out += "\\b"; break;
      case U'\f': out += "\\f"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += "\\u00";
          out += Hex[c >> 4];
          out += Hex[c & 0xF];
        } else {
          appendUtf8(out, c);
        }
    }
  }
  out += '"';
}

}  // namespace quorvel
