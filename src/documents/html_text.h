#pragma once
// Text of the user's and of the program's put into an HTML page, so that
// it always reads as text: never a tag, an entity or a break in the page.

#include <string>
#include <string_view>

namespace quorvel {

// Appends `utf8` escaped for an element's content or a quoted attribute's
// value: & < > " and ' as character references; a control character other
// than tab and line end, and a byte that begins no well-formed UTF-8
// sequence, as U+FFFD, so the page stays valid UTF-8 with no character a
// browser must refuse.
//   <script>x</script> -> &lt;script&gt;x&lt;/script&gt;   a\x01b -> a\uFFFDb   café -> café
void appendHtmlText(std::string& out, std::string_view utf8);

}  // namespace quorvel
