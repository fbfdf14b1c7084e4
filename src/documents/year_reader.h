#pragma once
// A table's rows read as years for its chart: a row's year from the plan's
// column, each line's figure at the year's last row, each bar's sum over the
// year's rows.
//
//   plan {"month", 12, lines {"balance"}, bars {"interest", "principal"}}
//   months 1..12, then month 13  -> year 1: balance of month 12, the sums of months 1..12

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "documents/chart.h"
#include "documents/html_page.h"

namespace quorvel {

class YearReader {
 public:
  // The plan's columns must be among `columns`.
  YearReader(std::span<const std::string_view> columns, const ChartPlan& plan);

  // A row's year: 0 when its year column holds no whole number.
  long yearOf(std::span<const PageCell> cells) const;
  // One row, in order; gives the year before it once this row begins another.
  std::optional<YearFigures> row(std::span<const PageCell> cells);
  // The year under way, once the rows have ended.
  std::optional<YearFigures> finish();

 private:
  std::size_t yearColumn_;
  int rowsPerYear_;
  std::vector<std::size_t> lineColumns_;
  std::vector<std::size_t> barColumns_;
  std::optional<YearFigures> year_;  // the year under way
};

}  // namespace quorvel
