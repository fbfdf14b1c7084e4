#include "cli/json.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace quorvel {
namespace {

using namespace std::string_view_literals;

TEST(JsonStrings, EscapeWhatJsonRequiresAndPassUtf8Through) {
  struct Case {
    std::string_view text;
    std::string_view literal;
  };
  const Case cases[] = {
      {"", R"("")"},
      {"Monthly Payment", R"("Monthly Payment")"},
      {R"(say "hi")", R"("say \"hi\"")"},
      {R"(C:\rates)", R"("C:\\rates")"},
      {"a\nb\rc\td\be\ff", R"("a\nb\rc\td\be\ff")"},
      {"\x01\x1F\x7F", R"("\u0001\u001F\u007F")"},
      // C1 as well, which a terminal shown the document may act on.
      {"\xC2\x80\xC2\x9B\xC2\x9F\xC2\xA0", "\"\\u0080\\u009B\\u009F\xC2\xA0\""},
      {"a\0b"sv, R"("a\u0000b")"},
      {" /'<>", R"(" /'<>")"},
      // Well-formed UTF-8 of 2, 3 and 4 bytes, as it stands.
      {"café € 😀", R"("café € 😀")"},
      {"\xEF\xBF\xBD", "\"\xEF\xBF\xBD\""},
      // Each byte that begins no well-formed sequence is U+FFFD.
      {"\xFF", "\"\xEF\xBF\xBD\""},
      {"a\xC3", "\"a\xEF\xBF\xBD\""},
      {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
  };
  for (const Case& c : cases) {
    std::string out;
    appendJsonString(out, c.text);
    EXPECT_EQ(out, c.literal) << testing::PrintToString(std::string(c.text));
  }

  std::string document = R"({"label":)";
  appendJsonString(document, "Rate");
  EXPECT_EQ(document, R"({"label":"Rate")");
}

}  // namespace
}  // namespace quorvel
