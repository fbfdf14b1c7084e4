// The report's text and chart on any bytes: escaped text never holds a
// character that could end an element or an attribute, and is well-formed
// UTF-8 that reads back as the text's own characters where they are allowed;
// a chart drawn from figures of any bytes (its lines' texts, its bars'
// values, its years) comes out whole, every text escaped, whatever the run's
// length.
//
// Input: the text itself; its pieces between bytes 0x00 are also the years'
// figures, each year's bar the piece's length, some negative.

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/utf8.h"
#include "documents/chart.h"
#include "documents/html_text.h"

namespace quorvel {
namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

void checkEscaped(std::string_view page, std::string_view text) {
  check(page.find_first_of("<>\"'") == std::string_view::npos);
  check(encodeUtf8(decodeUtf8(page)) == page);
  for (size_t at = page.find('&'); at != std::string_view::npos; at = page.find('&', at + 1)) {
    const std::string_view rest = page.substr(at);
    check(rest.starts_with("&amp;") || rest.starts_with("&lt;") || rest.starts_with("&gt;") ||
          rest.starts_with("&quot;") || rest.starts_with("&#39;"));
  }
  // Text without markup, controls or malformed bytes passes as it is.
  bool plain = encodeUtf8(decodeUtf8(text)) == text && text.find_first_of("<>\"'&") == std::string_view::npos;
  for (const char32_t c : decodeUtf8(text)) plain = plain && !(c < 0x20 && c != '\t' && c != '\n') && !(c >= 0x7F && c <= 0x9F);
  if (plain) check(page == text);
}

void checkChart(std::string_view text) {
  YearSamples samples;
  long year = 1;
  for (size_t begin = 0; begin <= text.size();) {
    const size_t end = std::min(text.find('\0', begin), text.size());
    const std::string piece(text.substr(begin, end - begin));
    const double bar = (piece.size() % 2 == 0 ? 1.0 : -1.0) * static_cast<double>(piece.size()) * 1000;
    samples.add({year++, {piece, piece}, {bar, 1.5}});
    begin = end + 1;
  }
  static constexpr std::array<ChartSeries, 2> Lines = {{{"a", "Balance"}, {"b", "Income"}}};
  static constexpr std::array<ChartSeries, 2> Bars = {{{"c", "Interest"}, {"d", "Principal"}}};
  std::string svg;
  appendChart(svg, {"year", 1, Lines, Bars}, samples);
  check(svg.starts_with("<figure class=\"chart\"><svg ") && svg.ends_with("</figure>\n"));
  check(svg.find("<script") == std::string::npos);
  std::string small;
  appendSmallChart(small, text, samples);
  check(small.starts_with("<svg ") && small.ends_with("</svg>"));
}

}  // namespace
}  // namespace quorvel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string page;
  quorvel::appendHtmlText(page, text);
  quorvel::checkEscaped(page, text);
  quorvel::checkChart(text);
  return 0;
}
