// formatField through PIC_MONEY beside glibc's snprintf("%'.2f") on the same
// values: the two do comparable work (round to cents, group by thousands),
// and the picture must not be the slow part of a table. Prints the ratio.

#include <benchmark/benchmark.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/picture.h"

// The "'" flag (group by thousands) is POSIX, not ISO C++: -Wpedantic names it.
#pragma GCC diagnostic ignored "-Wformat"

namespace {

using quorvel::formatField;
using quorvel::parsePicture;
using quorvel::PictureField;

constexpr size_t ValueCount = 4096;  // a power of two: the index wraps with a mask

// Amounts as the tables hold them: mostly cents up to a hundred million,
// some arbitrary binary values, one in ten negative, a few too wide for
// the field.
const std::vector<double>& moneyValues() {
  static const std::vector<double> values = [] {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> exponent(-2, 8);
    std::vector<double> list;
    for (size_t i = 0; i < ValueCount; ++i) {
      double value = std::pow(10.0, exponent(random));
      if (i % 3 == 0) value = std::round(value * 100) / 100;
      if (i % 10 == 0) value = -value;
      if (i % 50 == 0) value *= 1e4;
      list.push_back(value);
    }
    return list;
  }();
  return values;
}

void FormatFieldMoney(benchmark::State& state) {
  const PictureField money = parsePicture(quorvel::PIC_MONEY).fields.at(0);
  const std::vector<double>& values = moneyValues();
  size_t i = 0;
  for (auto _ : state) {
    std::string text = formatField(money, values[i++ & (ValueCount - 1)]);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(FormatFieldMoney);

void SnprintfGroupedCents(benchmark::State& state) {
  const std::vector<double>& values = moneyValues();
  size_t i = 0;
  char buffer[64];
  for (auto _ : state) {
    const int length = std::snprintf(buffer, sizeof buffer, "%'.2f", values[i++ & (ValueCount - 1)]);
    benchmark::DoNotOptimize(length);
    benchmark::DoNotOptimize(buffer);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(SnprintfGroupedCents);

// Keeps the time per iteration of each benchmark, beside the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration) nanoseconds[run.benchmark_name()] = run.GetAdjustedCPUTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> nanoseconds;
};

// A locale whose numbers group thousands, so "%'" does the same work as the
// picture's commas.
std::string chooseGroupingLocale() {
  for (const char* name : {"en_US.UTF-8", "en_US.utf8", "en_GB.UTF-8", "de_DE.UTF-8"}) {
    if (std::setlocale(LC_NUMERIC, name) != nullptr) return name;
  }
  std::setlocale(LC_NUMERIC, "C");
  return "C (no locale with thousands grouping installed: snprintf writes no separators, "
         "so it does less work than the picture)";
}

}  // namespace

int main(int argc, char** argv) {
  const std::string locale = chooseGroupingLocale();
  std::printf("snprintf locale: %s\n", locale.c_str());
  char sample[64];
  std::snprintf(sample, sizeof sample, "%'.2f", 1234567.891);
  std::printf("snprintf(\"%%'.2f\", 1234567.891) = %s; PIC_MONEY gives \"%s\"\n", sample,
              formatField(parsePicture(quorvel::PIC_MONEY).fields.at(0), 1234567.891).c_str());

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const auto picture = reporter.nanoseconds.find("FormatFieldMoney");
  const auto printf = reporter.nanoseconds.find("SnprintfGroupedCents");
  if (picture != reporter.nanoseconds.end() && printf != reporter.nanoseconds.end()) {
    std::printf("formatField takes %.2f times the time of snprintf (%.1f ns against %.1f ns)\n",
                picture->second / printf->second, picture->second, printf->second);
  }
  return 0;
}
