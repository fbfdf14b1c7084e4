/*
 * Writes an HTML report piece by piece, appending markup to the caller's string. No state is kept
 * between calls, so nothing checks the order: the caller must pair each begin with its end and
 * keep rows between beginHtmlTable and endHtmlTable. Tags and styles go in as literals, while text
 * from the caller passes through appendHtmlText, in most places by way of the shared appendCell.
 */
#include "documents/html_page.h"

#include "documents/html_text.h"

namespace quorvel {

namespace {

// The page's only styles. Printed, the table's header repeats on each page
// and a chart is never cut in two.
constexpr std::string_view PageStyle = R"(
body { font: 15px/1.4 system-ui, sans-serif; color: #1b1b1b; margin: 2em auto; max-width: 72em; padding: 0 1em; }
h1 { font-size: 1.5em; margin: 0 0 .5em; }
h2 { font-size: 1.25em; margin: 1.5em 0 .5em; border-bottom: 1px solid #ccc; }
h3 { font-size: 1.05em; margin: 1em 0 .3em; }
section { margin-bottom: 2em; }
div.figures { display: inline-block; vertical-align: top; margin-right: 3em; }
table { border-collapse: collapse; margin: .3em 0 1em; }
th, td { padding: .15em .6em; border-bottom: 1px solid #e3e3e3; }
th { text-align: left; background: #f2f4f7; }
td.n, th.n { text-align: right; font-variant-numeric: tabular-nums; }
caption { caption-side: bottom; text-align: left; color: #555; font-size: .9em; padding-top: .3em; }
thead { display: table-header-group; }
tr { break-inside: avoid; }
figure.chart { margin: 1em 0; break-inside: avoid; page-break-inside: avoid; }
figure.chart svg { width: 100%; max-width: 720px; height: auto; }
figcaption { color: #555; font-size: .9em; }
svg text { font: 11px system-ui, sans-serif; fill: #333; }
svg .axis-name { fill: #666; }
.error { color: #a30000; font-weight: bold; }
svg .grid { stroke: #e3e3e3; stroke-width: 1; }
svg .line { stroke-width: 2; }
svg .line-0 { stroke: #1f4e79; fill: #1f4e79; }
svg .line-1 { stroke: #2e8b57; fill: #2e8b57; }
svg polyline.line { fill: none; }
svg .value-label { font-weight: bold; stroke: none; }
svg .bar-0 { fill: #c8553d; }
svg .bar-1 { fill: #4a7fb5; }
svg .bar-2 { fill: #8fb3d9; }
svg.small-chart .line { stroke-width: 1.5; }
@page { size: auto; margin: 15mm; }
@media print {
  body { margin: 0; max-width: none; font-size: 10pt; }
  h2 { break-after: avoid; }
}
)";

// The tag is written as it stands, unescaped, so it must be a plain element name such as td or th.
// The class n is what the stylesheet's td.n and th.n rules set to the right.
void appendCell(std::string& out, std::string_view tag, const PageCell& cell) {
  out += '<';
  out += tag;
  if (cell.number) out += " class=\"n\"";
  out += '>';
  appendHtmlText(out, cell.text);
  out += "</";
  out += tag;
  out += '>';
}

}  // namespace

// Works on bytes and changes only underscores and a leading ASCII letter, so UTF-8 sequences,
// digits and an empty name come through intact. For "month", 'm' is 109, and 109 - 97 + 65 = 77 is
// 'M'.
std::string columnHeading(std::string_view name) {
  std::string heading;
  for (const char c : name) heading += c == '_' ? ' ' : c;
  if (!heading.empty() && heading[0] >= 'a' && heading[0] <= 'z') heading[0] = static_cast<char>(heading[0] - 'a' + 'A');
  return heading;
}

// The charset stands before the title so that a browser knows the encoding before it meets the
// caller's text. The policy has to allow inline styles, or the browser would ignore the style
// element below.
void beginHtmlPage(std::string& out, std::string_view title) {
  out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
  appendHtmlText(out, title);
  out += "</title>\n<style>";
  // Not escaped: a browser does not decode character references inside a style element.
  out += PageStyle;
  out += "</style>\n</head>\n<body>\n<h1>";
  appendHtmlText(out, title);
  out += "</h1>\n";
}

void endHtmlPage(std::string& out) { out += "</body>\n</html>\n"; }

void beginHtmlCase(std::string& out, const std::optional<std::string_view>& label) {
  out += "<section class=\"case\">\n";
  // A label that is present but empty still writes an empty h2; only an absent one leaves the
  // heading out.
  if (label) {
    out += "<h2>";
    appendHtmlText(out, *label);
    out += "</h2>\n";
  }
}

void endHtmlCase(std::string& out) { out += "</section>\n"; }

void appendHtmlError(std::string& out, std::string_view message) {
  out += "<p class=\"error\">";
  appendHtmlText(out, message);
  out += "</p>\n";
}

// The message spans `columns` cells and the label takes one more, so a table eight columns wide
// needs 7 here.
void appendHtmlErrorRow(std::string& out, std::string_view label, std::string_view message, std::size_t columns) {
  out += "<tr>";
  appendCell(out, "td", {label});
  out += "<td class=\"error\" colspan=\"" + std::to_string(columns) + "\">";
  appendHtmlText(out, message);
  out += "</td></tr>\n";
}

void appendFigures(std::string& out, std::string_view heading, std::span<const PageFigure> figures) {
  out += "<div class=\"figures\"><h3>";
  appendHtmlText(out, heading);
  out += "</h3>\n<table><tbody>\n";
  for (const PageFigure& figure : figures) {
    // Only the row is dropped: if no figure has text, the heading and an empty table still appear.
    if (figure.value.text.empty()) continue;
    out += "<tr>";
    // PageCell only views its text. The string columnHeading returns lives until this call ends,
    // which is long enough here, but a cell kept in a variable would be left dangling.
    appendCell(out, "th", {columnHeading(figure.name)});
    appendCell(out, "td", figure.value);
    out += "</tr>\n";
  }
  out += "</tbody></table></div>\n";
}

void beginHtmlTable(std::string& out, std::span<const std::string_view> columns, std::string_view caption) {
  out += "<table class=\"rows\">";
  // HTML requires the caption to be the table's first child, so it comes before the thead.
  if (!caption.empty()) {
    out += "<caption>";
    appendHtmlText(out, caption);
    out += "</caption>";
  }
  out += "\n<thead><tr>";
  // Marked as numbers so that headings stand to the right, over the figures below them.
  for (const std::string_view column : columns) appendCell(out, "th", {columnHeading(column), true});
  out += "</tr></thead>\n<tbody>\n";
}

void appendHtmlRow(std::string& out, std::span<const PageCell> cells) {
  out += "<tr>";
  appendHtmlCells(out, cells);
  out += "</tr>\n";
}

// The number of cells is not compared with the header's columns, and the caller must already have
// opened the tr.
void appendHtmlCells(std::string& out, std::span<const PageCell> cells) {
  for (const PageCell& cell : cells) appendCell(out, "td", cell);
}

void endHtmlTable(std::string& out) { out += "</tbody></table>\n"; }

}  // namespace quorvel
