/*
 * Follows figures from table rows to a drawn chart. YearReader turns rows into one YearFigures a
 * year, YearSamples keeps a bounded number of those, and appendChart writes them as SVG with
 * ticks, labels and bars. The helpers for ticks, labels and decimals are checked directly, while
 * the drawing is checked by searching the SVG text. Those searches depend on the exact order and
 * spelling of the attributes, so a change of markup shows up here even if the picture looks the
 * same.
 */
#include "documents/chart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "documents/year_reader.h"

namespace quorvel {
namespace {

TEST(Chart, TicksAreRoundStepsCoveringTheFigures) {
  struct Case {
    double low, high;
    int most;
    std::vector<double> ticks;
  };
  // The steps are 1, 2 or 5 times a power of ten, and the ends move outwards to whole steps: 1 to
  // 30 in steps of 5 starts at 0. The third number does not cap the count of ticks: in the second
  // case a cent below zero adds a whole step, and 5 gives seven ticks.
  const std::vector<Case> cases = {
      {0, 98765.43, 5, {0, 20000, 40000, 60000, 80000, 100000}},
      {-0.01, 100000, 5, {-20000, 0, 20000, 40000, 60000, 80000, 100000}},
      {1, 30, 10, {0, 5, 10, 15, 20, 25, 30}},
      {0, 1320, 5, {0, 500, 1000, 1500}},
      // Never below a dollar, and a run of nothing is one tick.
      {0, 2.5, 5, {0, 1, 2, 3}},
      {0, 0, 5, {0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(roundTicks(c.low, c.high, c.most).values(), c.ticks) << c.low << " to " << c.high;
  }
}

TEST(Chart, DollarLabelsAreWholeDollarsWithSeparatorsOrShortPastTenDigits) {
  // The value is the first number times ten to the power of the second, so -25 and 2 make -2500.
  // Ten digits are still written in full; 1 and 10 make eleven and take the short form. Zero stays
  // "$0" whatever the power.
  EXPECT_EQ(dollarLabel(100000, 0), "$100,000");
  EXPECT_EQ(dollarLabel(-25, 2), "-$2,500");
  EXPECT_EQ(dollarLabel(0, 300), "$0");
  EXPECT_EQ(dollarLabel(999, 0), "$999");
  EXPECT_EQ(dollarLabel(1234567890, 0), "$1,234,567,890");
  EXPECT_EQ(dollarLabel(1, 10), "$1.0e10");
  EXPECT_EQ(dollarLabel(25, 305), "$2.5e306");
  EXPECT_EQ(dollarLabel(-120, 305), "-$1.2e307");
}

TEST(Chart, PointLabelsAreTheFiguresOrShortWhenLong) {
  EXPECT_EQ(figureLabel("98765.43"), "98765.43");
  EXPECT_EQ(figureLabel("1234567890123.45"), "1234567890123.45");
  // The short form keeps five significant digits. In the next case 9.99995e17 rounds up to ten, so
  // the carry must raise the exponent to give 1.0000e18 and not 10.0000e17.
  EXPECT_EQ(figureLabel("123456789012345678.00"), "1.2346e17");
  EXPECT_EQ(figureLabel("-999995000000000000.00"), "-1.0000e18");
  EXPECT_EQ(figureLabel("1" + std::string(308, '0') + ".00"), "1.0000e308");
}

TEST(Chart, OnlyPlainDecimalsAreDrawn) {
  EXPECT_EQ(plainDecimalValue("98765.43"), 98765.43);
  EXPECT_EQ(plainDecimalValue("-0.01"), -0.01);
  EXPECT_EQ(plainDecimalValue("300"), 300);
  EXPECT_EQ(plainDecimalValue(".5"), 0.5);
  // The whole text must be a decimal, with at least one digit. Forms that strtod would accept,
  // such as "1e5", " 1", "nan" and "inf", are refused too.
  for (const std::string_view text : {"", "-", ".", "1e5", "1.2.3", "$5", " 1", "nan", "inf"}) {
    EXPECT_EQ(plainDecimalValue(text), std::nullopt) << text;
  }
  // Well formed but beyond the largest double, about 1.8e308: the answer is no value, not
  // infinity.
  EXPECT_EQ(plainDecimalValue(std::string(400, '9')), std::nullopt);
  // The largest a row holds, cents and all.
  const std::optional<double> largest = plainDecimalValue("1" + std::string(308, '0') + ".00");
  // An assertion and not an expectation, because the next line dereferences the optional.
  ASSERT_TRUE(largest);
  EXPECT_NEAR(*largest / 1e308, 1, 1e-12);

}

// The line figure is text and the bar a number, as YearFigures holds them. The text follows the
// year, so each sample differs.
YearFigures yearOf(long year) { return {year, {std::to_string(year) + ".00"}, {1.0}}; }

std::vector<long> sampledYears(long count) {
  YearSamples samples;
  for (long year = 1; year <= count; ++year) samples.add(yearOf(year));
  std::vector<long> years;
  for (const YearFigures& point : samples.points()) years.push_back(point.year);
  return years;
}

TEST(Chart, EveryYearIsDrawnUpToAHundredThenEvenlyAndTheLast) {
  std::vector<long> hundred(100);
  for (long i = 0; i < 100; ++i) hundred[static_cast<size_t>(i)] = i + 1;
  EXPECT_EQ(sampledYears(100), hundred);
  EXPECT_EQ(sampledYears(1), std::vector<long>{1});

  // One more year than fits: every second from the first, which takes the last too.
  const std::vector<long> hundredAndOne = sampledYears(101);
  // A stride of 2 keeps the years 1, 3, 5 and so on to 101, which is 51 points.
  ASSERT_EQ(hundredAndOne.size(), 51u);
  EXPECT_EQ(hundredAndOne[1], 3);
  EXPECT_EQ(hundredAndOne.back(), 101);

  for (const long count : {102L, 2730L, 32767L}) {
    const std::vector<long> years = sampledYears(count);
    ASSERT_LE(years.size(), YearSamples::DefaultLimit) << count;
    EXPECT_EQ(years.front(), 1) << count;
    EXPECT_EQ(years.back(), count) << count;
    // The last gap is left out because the final year is kept even off the stride: 102 years keep
    // 1, 3 and so on to 101, and then 102.
    for (size_t i = 2; i + 1 < years.size(); ++i) EXPECT_EQ(years[i] - years[i - 1], years[1] - years[0]) << count;
  }
  YearSamples samples;
  for (long year = 1; year <= 2730; ++year) samples.add(yearOf(year));
  // A stride of 16 would keep 171 of the 2730 years, more than the hundred allowed, so it has to
  // double once more.
  EXPECT_EQ(samples.stride(), 32);
  EXPECT_EQ(samples.yearCount(), 2730);
}

size_t count(const std::string& text, const std::string& what) {
  size_t found = 0;
  // The search resumes one character after each hit, so overlapping hits would count separately.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++found;
  return found;
}

// The second label carries markup on purpose, to show that labels are escaped in the SVG.
constexpr std::array<ChartSeries, 2> Lines = {{{"balance", "Balance"}, {"income", "<b>Income</b>"}}};
constexpr std::array<ChartSeries, 2> Bars = {{{"interest", "Interest"}, {"principal", "Principal"}}};
constexpr ChartPlan Plan = {"year", 1, Lines, Bars};

TEST(Chart, APointAYearLabelledWithTheTablesFirstAndLastFigures) {
  YearSamples samples;
  samples.add({1, {"98000.50", "0.00"}, {800, 1200}});
  samples.add({2, {"96000.25", "0.00"}, {700, 1300}});
  samples.add({3, {"0.00", "150.10"}, {-50, 1400}});
  std::string svg;
  appendChart(svg, Plan, samples);

  // All three balances get a point, the 0.00 of year 3 included: a zero is skipped only before a
  // line has begun.
  EXPECT_EQ(count(svg, "<circle class=\"point line-0\""), 3u);
  // A line begins at its first figure other than 0: the income in year 3.
  EXPECT_EQ(count(svg, "<circle class=\"point line-1\""), 1u);
  EXPECT_NE(svg.find("data-end=\"first\" text-anchor=\"start\" x=\"187.3\" y=\"42.4\">98000.50</text>"), std::string::npos)
      << svg;
  EXPECT_NE(svg.find("data-end=\"last\" text-anchor=\"end\" x=\"600.7\" y=\"258.0\">0.00</text>"), std::string::npos);
  // Two bars for each of three years; the negative interest of year 3 is drawn as well.
  EXPECT_EQ(count(svg, "<rect class=\"bar bar-"), 6u);
  EXPECT_NE(svg.find(">$100,000</text>"), std::string::npos);
  EXPECT_NE(svg.find("&lt;b&gt;Income&lt;/b&gt;"), std::string::npos);
  EXPECT_EQ(svg.find("<b>"), std::string::npos);
  // No year was left out, so there is no caption about sampling.
  EXPECT_EQ(svg.find("figcaption"), std::string::npos);
  // Every coordinate a fixed decimal of one place.
  const std::regex coordinate(R"re( (x|y|cx|cy|width|height)="([^"]*)")re");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), coordinate); it != std::sregex_iterator(); ++it) {
    EXPECT_TRUE(std::regex_match((*it)[2].str(), std::regex(R"(-?\d+\.\d)"))) << (*it)[0];
  }
}

// Returns the first group of every match, in the order of the text, so the pattern needs a group.
std::vector<std::string> matches(const std::string& text, const std::string& pattern) {
  std::vector<std::string> found;
  // The iterator keeps a pointer to the regex, so the regex must be a named object that outlives
  // the loop.
  const std::regex re(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it) {
    found.push_back((*it)[1].str());
  }
  return found;
}

TEST(Chart, AnyFiguresARowHoldsAreDrawnOnRoundTicksWithTheirLabelsInside) {
  struct Case {
    std::vector<std::string> figures;  // year 1, 2, ...
    std::vector<std::string> starts;
    std::vector<std::string> ticks;
  };
  // This is 1.7e308, close to the largest double. The tick above it, 2.0e308, is past what a
  // double can hold, and so is the span from -1.7e308 to 1.7e308. The scale must therefore be
  // worked out without forming either as a plain double.
  const std::string huge = "17" + std::string(307, '0') + ".00";
  const std::vector<Case> cases = {
      {{"2" + std::string(300, '0') + ".00", "4" + std::string(306, '0') + ".00", huge}, {}, {"$0", "$5.0e307", "$1.0e308", "$1.5e308", "$2.0e308"}},
      {{"-" + huge, huge}, {}, {"-$2.0e308", "-$1.0e308", "$0", "$1.0e308", "$2.0e308"}},
      // A cent below 0 adds no band of ticks below it.
      {{"200000.00", "100000.00", "-0.02"}, {}, {"$0", "$50,000", "$100,000", "$150,000", "$200,000"}},
      // A loan paid off in its one year: the line from the amount.
      {{"0.00"}, {"300000.00"}, {"$0", "$100,000", "$200,000", "$300,000"}},
  };
  constexpr std::array<ChartSeries, 1> lines = {{{"balance", "Balance", "amount"}}};
  const ChartPlan plan = {"year", 1, lines, {}};
  for (const Case& c : cases) {
    YearSamples samples;
    for (size_t i = 0; i < c.figures.size(); ++i) samples.add({static_cast<long>(i + 1), {c.figures[i]}, {}});
    std::string svg;
    appendChart(svg, plan, samples, c.starts);
    EXPECT_EQ(count(svg, "<circle class=\"point line-0\""), c.figures.size()) << svg;
    EXPECT_EQ(matches(svg, R"re(class="tick" text-anchor="end"[^>]*>([^<]*)<)re"), c.ticks) << c.figures.back();
    const std::vector<std::string> polyline = matches(svg, R"re(<polyline[^>]*points="([^"]*)")re");
    ASSERT_EQ(polyline.size(), 1u);
    // Each point is written "x,y", so the commas count the points. A start value adds a point to
    // the line but no circle: the loan paid off in one year has one circle and two points.
    EXPECT_EQ(static_cast<size_t>(std::count(polyline[0].begin(), polyline[0].end(), ',')),
              c.figures.size() + c.starts.size());
    // The end labels stay within the plot, 84 to 704.
    for (const std::string& label : matches(svg, R"re((<text class="value-label[^>]*>[^<]*)<)re")) {
      const double x = std::stod(matches(label, R"re( x="([^"]*)")re").at(0));
      // Estimates the width at 7 units a character, counting those after the last ">": "98000.50"
      // has 8 and takes 56.
      const double width = 7.0 * static_cast<double>(label.size() - label.rfind('>') - 1);
      // Text anchored at its end runs to the left of x, so its far edge is x minus the width.
      const bool leftwards = label.find("text-anchor=\"end\"") != std::string::npos;
      EXPECT_GE(leftwards ? x - width : x, 84) << label;
      EXPECT_LE(leftwards ? x : x + width, 704) << label;
    }
  }
}

TEST(Chart, LabelsThatWouldMeetAreMovedApart) {
  YearSamples samples;
  // The first figures differ by 1164, under one percent of a scale that reaches 125432.43, so
  // labels placed at their points would overlap.
  samples.add({1, {"1222.20", "58.20"}, {}});
  samples.add({2, {"125432.43", "5972.97"}, {}});
  std::string svg;
  appendChart(svg, {"year", 1, Lines, {}}, samples);
  const std::vector<std::string> firsts = matches(svg, R"re(data-end="first"[^>]* y="([^"]*)")re");
  ASSERT_EQ(firsts.size(), 2u) << svg;
  EXPECT_GE(std::fabs(std::stod(firsts[0]) - std::stod(firsts[1])), 12);
}

TEST(Chart, ALongRunSaysHowItIsSampledAndAnEmptyOneDrawsNothing) {
  YearSamples samples;
  for (long year = 1; year <= 2730; ++year) samples.add(yearOf(year));
  std::string svg;
  appendChart(svg, Plan, samples);
  EXPECT_EQ(count(svg, "<circle class=\"point line-0\""), samples.points().size());
  // The years 1, 33 and so on to 2721 are 86 points, and 2730 makes 87.
  EXPECT_NE(svg.find("<figcaption>The chart shows one year in 32 and the last: 87 of 2730 years.</figcaption>"),
            std::string::npos)
      << svg.substr(svg.size() - 300);

  std::string empty;
  appendChart(empty, Plan, YearSamples());
  EXPECT_EQ(empty, "");
}

TEST(YearReader, MonthsMakeYearsOfTheLastLineFigureAndTheBarsSums) {
  constexpr std::array<std::string_view, 4> columns = {"month", "interest", "principal", "balance"};
  constexpr std::array<ChartSeries, 1> lines = {{{"balance", "Balance"}}};
  const ChartPlan plan = {"month", 12, lines, Bars};
  YearReader reader(columns, plan);
  std::vector<YearFigures> years;
  // Fourteen months leave the second year unfinished. Twelve rows sum to 15 and 120, and two rows
  // to 2.50 and 20, while the balance is the one in the year's last row, 988 and then 986.
  for (int month = 1; month <= 14; ++month) {
    const std::string number = std::to_string(month);
    const std::string balance = std::to_string(1000 - month) + ".00";
    const std::array<PageCell, 4> cells = {{{number, true}, {"1.25", true}, {"10.00", true}, {balance, true}}};
    // A row returns a year only when it completes one.
    if (auto ended = reader.row(cells)) years.push_back(*ended);
  }
  // finish hands over the year still open. Once that is done it has nothing more to give, as the
  // last check shows.
  if (auto ended = reader.finish()) years.push_back(*ended);
  ASSERT_EQ(years.size(), 2u);
  EXPECT_EQ(years[0].year, 1);
  EXPECT_EQ(years[0].lines, std::vector<std::string>{"988.00"});
  EXPECT_EQ(years[0].bars, (std::vector<double>{15, 120}));
  EXPECT_EQ(years[1].year, 2);
  EXPECT_EQ(years[1].lines, std::vector<std::string>{"986.00"});
  EXPECT_EQ(years[1].bars, (std::vector<double>{2.5, 20}));
  EXPECT_FALSE(reader.finish());
}

}  // namespace
}  // namespace quorvel
