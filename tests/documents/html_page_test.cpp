/*
 * Checks the text of HTML pages as it is built by appending to one string. A page is opened,
 * filled with tables or figures and closed, in that order, and text is escaped on its way in. The
 * expected markup is compared exactly or searched for fragments.
 */
#include "documents/html_page.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "documents/html_text.h"

namespace quorvel {
namespace {

TEST(HtmlText, MarkupAndControlsNeverReachThePage) {
  struct Case {
    std::string_view text, page;
  };
  // The split literals are needed: a hex escape takes every hex digit after it, so "\x01b" would
  // be one character. Control characters and malformed bytes become U+FFFD, while tab and newline
  // pass through.
  constexpr std::array<Case, 6> cases = {{
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"a & b \"c\" 'd'", "a &amp; b &quot;c&quot; &#39;d&#39;"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"a\x01" "b\x7F", "a\xEF\xBF\xBD" "b\xEF\xBF\xBD"},
      {"bad \xFF byte", "bad \xEF\xBF\xBD byte"},
      {"tab\tline\n", "tab\tline\n"},
  }};
  for (const Case& c : cases) {
    std::string out;
    appendHtmlText(out, c.text);
    EXPECT_EQ(out, c.page) << c.text;
  }
}

TEST(HtmlPage, ColumnsAreHeadedInWordsAndFiguresAlignedAsNumbers) {
  EXPECT_EQ(columnHeading("interest_to_date"), "Interest to date");
  EXPECT_EQ(columnHeading("year"), "Year");
  std::string out;
  constexpr std::array<std::string_view, 2> columns = {"year", "note"};
  beginHtmlTable(out, columns, "One a <year>");
  // The flag marks a figure and decides the class of that cell alone. Both headings have the class
  // "n", even above a text cell.
  const std::array<PageCell, 2> cells = {{{"1", true}, {"<i>", false}}};
  appendHtmlRow(out, cells);
  endHtmlTable(out);
  EXPECT_EQ(out,
            "<table class=\"rows\"><caption>One a &lt;year&gt;</caption>\n"
            "<thead><tr><th class=\"n\">Year</th><th class=\"n\">Note</th></tr></thead>\n<tbody>\n"
            "<tr><td class=\"n\">1</td><td>&lt;i&gt;</td></tr>\n</tbody></table>\n");
}

TEST(HtmlPage, APageFetchesNothingAndItsFiguresLeaveOutTheEmpty) {
  std::string out;
  beginHtmlPage(out, "Loans & <offers>");
  // The term has no text, so its whole row, heading included, must be missing.
  const std::array<PageFigure, 2> figures = {{{"term", {"", true}}, {"total_paid", {"1.50", true}}}};
  appendFigures(out, "Summary", figures);
  endHtmlPage(out);
  EXPECT_TRUE(out.starts_with("<!DOCTYPE html>\n")) << out;
  // The policy blocks every load and allows inline styles only.
  EXPECT_NE(out.find("content=\"default-src 'none'; style-src 'unsafe-inline'\""), std::string::npos);
  EXPECT_NE(out.find("<title>Loans &amp; &lt;offers&gt;</title>"), std::string::npos);
  EXPECT_EQ(out.find("Term"), std::string::npos);
  EXPECT_NE(out.find("<tr><th>Total paid</th><td class=\"n\">1.50</td></tr>"), std::string::npos);
  EXPECT_EQ(out.find("<script"), std::string::npos);
  EXPECT_EQ(out.find("src="), std::string::npos);
  EXPECT_EQ(out.find("http:"), std::string::npos);
  // This rule lets browsers repeat the column headings on each printed page.
  EXPECT_NE(out.find("thead { display: table-header-group; }"), std::string::npos);
  EXPECT_TRUE(out.ends_with("</body>\n</html>\n"));
}

}  // namespace
}  // namespace quorvel
