#include "documents/chart.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "documents/html_text.h"

namespace quorvel {

// ---- Sampling ---------------------------------------------------------------

void YearSamples::add(YearFigures figures) {
  const long index = yearCount_++;
  if (index % stride_ == 0 && kept_.size() == limit_) {
    // Full: keep every second year from the first, which is every year a
    // stride twice as long would have kept.
    std::vector<YearFigures> halved;
    halved.reserve(limit_);
    for (std::size_t i = 0; i < kept_.size(); i += 2) halved.push_back(std::move(kept_[i]));
    kept_ = std::move(halved);
    stride_ *= 2;
  }
  if (index % stride_ == 0) {
    kept_.push_back(std::move(figures));
    last_.reset();
  } else {
    last_ = std::move(figures);
  }
}

std::vector<YearFigures> YearSamples::points() const {
  std::vector<YearFigures> points = kept_;
  if (last_) {
    // The last year takes the place of the last one kept when there is no room.
    if (points.size() == limit_) points.pop_back();
    points.push_back(*last_);
  }
  return points;
}

// ---- Scales -----------------------------------------------------------------

double TickRun::step() const {
  double step = static_cast<double>(multiple);
  for (int i = 0; i < exponent; ++i) step *= 10;
  return step;
}

std::vector<double> TickRun::values() const {
  std::vector<double> ticks;
  for (long k = first; k <= last; ++k) ticks.push_back(static_cast<double>(k) * step());
  return ticks;
}

TickRun roundTicks(double low, double high, int most) {
  if (!(high - low < INFINITY) || most < 1) return {};
  const double wanted = (high - low) / most;
  // Powers of ten by multiplication, never a library's logarithm, so the
  // ticks are the same on every machine.
  double magnitude = 1;
  int exponent = 0;
  while (magnitude * 10 <= wanted) {
    magnitude *= 10;
    ++exponent;
  }
  // A span a hair beyond a round one (a balance ending a cent below 0) keeps
  // the round step rather than taking the next one up.
  constexpr double Slack = 1 - 1.0 / 1024;
  TickRun run{0, 0, 1, exponent};
  for (const long multiple : {1L, 2L, 5L, 10L}) {
    run.multiple = multiple;
    if (magnitude * static_cast<double>(multiple) >= wanted * Slack) break;
  }
  if (run.multiple == 10) run = {0, 0, 1, exponent + 1};
  const double step = run.step();
  run.first = static_cast<long>(std::floor(low / step));
  run.last = static_cast<long>(std::ceil(high / step));
  return run;
}

std::string dollarLabel(long units, int exponent) {
  const std::string digits = std::to_string(units < 0 ? -units : units);
  std::string label = units < 0 ? "-$" : "$";
  constexpr std::size_t MostWholeDigits = 10;
  if (units == 0) return label + "0";
  if (digits.size() + static_cast<std::size_t>(exponent) <= MostWholeDigits) {
    const std::string whole = digits + std::string(static_cast<std::size_t>(exponent), '0');
    for (std::size_t i = 0; i < whole.size(); ++i) {
      if (i > 0 && (whole.size() - i) % 3 == 0) label += ',';
      label += whole[i];
    }
    return label;
  }
  std::string decimals = digits.substr(1);
  while (decimals.size() > 1 && decimals.back() == '0') decimals.pop_back();
  if (decimals.empty()) decimals = "0";
  return label + digits[0] + "." + decimals + "e" + std::to_string(static_cast<std::size_t>(exponent) + digits.size() - 1);
}

std::optional<double> plainDecimalValue(std::string_view digits) {
  const bool negative = digits.starts_with('-');
  if (negative) digits.remove_prefix(1);
  // Digit by digit, then one division by the exact power of ten: plain
  // double operations in a fixed order, where a library's reading of the
  // text might differ in its last bit from one machine to the next.
  // Decimals of a figure beyond 2^53 change nothing a chart can show, and
  // left out they keep the largest figures a row holds within a double.
  constexpr double Exact = 9007199254740992.0;
  double whole = 0;
  double scale = 1;
  bool point = false;
  bool anyDigit = false;
  for (const char c : digits) {
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      anyDigit = true;
      if (point && whole >= Exact) continue;
      whole = whole * 10 + (c - '0');
      if (point) scale *= 10;
    } else {
      return std::nullopt;
    }
  }
  const double value = whole / scale;
  if (!anyDigit || !std::isfinite(value)) return std::nullopt;
  return negative ? -value : value;
}

std::string figureLabel(std::string_view digits) {
  constexpr std::size_t Longest = 16;
  if (digits.size() <= Longest) return std::string(digits);
  const bool negative = digits.starts_with('-');
  if (negative) digits.remove_prefix(1);
  std::string whole(digits.substr(0, digits.find('.')));
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
  // Only a whole part of more digits than fit reaches here: five of them
  // and the sixth to round by.
  if (whole.size() < 6) return std::string(digits.substr(0, Longest));
  std::string kept = whole.substr(0, 5);
  int exponent = static_cast<int>(whole.size()) - 1;
  if (whole[5] >= '5') {
    std::size_t i = kept.size();
    while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
    if (i == 0) {
      kept = "10000";
      ++exponent;
    } else {
      ++kept[i - 1];
    }
  }
  return std::string(negative ? "-" : "") + kept[0] + "." + kept.substr(1) + "e" + std::to_string(exponent);
}

namespace {

void appendNumber(std::string& out, double value) {
  char digits[400];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 1).ptr);
}

void appendWhole(std::string& out, long number) { out += std::to_string(number); }

// One attribute, its value a coordinate: ` x="12.5"`.
void attribute(std::string& out, std::string_view name, double value) {
  out += ' ';
  out += name;
  out += "=\"";
  appendNumber(out, value);
  out += '"';
}

// The chart's frame, in the SVG's own units.
constexpr double Width = 720;
constexpr double PlotLeft = 84;
constexpr double PlotRight = Width - 16;
constexpr double LegendHeight = 46;  // the legend, and room above the highest point for its label
constexpr double LinePanelHeight = 220;
constexpr double BarPanelHeight = 150;
constexpr double AxisHeight = 30;  // the years under a panel
constexpr double MostDollarTicks = 5;
constexpr double MostYearTicks = 10;

// A panel's vertical scale. Its arithmetic is in units of 10^shift dollars,
// the least power of ten that brings the largest figure below 10^15, so no
// sum or difference of figures up to the largest double overflows, and its
// ticks are exact whole numbers of units.
struct DollarScale {
  double unit = 1;  // dollars a unit
  int shift = 0;
  TickRun ticks;
  double low = 0;   // the lowest tick, in units
  double high = 1;  // the highest
  double top = 0;
  double height = 0;

  double units(double dollars) const { return dollars / unit; }
  double yOfUnits(double value) const { return top + height - (value - low) / (high - low) * height; }
  double y(double dollars) const { return yOfUnits(units(dollars)); }
};

DollarScale unitsFor(double largest) {
  DollarScale scale;
  while (largest / scale.unit >= 1e15) {
    scale.unit *= 10;
    ++scale.shift;
  }
  return scale;
}

// A figure below 0 by less than this share of the span (a final balance of
// -0.02 on a loan of thousands) lies within a fraction of a pixel of the
// axis: it is drawn there, rather than a whole band of ticks added for it.
constexpr double Hair = 1.0 / 1000;

// The scale of figures from `low` to `high` units of `scale`.
DollarScale dollarScale(DollarScale scale, double low, double high, double top, double height) {
  low = std::min(low, 0.0);
  high = std::max(high, 0.0);
  if (low < 0 && -low < high * Hair) low = 0;
  if (high > 0 && high < -low * Hair) high = 0;
  scale.ticks = roundTicks(low, high, static_cast<int>(MostDollarTicks));
  // Figures all 0 (a loan paid off within its one year) still get an axis
  // to stand on.
  if (scale.ticks.first == scale.ticks.last) ++scale.ticks.last;
  scale.low = static_cast<double>(scale.ticks.first) * scale.ticks.step();
  scale.high = static_cast<double>(scale.ticks.last) * scale.ticks.step();
  scale.top = top;
  scale.height = height;
  return scale;
}

// Years across the plot, each year the middle of its own band.
struct YearScale {
  long first = 0;
  long last = 0;

  double x(double year) const {
    return PlotLeft + (year - static_cast<double>(first) + 0.5) / static_cast<double>(last - first + 1) *
                          (PlotRight - PlotLeft);
  }
};

void dollarAxis(std::string& out, const DollarScale& scale) {
  for (long k = scale.ticks.first; k <= scale.ticks.last; ++k) {
    const double y = scale.yOfUnits(static_cast<double>(k) * scale.ticks.step());
    out += "<line class=\"grid\"";
    attribute(out, "x1", PlotLeft);
    attribute(out, "x2", PlotRight);
    attribute(out, "y1", y);
    attribute(out, "y2", y);
    out += "/><text class=\"tick\" text-anchor=\"end\"";
    attribute(out, "x", PlotLeft - 6);
    attribute(out, "y", y + 4);
    out += '>' + dollarLabel(k * scale.ticks.multiple, scale.ticks.exponent + scale.shift) + "</text>";
  }
}

void yearAxis(std::string& out, const YearScale& scale, double top) {
  for (const double tick : roundTicks(static_cast<double>(scale.first), static_cast<double>(scale.last),
                                      static_cast<int>(MostYearTicks)).values()) {
    if (tick < static_cast<double>(scale.first) || tick > static_cast<double>(scale.last)) continue;
    out += "<text class=\"tick\" text-anchor=\"middle\"";
    attribute(out, "x", scale.x(tick));
    attribute(out, "y", top + 16);
    out += '>';
    appendWhole(out, static_cast<long>(tick));
    out += "</text>";
  }
  out += "<text class=\"axis-name\" text-anchor=\"middle\"";
  attribute(out, "x", (PlotLeft + PlotRight) / 2);
  attribute(out, "y", top + 28);
  out += ">Year</text>";
}

// The points of one line: every year for the first line (the balance, the
// value), each year from its first figure other than 0 for the others (an
// income begins when withdrawals do).
struct LinePoint {
  long year;
  double value;
  const std::string* text;
};

std::vector<LinePoint> linePoints(std::span<const YearFigures> points, std::size_t line) {
  std::vector<LinePoint> drawn;
  for (const YearFigures& point : points) {
    if (line >= point.lines.size()) continue;
    const std::optional<double> value = plainDecimalValue(point.lines[line]);
    if (!value || (line > 0 && drawn.empty() && *value == 0)) continue;
    drawn.push_back({point.year, *value, &point.lines[line]});
  }
  return drawn;
}

// A line's figure written beside its first or last point.
struct ValueLabel {
  std::size_t line;
  std::string_view end;     // "first" or "last"
  std::string_view anchor;  // the end of the text at x
  double x;
  double y;
  double width;  // near enough, for the figures' digits
  std::string text;

  double left() const { return anchor == "end" ? x - width : x; }
  bool overlaps(const ValueLabel& other) const {
    constexpr double LineHeight = 12;
    return std::fabs(y - other.y) < LineHeight && left() < other.left() + other.width &&
           other.left() < left() + width;
  }
};

ValueLabel valueLabel(const LinePoint& point, std::size_t line, const YearScale& years, const DollarScale& dollars,
                      std::string_view anchor, std::string_view end) {
  constexpr double DigitWidth = 7;  // a bold digit of the labels' 11 px
  ValueLabel label{line, end, anchor, years.x(static_cast<double>(point.year)), dollars.y(point.value) - 8, 0,
                   figureLabel(*point.text)};
  label.width = DigitWidth * static_cast<double>(label.text.size());
  // Kept inside the plot: a line that begins near its right edge (an income
  // in the last years) labels its first point leftwards from there.
  if (label.left() + label.width > PlotRight) label.x -= label.left() + label.width - PlotRight;
  if (label.left() < PlotLeft) label.x += PlotLeft - label.left();
  return label;
}

// Labels that would overlap are moved apart, each after the first one
// below or above the one it meets, within the panel; one with room for
// neither is left out, as the table has its figure.
std::vector<ValueLabel> placedLabels(std::vector<ValueLabel> labels, const DollarScale& dollars) {
  constexpr double LineHeight = 12;
  const double highest = dollars.top - 8;
  const double lowest = dollars.top + dollars.height - 2;
  std::vector<ValueLabel> placed;
  for (ValueLabel& label : labels) {
    const auto clear = [&](const ValueLabel& at) {
      return at.y >= highest && at.y <= lowest &&
             std::none_of(placed.begin(), placed.end(), [&](const ValueLabel& other) { return at.overlaps(other); });
    };
    // Just below or above each label placed, the nearest clear one wins.
    std::optional<ValueLabel> spot;
    if (clear(label)) spot = label;
    for (const ValueLabel& other : placed) {
      for (const double direction : {1.0, -1.0}) {
        ValueLabel moved = label;
        moved.y = other.y + direction * LineHeight;
        if (clear(moved) && (!spot || std::fabs(moved.y - label.y) < std::fabs(spot->y - label.y))) spot = moved;
      }
    }
    if (spot) placed.push_back(*spot);
  }
  return placed;
}

void appendValueLabel(std::string& out, const ValueLabel& label) {
  out += "<text class=\"value-label line-";
  appendWhole(out, static_cast<long>(label.line));
  out += "\" data-end=\"" + std::string(label.end) + "\" text-anchor=\"" + std::string(label.anchor) + "\"";
  attribute(out, "x", label.x);
  attribute(out, "y", label.y);
  out += '>';
  appendHtmlText(out, label.text);
  out += "</text>";
}

// A line through its points, from its start when it has one, with a
// marker on each point (not the start, which is no year of the table's).
void line(std::string& out, std::span<const LinePoint> drawn, std::optional<double> start, std::size_t line,
          std::string_view name, const YearScale& years, const DollarScale& dollars) {
  const std::string series = "line-" + std::to_string(line);
  out += "<polyline class=\"line " + series + "\" fill=\"none\" points=\"";
  if (start) {
    appendNumber(out, years.x(static_cast<double>(drawn.front().year - 1)));
    out += ',';
    appendNumber(out, dollars.y(*start));
    out += ' ';
  }
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    if (i > 0) out += ' ';
    appendNumber(out, years.x(static_cast<double>(drawn[i].year)));
    out += ',';
    appendNumber(out, dollars.y(drawn[i].value));
  }
  out += "\"/>";
  for (const LinePoint& point : drawn) {
    out += "<circle class=\"point " + series + "\" r=\"2.5\" data-year=\"" + std::to_string(point.year) + "\"";
    attribute(out, "cx", years.x(static_cast<double>(point.year)));
    attribute(out, "cy", dollars.y(point.value));
    out += "><title>Year " + std::to_string(point.year) + ", ";
    appendHtmlText(out, name);
    out += ": ";
    appendHtmlText(out, *point.text);
    out += "</title></circle>";
  }
}

// Each line's start: its figure where the plan gives it one and the line
// begins with the first year.
std::vector<std::optional<double>> lineStarts(std::span<const std::string> starts,
                                              const std::vector<std::vector<LinePoint>>& lines, long firstYear) {
  std::vector<std::optional<double>> values(lines.size());
  for (std::size_t i = 0; i < lines.size() && i < starts.size(); ++i) {
    if (!lines[i].empty() && lines[i].front().year == firstYear) values[i] = plainDecimalValue(starts[i]);
  }
  return values;
}

void linePanel(std::string& out, const ChartPlan& plan, std::span<const YearFigures> points,
               std::span<const std::string> starts, const YearScale& years, double top) {
  std::vector<std::vector<LinePoint>> lines;
  for (std::size_t i = 0; i < plan.lines.size(); ++i) lines.push_back(linePoints(points, i));
  const std::vector<std::optional<double>> startValues = lineStarts(starts, lines, points.front().year);
  double largest = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    for (const LinePoint& point : lines[i]) largest = std::max(largest, std::fabs(point.value));
    if (startValues[i]) largest = std::max(largest, std::fabs(*startValues[i]));
  }
  DollarScale dollars = unitsFor(largest);
  double low = 0;
  double high = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    for (const LinePoint& point : lines[i]) {
      low = std::min(low, dollars.units(point.value));
      high = std::max(high, dollars.units(point.value));
    }
    if (startValues[i]) {
      low = std::min(low, dollars.units(*startValues[i]));
      high = std::max(high, dollars.units(*startValues[i]));
    }
  }
  dollars = dollarScale(dollars, low, high, top, LinePanelHeight);
  dollarAxis(out, dollars);
  yearAxis(out, years, top + LinePanelHeight);
  std::vector<ValueLabel> labels;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    line(out, lines[i], startValues[i], i, plan.lines[i].name, years, dollars);
    labels.push_back(valueLabel(lines[i].front(), i, years, dollars, "start", "first"));
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].size() > 1) labels.push_back(valueLabel(lines[i].back(), i, years, dollars, "end", "last"));
  }
  for (const ValueLabel& label : placedLabels(std::move(labels), dollars)) appendValueLabel(out, label);
}

void barPanel(std::string& out, std::span<const YearFigures> points, const YearScale& years, double top) {
  double largest = 0;
  for (const YearFigures& point : points) {
    for (const double bar : point.bars) {
      if (std::isfinite(bar)) largest = std::max(largest, std::fabs(bar));
    }
  }
  DollarScale dollars = unitsFor(largest);
  double low = 0;
  double high = 0;
  for (const YearFigures& point : points) {
    double above = 0;
    double below = 0;
    for (const double bar : point.bars) {
      if (std::isfinite(bar)) (bar < 0 ? below : above) += dollars.units(bar);
    }
    low = std::min(low, below);
    high = std::max(high, above);
  }
  dollars = dollarScale(dollars, low, high, top, BarPanelHeight);
  dollarAxis(out, dollars);
  yearAxis(out, years, top + BarPanelHeight);
  const double band = (PlotRight - PlotLeft) / static_cast<double>(years.last - years.first + 1) *
                      static_cast<double>(points.size() > 1 ? points[1].year - points[0].year : 1);
  constexpr double WidestBar = 48;  // a run of a few years keeps bars a bar's shape
  const double barWidth = std::clamp(band * 0.7, 1.0, WidestBar);
  for (const YearFigures& point : points) {
    // Stacked away from 0: the figures above it upwards, those below downwards.
    double above = 0;
    double below = 0;
    for (std::size_t i = 0; i < point.bars.size(); ++i) {
      const double bar = point.bars[i];
      if (bar == 0 || !std::isfinite(bar)) continue;
      double& base = bar < 0 ? below : above;
      const double from = dollars.yOfUnits(base);
      base += dollars.units(bar);
      const double to = dollars.yOfUnits(base);
      out += "<rect class=\"bar bar-" + std::to_string(i) + "\" data-year=\"" + std::to_string(point.year) + "\"";
      attribute(out, "x", years.x(static_cast<double>(point.year)) - barWidth / 2);
      attribute(out, "y", std::min(from, to));
      attribute(out, "width", barWidth);
      attribute(out, "height", std::fabs(to - from));
      out += "/>";
    }
  }
}

void legendItem(std::string& out, double x, std::string_view kind, std::size_t index, std::string_view name) {
  out += "<rect class=\"" + std::string(kind) + "-" + std::to_string(index) + " key\"";
  attribute(out, "x", x);
  attribute(out, "y", 8);
  attribute(out, "width", 14);
  attribute(out, "height", 10);
  out += "/><text class=\"legend\"";
  attribute(out, "x", x + 20);
  attribute(out, "y", 17);
  out += '>';
  appendHtmlText(out, name);
  out += "</text>";
}

// Whether any year has a bar of the series: a legend names only what is drawn.
bool anyBar(std::span<const YearFigures> points, std::size_t series) {
  return std::any_of(points.begin(), points.end(), [&](const YearFigures& point) {
    return series < point.bars.size() && point.bars[series] != 0;
  });
}

bool anyLine(std::span<const YearFigures> points, std::size_t series) { return !linePoints(points, series).empty(); }

void legendRow(std::string& out, const ChartPlan& plan, std::span<const YearFigures> points) {
  double x = PlotLeft;
  const auto place = [&](std::string_view kind, std::span<const ChartSeries> series, auto drawn) {
    for (std::size_t i = 0; i < series.size(); ++i) {
      if (!drawn(points, i)) continue;
      legendItem(out, x, kind, i, series[i].name);
      // Wide enough for a name of the program's; the names are short words.
      x += 40 + 7 * static_cast<double>(series[i].name.size());
    }
  };
  place("line", plan.lines, anyLine);
  place("bar", plan.bars, anyBar);
}

std::string sampleNote(const YearSamples& samples, std::size_t drawn) {
  return "The chart shows one year in " + std::to_string(samples.stride()) + " and the last: " +
         std::to_string(drawn) + " of " + std::to_string(samples.yearCount()) + " years.";
}

}  // namespace

void appendChart(std::string& out, const ChartPlan& plan, const YearSamples& samples,
                 std::span<const std::string> starts) {
  const std::vector<YearFigures> points = samples.points();
  if (points.empty()) return;
  const bool bars = !plan.bars.empty();
  // A line's start stands a year before the first, in a band of its own.
  const bool started = std::any_of(starts.begin(), starts.end(), [](const std::string& s) { return !s.empty(); });
  const YearScale years{points.front().year - (started ? 1 : 0), points.back().year};
  const double height =
      LegendHeight + LinePanelHeight + AxisHeight + (bars ? BarPanelHeight + AxisHeight + 10 : 0);
  out += "<figure class=\"chart\"><svg xmlns=\"http://www.w3.org/2000/svg\" role=\"img\" viewBox=\"0 0 ";
  appendNumber(out, Width);
  out += ' ';
  appendNumber(out, height);
  out += "\"><title>";
  appendHtmlText(out, plan.lines.empty() ? "" : plan.lines.front().name);
  out += " by year</title>";
  legendRow(out, plan, points);
  linePanel(out, plan, points, starts, years, LegendHeight);
  if (bars) barPanel(out, points, years, LegendHeight + LinePanelHeight + AxisHeight + 10);
  out += "</svg>";
  if (samples.stride() > 1) out += "<figcaption>" + sampleNote(samples, points.size()) + "</figcaption>";
  out += "</figure>\n";
}

void appendSmallChart(std::string& out, std::string_view title, const YearSamples& samples) {
  constexpr double SmallWidth = 160;
  constexpr double SmallHeight = 36;
  const std::vector<YearFigures> points = samples.points();
  const std::vector<LinePoint> drawn = linePoints(points, 0);
  out += "<svg class=\"small-chart\" xmlns=\"http://www.w3.org/2000/svg\" role=\"img\" width=\"160\" height=\"36\""
         " viewBox=\"0 0 160 36\"><title>";
  appendHtmlText(out, title);
  out += "</title>";
  if (!drawn.empty()) {
    double high = 0;
    for (const LinePoint& point : drawn) high = std::max(high, point.value);
    const double first = static_cast<double>(drawn.front().year);
    const double span = std::max(1.0, static_cast<double>(drawn.back().year) - first);
    out += "<polyline class=\"line line-0\" fill=\"none\" points=\"";
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      if (i > 0) out += ' ';
      appendNumber(out, 2 + (static_cast<double>(drawn[i].year) - first) / span * (SmallWidth - 4));
      out += ',';
      appendNumber(out, SmallHeight - 2 - (high > 0 ? std::max(0.0, drawn[i].value) / high * (SmallHeight - 4) : 0));
    }
    out += "\"/>";
  }
  out += "</svg>";
}

}  // namespace quorvel
