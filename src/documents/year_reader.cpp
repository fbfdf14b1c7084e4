/*
 * Condenses a table's rows into one set of chart figures per year. The constructor turns the
 * plan's column names into positions once, and row then reads cells by position, gathering them in
 * year_ until a row of another year arrives. Rows must come in order, and finish must follow the
 * last one, or the final year is lost.
 */
#include "documents/year_reader.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <string>
#include <utility>

namespace quorvel {

namespace {

// With duplicate names the first match wins.
std::size_t columnOf(std::span<const std::string_view> columns, std::string_view name) {
  const auto found = std::find(columns.begin(), columns.end(), name);
  if (found == columns.end()) throw std::logic_error("the chart names a column the table does not have");
  return static_cast<std::size_t>(found - columns.begin());
}

// Keeps the order of the series, so entry i of a year's figures belongs to series i of the plan.
std::vector<std::size_t> columnsOf(std::span<const std::string_view> columns, std::span<const ChartSeries> series) {
  std::vector<std::size_t> places;
  for (const ChartSeries& one : series) places.push_back(columnOf(columns, one.column));
  return places;
}

// A figure's digits as a number to add up; an empty cell adds nothing.
double addend(std::string_view digits) { return plainDecimalValue(digits).value_or(0); }

}  // namespace

YearReader::YearReader(std::span<const std::string_view> columns, const ChartPlan& plan)
    : yearColumn_(columnOf(columns, plan.yearColumn)),
      rowsPerYear_(plan.rowsPerYear),
      lineColumns_(columnsOf(columns, plan.lines)),
      barColumns_(columnsOf(columns, plan.bars)) {}

// Cells are not bounds-checked, so a row needs as many as the table has columns. With 12 rows a
// year, month 12 gives 23 / 12 = 1 and month 13 gives 24 / 12 = 2.
long YearReader::yearOf(std::span<const PageCell> cells) const {
  const std::string_view digits = cells[yearColumn_].text;
  long count = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
  // The whole cell must be read: "12.5" stops at the point and gives 0.
  if (error != std::errc() || end != digits.data() + digits.size()) return 0;
  // Rounded up: months 1 to 12 are year 1.
  return count > 0 ? (count + rowsPerYear_ - 1) / rowsPerYear_ : count / rowsPerYear_;
}

std::optional<YearFigures> YearReader::row(std::span<const PageCell> cells) {
  const long year = yearOf(cells);
  std::optional<YearFigures> ended;
  // Moving from an optional would leave it engaged; the exchange empties it, so the next line
  // starts afresh.
  if (year_ && year_->year != year) ended = std::exchange(year_, std::nullopt);
  if (!year_) year_ = YearFigures{year, std::vector<std::string>(lineColumns_.size()), std::vector<double>(barColumns_.size())};
  // Overwritten by each row, so the year's last one stands.
  for (std::size_t i = 0; i < lineColumns_.size(); ++i) year_->lines[i] = std::string(cells[lineColumns_[i]].text);
  for (std::size_t i = 0; i < barColumns_.size(); ++i) year_->bars[i] += addend(cells[barColumns_[i]].text);
  return ended;
}

std::optional<YearFigures> YearReader::finish() { return std::exchange(year_, std::nullopt); }

}  // namespace quorvel
