#pragma once
// The report's chart, as inline SVG written here: lines of figures by year
// (a balance, a value, an income) above stacked bars of each year's sums
// (interest and principal), with round dollar ticks, years along the bottom
// and a legend. Every coordinate is a fixed decimal of one place, so the same
// rows always give the same bytes.
//
//   roundTicks(0, 98765.43, 5).values()  -> 0, 20000, 40000, 60000, 80000, 100000
//   dollarLabel(100000, 0) -> "$100,000"   dollarLabel(-25, 2) -> "-$2,500"   dollarLabel(25, 305) -> "$2.5e306"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// One year's figures: each line's figure at the year's end, as the table
// shows it, and each bar's sum over the year.
struct YearFigures {
  long year = 0;
  std::vector<std::string> lines;  // the digits of the table ("98765.43"); empty for none
  std::vector<double> bars;
};

// At most `limit` years of a run of any length, taken evenly: every year
// while they fit, then every second, fourth, ... year from the first, and
// always the last, so that both ends of the chart are the table's.
class YearSamples {
 public:
  static constexpr std::size_t DefaultLimit = 100;
  explicit YearSamples(std::size_t limit = DefaultLimit) : limit_(limit) {}

  // Years come in order, each once.
  void add(YearFigures figures);
  // The years kept, the last year included.
  std::vector<YearFigures> points() const;
  // How many years were added, and one in how many is kept.
  long yearCount() const { return yearCount_; }
  long stride() const { return stride_; }

 private:
  std::size_t limit_;
  std::vector<YearFigures> kept_;     // every stride_-th year from the first
  std::optional<YearFigures> last_;  // the latest year, when it is not kept
  long yearCount_ = 0;
  long stride_ = 1;
};

// A table's plain decimal ("-1234.50") as a number to draw, the same on
// every machine; nothing for any other text, and for one beyond a double.
//   "98765.43" -> 98765.43   "-0.01" -> -0.01   "" -> none   "1e5" -> none
std::optional<double> plainDecimalValue(std::string_view digits);

// A figure's digits short enough to label a point: as they are up to 16
// characters, else four decimals and a power of ten, rounded half up.
//   "98765.43" -> "98765.43"   "123456789012345678.00" -> "1.2346e17"
std::string figureLabel(std::string_view digits);

// The ticks k × multiple × 10^exponent for k from `first` to `last`.
struct TickRun {
  long first = 0;
  long last = 0;
  long multiple = 1;  // 1, 2 or 5
  int exponent = 0;   // never below 0
  double step() const;
  std::vector<double> values() const;
};

// Ticks from a multiple of the step at or below `low` to one at or above
// `high`, the step 1, 2 or 5 times a power of ten, never below 1, and no
// more than `most` steps inside [low, high].
TickRun roundTicks(double low, double high, int most);

// `units` × 10^exponent dollars: whole dollars with thousands separators up
// to ten digits, beyond that one digit, the rest of `units` as decimals and
// the power of ten, which keeps a tick's label as short as the axis is wide.
std::string dollarLabel(long units, int exponent);

// A line or a bar of the chart: the table's column it is drawn from, its
// name in the legend, and for a line that starts from an entry (a loan's
// amount, the savings at the start) that entry's name.
struct ChartSeries {
  std::string_view column;
  std::string_view name;
  std::string_view start = {};
};

// What a table's chart draws: each row's year from a column (a month's
// divided by 12, rounded up), and its lines and bars, in the order of
// YearFigures'.
struct ChartPlan {
  std::string_view yearColumn;
  int rowsPerYear = 1;
  std::span<const ChartSeries> lines;
  std::span<const ChartSeries> bars;
};

// The chart of the years kept, as an <svg> element; `samples` says how they
// were kept (a note under the chart when some years are left out). A line
// whose `starts` figure is given begins there, the year before the first,
// with no point of its own. An empty run draws nothing.
void appendChart(std::string& out, const ChartPlan& plan, const YearSamples& samples,
                 std::span<const std::string> starts = {});

// A small chart of the first line alone, to stand in a table's cell.
void appendSmallChart(std::string& out, std::string_view title, const YearSamples& samples);

}  // namespace quorvel
