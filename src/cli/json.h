#pragma once
// JSON text for the command line's --format json.

#include <string>
#include <string_view>

namespace quorvel {

// Appends `utf8` as a JSON string literal, quotes included: `"` and `\`
// escaped, \n \r \t \b \f by their letters, the other control characters
// (below 0x20, and 0x7F) as \u00XX; other characters pass through as UTF-8.
// A byte that begins no well-formed UTF-8 sequence becomes U+FFFD, as
// everywhere else in the program, so the document stays valid UTF-8.
//   say "hi"\n -> "say \"hi\"\n"   a\x01b -> "a\u0001b"   café -> "café"
void appendJsonString(std::string& out, std::string_view utf8);

}  // namespace quorvel
