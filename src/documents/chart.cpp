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

std::vector<double> roundTicks(double low, double high, int most, double least) {
  if (!(high - low < INFINITY) || most < 1) return {low};
  const double wanted = (high - low) / most;
  // Powers of ten by multiplication, never a library's logarithm, so the
  // ticks are the same on every machine.
  double magnitude = least;
  while (magnitude * 10 <= wanted) magnitude *= 10;
  double step = magnitude;
  // A span a hair beyond a round one (a balance ending a cent below 0) keeps
  // the round step rather than taking the next one up.
  constexpr double Slack = 1 - 1.0 / 1024;
  for (const double multiple : {1.0, 2.0, 5.0, 10.0}) {
    step = magnitude * multiple;
    if (step >= wanted * Slack) break;
  }
  std::vector<double> ticks;
  const double first = std::floor(low / step);
  const double last = std::ceil(high / step);
  for (double k = first; k <= last; ++k) ticks.push_back(k * step);
  return ticks;
}

std::string dollarLabel(double dollars) {
  char digits[400];
  const auto end = std::to_chars(digits, digits + sizeof digits, std::fabs(dollars), std::chars_format::fixed, 0).ptr;
  const std::string_view whole(digits, static_cast<std::size_t>(end - digits));
  std::string label = dollars < 0 && whole != "0" ? "-$" : "$";
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) label += ',';
    label += whole[i];
  }
  return label;
}

std::optional<double> plainDecimalValue(std::string_view digits) {
  const bool negative = digits.starts_with('-');
  if (negative) digits.remove_prefix(1);
  // Digit by digit, then one division by the exact power of ten: plain
  // double operations in a fixed order, where a library's reading of the
  // text might differ in its last bit from one machine to the next.
  double whole = 0;
  double scale = 1;
  bool point = false;
  bool anyDigit = false;
  for (const char c : digits) {
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      whole = whole * 10 + (c - '0');
      if (point) scale *= 10;
      anyDigit = true;
    } else {
      return std::nullopt;
    }
  }
  const double value = whole / scale;
  if (!anyDigit || !std::isfinite(value)) return std::nullopt;
  return negative ? -value : value;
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

// A panel's vertical scale: dollars from the lowest tick to the highest.
struct DollarScale {
  std::vector<double> ticks;
  double top = 0;
  double height = 0;

  double y(double dollars) const {
    const double low = ticks.front();
    const double high = ticks.back();
    return top + height - (high == low ? 0 : (dollars - low) / (high - low) * height);
  }
};

DollarScale dollarScale(double low, double high, double top, double height) {
  DollarScale scale{roundTicks(std::min(low, 0.0), std::max(high, 0.0), static_cast<int>(MostDollarTicks)), top, height};
  // Figures all 0 (a loan paid off within its one year) still get an axis
  // to stand on.
  if (scale.ticks.size() == 1) scale.ticks.push_back(scale.ticks.front() + 1);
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
  for (const double tick : scale.ticks) {
    const double y = scale.y(tick);
    out += "<line class=\"grid\"";
    attribute(out, "x1", PlotLeft);
    attribute(out, "x2", PlotRight);
    attribute(out, "y1", y);
    attribute(out, "y2", y);
    out += "/><text class=\"tick\" text-anchor=\"end\"";
    attribute(out, "x", PlotLeft - 6);
    attribute(out, "y", y + 4);
    out += '>' + dollarLabel(tick) + "</text>";
  }
}

void yearAxis(std::string& out, const YearScale& scale, double top) {
  for (const double tick : roundTicks(static_cast<double>(scale.first), static_cast<double>(scale.last),
                                      static_cast<int>(MostYearTicks))) {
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

void valueLabel(std::string& out, const LinePoint& point, std::size_t line, const YearScale& years,
                const DollarScale& dollars, std::string_view anchor, std::string_view end) {
  out += "<text class=\"value-label line-";
  appendWhole(out, static_cast<long>(line));
  out += "\" data-end=\"" + std::string(end) + "\" text-anchor=\"" + std::string(anchor) + "\"";
  attribute(out, "x", years.x(static_cast<double>(point.year)));
  attribute(out, "y", dollars.y(point.value) - 8);
  out += '>';
  appendHtmlText(out, *point.text);
  out += "</text>";
}

void line(std::string& out, std::span<const LinePoint> drawn, std::size_t line, std::string_view name,
          const YearScale& years, const DollarScale& dollars) {
  const std::string series = "line-" + std::to_string(line);
  out += "<polyline class=\"line " + series + "\" fill=\"none\" points=\"";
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
  valueLabel(out, drawn.front(), line, years, dollars, "start", "first");
  if (drawn.size() > 1) valueLabel(out, drawn.back(), line, years, dollars, "end", "last");
}

void linePanel(std::string& out, const ChartPlan& plan, std::span<const YearFigures> points,
               const YearScale& years, double top) {
  std::vector<std::vector<LinePoint>> lines;
  double low = 0;
  double high = 0;
  for (std::size_t i = 0; i < plan.lines.size(); ++i) {
    lines.push_back(linePoints(points, i));
    for (const LinePoint& point : lines.back()) {
      low = std::min(low, point.value);
      high = std::max(high, point.value);
    }
  }
  const DollarScale dollars = dollarScale(low, high, top, LinePanelHeight);
  dollarAxis(out, dollars);
  yearAxis(out, years, top + LinePanelHeight);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].empty()) line(out, lines[i], i, plan.lines[i].name, years, dollars);
  }
}

void barPanel(std::string& out, std::span<const YearFigures> points, const YearScale& years, double top) {
  double low = 0;
  double high = 0;
  for (const YearFigures& point : points) {
    double above = 0;
    double below = 0;
    for (const double bar : point.bars) (bar < 0 ? below : above) += bar;
    low = std::min(low, below);
    high = std::max(high, above);
  }
  const DollarScale dollars = dollarScale(low, high, top, BarPanelHeight);
  dollarAxis(out, dollars);
  yearAxis(out, years, top + BarPanelHeight);
  const double band = (PlotRight - PlotLeft) / static_cast<double>(points.size());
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
      const double from = dollars.y(base);
      base += bar;
      const double to = dollars.y(base);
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

void appendChart(std::string& out, const ChartPlan& plan, const YearSamples& samples) {
  const std::vector<YearFigures> points = samples.points();
  if (points.empty()) return;
  const bool bars = !plan.bars.empty();
  const YearScale years{points.front().year, points.back().year};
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
  linePanel(out, plan, points, years, LegendHeight);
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
