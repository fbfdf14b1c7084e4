/*
 * Turns cases into HTML either as a section each or, when sideBySide() holds, as lines of one
 * table that start() opens and finish() closes. For sections the case must go through reading_
 * first: beginCase() writes the summary and chart from its totals and years, ahead of any row, and
 * yearly() takes its row and year counts to choose between all rows and one a year. For lines
 * there is no first reading; the balances given between beginCase() and endCase() are gathered and
 * drawn as the line ends.
 */
#include "cli/html_table.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

#include "documents/html_page.h"

namespace quorvel {

namespace {

// Years of rows at which a table of many rows a year shows one a year.
constexpr long LongestByRow = 5;

std::vector<PageCell> pageCells(std::span<const Cell> cells) {
  std::vector<PageCell> page;
  page.reserve(cells.size());
  for (const Cell& cell : cells) page.push_back({cell.text, cell.kind == Cell::Kind::Number});
  return page;
}

std::vector<PageFigure> pageFigures(std::span<const NamedCell> named) {
  std::vector<PageFigure> figures;
  figures.reserve(named.size());
  for (const NamedCell& figure : named) {
    if (figure.cell.kind == Cell::Kind::Records) continue;  // a table of its own, not one figure
    figures.push_back({figure.name, {figure.cell.text, figure.cell.kind == Cell::Kind::Number}});
  }
  return figures;
}

// The view points at the label's text, so it is good only while that text lasts.
std::optional<std::string_view> labelText(const std::optional<Cell>& caseLabel) {
  return caseLabel ? std::optional<std::string_view>(caseLabel->text) : std::nullopt;
}

// "year-by-year savings ..." -> "Year-by-year savings ...".
std::string headingOf(std::string_view summary) {
  std::string heading(summary);
  if (!heading.empty() && heading[0] >= 'a' && heading[0] <= 'z') heading[0] = static_cast<char>(heading[0] - 'a' + 'A');
  return heading;
}

}  // namespace

// ---- The first reading ------------------------------------------------------

void HtmlTable::Reading::beginCase(const std::optional<Cell>&, std::span<const NamedCell> entries) {
  // One start is kept for each chart line, in the same order; a line with no start named, or none
  // found among the entries, gets an empty text so that the others keep their places.
  starts.clear();
  for (const ChartSeries& line : shape_.chart.lines) {
    const auto entry = std::find_if(entries.begin(), entries.end(), [&](const NamedCell& e) { return e.name == line.start; });
    starts.push_back(!line.start.empty() && entry != entries.end() ? entry->cell.text : "");
  }
  totals.clear();
  years = YearSamples();
  rows = 0;
  yearsBegun = 0;
  if (!shape_.chart.yearColumn.empty()) reader_.emplace(shape_.columns, shape_.chart);
}

void HtmlTable::Reading::row(std::span<const Cell> cells) {
  ++rows;
  if (!reader_) return;
  std::optional<YearFigures> ended = reader_->row(pageCells(cells));
  // The first row begins a year, and so does each row that ends the one before: of 24 monthly
  // rows, row 1 makes it 1 and row 13 makes it 2.
  if (rows == 1 || ended) ++yearsBegun;
  if (ended) years.add(std::move(*ended));
}

void HtmlTable::Reading::endCase(std::span<const NamedCell> named, std::span<const Cell>) {
  totals.assign(named.begin(), named.end());
  endYears();
}

// No later row ends the last year, so it is taken from the reader here; without this the chart
// would lack it.
void HtmlTable::Reading::endYears() {
  if (!reader_) return;
  if (std::optional<YearFigures> year = reader_->finish()) years.add(std::move(*year));
}

// ---- The page ---------------------------------------------------------------

HtmlTable::HtmlTable(OutputBuffer& out, const TableShape& shape, std::string_view title, bool allRows,
                     bool manyCases)
    : out_(out), shape_(shape), title_(headingOf(title)), allRows_(allRows), manyCases_(manyCases), reading_(shape_) {}

// True only with more rows than years and over five years: 72 rows in 6 years are thinned, 60 in 5
// are not, nor are 10 rows in 10 years.
bool HtmlTable::yearly() const {
  return !allRows_ && years_.has_value() && reading_.rows > reading_.yearsBegun && reading_.yearsBegun > LongestByRow;
}

void HtmlTable::start() {
  beginHtmlPage(out_.text(), title_);
  if (!sideBySide()) return;
  std::vector<std::string_view> headings = {"Offer"};
  for (const TextColumn& column : shape_.sideBySide) headings.push_back(column.heading);
  headings.push_back("Balance by year");
  beginHtmlTable(out_.text(), headings);
}

void HtmlTable::yearBalance(const Cell& year, const Cell& balance) {
  // Stays 0 if the year's text does not begin with a number.
  long number = 0;
  std::from_chars(year.text.data(), year.text.data() + year.text.size(), number);
  balances_.add({number, {balance.text}, {}});
}

void HtmlTable::beginCase(const std::optional<Cell>& caseLabel, std::span<const NamedCell> entries) {
  label_ = caseLabel;
  if (sideBySide()) {
    balances_ = YearSamples();
    return;
  }
  std::string& text = out_.text();
  beginHtmlCase(text, labelText(caseLabel));
  inCase_ = true;
  // A fault in the first reading skips its endCase(), so the year then under way is added here,
  // before the chart is drawn.
  reading_.endYears();
  appendFigures(text, "Entries", pageFigures(entries));
  if (!reading_.totals.empty()) appendFigures(text, "Summary", pageFigures(reading_.totals));
  years_.reset();
  if (!shape_.chart.yearColumn.empty()) {
    appendChart(text, shape_.chart, reading_.years, reading_.starts);
    // Must come before yearly() is asked below, which is false while years_ is empty.
    years_.emplace(shape_.columns, shape_.chart);
  }
  pending_.clear();
  if (!shape_.rows) return;
  if (reading_.rows == 0) {
    text += "<p>There are no rows.</p>\n";
    return;
  }
  beginHtmlTable(text, shape_.columns,
                 yearly() ? "One row a year, the last of each year's; --all-rows shows every row." : "");
  inTable_ = true;
}

void HtmlTable::writeRow(std::span<const Cell> cells) {
  appendHtmlRow(out_.text(), pageCells(cells));
  out_.rowDone();
}

void HtmlTable::row(std::span<const Cell> cells) {
  if (!yearly()) return writeRow(cells);
  // A row ends its year when the next row begins another.
  if (!pending_.empty() && years_->yearOf(pageCells(pending_)) != years_->yearOf(pageCells(cells))) {
    writeRow(pending_);
  }
  // Held back until its successor is known: with monthly rows, row 12 is written when row 13
  // arrives, and the last row by endRows().
  pending_.assign(cells.begin(), cells.end());
}

void HtmlTable::endCase(std::span<const NamedCell>, std::span<const Cell> totalRow) {
  std::string& text = out_.text();
  if (sideBySide()) {
    text += "<tr>";
    appendHtmlCells(text, std::array<PageCell, 1>{{{label_ ? std::string_view(label_->text) : ""}}});
    appendHtmlCells(text, pageCells(totalRow));
    text += "<td>";
    appendSmallChart(text, "Balance by year", balances_);
    text += "</td></tr>\n";
    return;
  }
  endSection();
}

// Harmless to call twice, as failCase() does through endSection(): the first call leaves no
// pending row and no open table.
void HtmlTable::endRows() {
  if (!pending_.empty()) writeRow(pending_);
  pending_.clear();
  if (inTable_) endHtmlTable(out_.text());
  inTable_ = false;
}

void HtmlTable::endSection() {
  endRows();
  endHtmlCase(out_.text());
  inCase_ = false;
}

bool HtmlTable::failCase(const std::optional<Cell>& caseLabel, std::string_view message) {
  std::string& text = out_.text();
  const std::optional<std::string_view> label = labelText(caseLabel);
  if (sideBySide()) {
    // The message spans every column but the offer's name: with 3 columns in the shape, those and
    // the chart's make 4.
    appendHtmlErrorRow(text, label.value_or(""), message, shape_.sideBySide.size() + 1);
    return true;
  }
  if (!inCase_) {
    // Refused before it began: the section names the case and says why.
    beginHtmlCase(text, label);
    inCase_ = true;
  }
  // The table is closed first so that the message follows the rows instead of landing among them.
  endRows();
  appendHtmlError(text, message);
  endSection();
  if (!manyCases_) finish(true);
  return true;
}

void HtmlTable::finish(bool) {
  if (sideBySide()) endHtmlTable(out_.text());
  endHtmlPage(out_.text());
}

}  // namespace quorvel
