#include "documents/html_text.h"

#include "core/utf8.h"

namespace quorvel {

void appendHtmlText(std::string& out, std::string_view utf8) {
  // Decoded and encoded again: well-formed UTF-8 comes out byte for byte,
  // and the one decoder decides what is malformed.
  for (const char32_t c : decodeUtf8(utf8)) {
    switch (c) {
      case U'&': out += "&amp;"; break;
      case U'<': out += "&lt;"; break;
      case U'>': out += "&gt;"; break;
      case U'"': out += "&quot;"; break;
      case U'\'': out += "&#39;"; break;
      case U'\t':
      case U'\n':
        out += static_cast<char>(c);
        break;
      default:
        // C0 and C1 controls and DEL are parse errors in a page.
        appendUtf8(out, c < 0x20 || (c >= 0x7F && c <= 0x9F) ? U'\uFFFD' : c);
    }
  }
}

}  // namespace quorvel
