#pragma once
// The pieces of one self-contained HTML5 report: the page with its styles
// (for the screen and for print on A4 or Letter), a section per case, lists
// of named figures and tables of rows, each written as it comes. Every text
// is escaped; numbers are the digits they are given, to the right.
//
//   beginHtmlPage(out, "Savings projection"); beginHtmlCase(out, {}); ...
//   appendHtmlRow(out, {{"1", true}, {"1200.00", true}}) -> <tr><td class="n">1</td>...

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quorvel {

// A figure as the table writes it: a number's digits or words.
struct PageCell {
  std::string_view text;
  bool number = false;
};

struct PageFigure {
  std::string_view name;  // a column's name: "total_interest"
  PageCell value;
};

// "total_interest" -> "Total interest".
std::string columnHeading(std::string_view name);

// The document up to its first heading, `title`; no script, and a policy
// that lets the page fetch nothing at all.
void beginHtmlPage(std::string& out, std::string_view title);
void endHtmlPage(std::string& out);

// A case's section; with many cases, its label as a heading.
void beginHtmlCase(std::string& out, const std::optional<std::string_view>& label);
void endHtmlCase(std::string& out);

// Why a case ended early, where its figures would have gone: a paragraph,
// or a table's line of `columns` cells after the case's label.
void appendHtmlError(std::string& out, std::string_view message);
void appendHtmlErrorRow(std::string& out, std::string_view label, std::string_view message, std::size_t columns);

// Named figures under a heading, as a two-column table; a figure without
// text is left out.
void appendFigures(std::string& out, std::string_view heading, std::span<const PageFigure> figures);

// A table's header row from the names of its columns, and its caption when
// there is one; then its rows; then its end.
void beginHtmlTable(std::string& out, std::span<const std::string_view> columns, std::string_view caption = {});
void appendHtmlRow(std::string& out, std::span<const PageCell> cells);
// The cells of a row alone, for a row that holds more than figures.
void appendHtmlCells(std::string& out, std::span<const PageCell> cells);
void endHtmlTable(std::string& out);

}  // namespace quorvel
