// The Extended operations beside the same on the hardware's long double
// (where that is the x87 format): nanoseconds per add, multiply, divide,
// store to a double, power, and one stored step of a projection formula.
// Every figure comes from Extended; long double is here only to be
// measured against. Each Extended figure also shows how often per
// operation the fast path could not decide and MPFR worked the result out
// ("mpfr", from the number model's per-thread count).

#include <benchmark/benchmark.h>

#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "core/number.h"
#include "core/number_paths.h"

namespace {

using quorvel::Extended;

constexpr std::size_t ValueCount = 4096;  // a power of two: the index wraps with a mask

// The operands of each operation in the two formats, from the same doubles.
// Money-sized amounts and the monthly factor's base 1 + r/2 of a rate.
struct Operands {
  std::vector<double> amounts;
  std::vector<float> rates;
  std::vector<double> halfYears;
};

const Operands& operands() {
  static const Operands values = [] {
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> cents(1, 1e9);
    std::uniform_int_distribution<int> hundredths(1, 2000);
    Operands list;
    for (std::size_t i = 0; i < ValueCount; ++i) {
      list.amounts.push_back(std::round(cents(random)) / 100);
      list.rates.push_back(static_cast<float>(hundredths(random)) / 10000.0f);
      list.halfYears.push_back(1 + static_cast<double>(list.rates.back()) / 2);
    }
    return list;
  }();
  return values;
}

std::uint64_t mpfrCalls() {
  const quorvel::number_paths::FallbackCounts counts = quorvel::number_paths::fallbackCounts();
  return counts.arithmetic + counts.stores + counts.comparisons + counts.functions;
}

// Counts the MPFR calls of an Extended benchmark's loop, per iteration.
template <typename Number>
class FallbackCount {
 public:
  explicit FallbackCount(benchmark::State& state) : state_(state), before_(mpfrCalls()) {}
  FallbackCount(const FallbackCount&) = delete;
  FallbackCount& operator=(const FallbackCount&) = delete;
  ~FallbackCount() {
    if constexpr (std::same_as<Number, Extended>) {
      state_.counters["mpfr"] =
          benchmark::Counter(static_cast<double>(mpfrCalls() - before_), benchmark::Counter::kAvgIterations);
    }
  }

 private:
  benchmark::State& state_;
  std::uint64_t before_;
};

// What differs between the two formats: the store and the power.
double store(Extended value) { return quorvel::roundToDouble(value); }
double store(long double value) { return static_cast<double>(value); }
Extended raise(Extended base, Extended exponent) { return quorvel::power(base, exponent); }
long double raise(long double base, long double exponent) { return std::pow(base, exponent); }

template <typename Number>
std::vector<Number> converted(const std::vector<double>& values) {
  return std::vector<Number>(values.begin(), values.end());
}

// amount + halfYear, amount * halfYear or amount / halfYear.
template <typename Number, typename Operation>
void Arithmetic(benchmark::State& state) {
  const std::vector<Number> a = converted<Number>(operands().amounts);
  const std::vector<Number> b = converted<Number>(operands().halfYears);
  std::size_t i = 0;
  const FallbackCount<Number> count(state);
  for (auto _ : state) {
    benchmark::DoNotOptimize(Operation{}(a[i & (ValueCount - 1)], b[i & (ValueCount - 1)]));
    ++i;
  }
}

template <typename Number>
void Store(benchmark::State& state) {
  const std::vector<Number> a = converted<Number>(operands().amounts);
  const std::vector<Number> b = converted<Number>(operands().halfYears);
  std::vector<Number> products;
  for (std::size_t i = 0; i < ValueCount; ++i) products.push_back(a[i] * b[i]);
  std::size_t i = 0;
  const FallbackCount<Number> count(state);
  for (auto _ : state) benchmark::DoNotOptimize(store(products[i++ & (ValueCount - 1)]));
}

// The comparison table's monthly factor: (1 + r/2) to the single nearest 1/6.
template <typename Number>
void Power(benchmark::State& state) {
  const std::vector<Number> b = converted<Number>(operands().halfYears);
  const Number oneSixth = 1.0f / 6.0f;
  std::size_t i = 0;
  const FallbackCount<Number> count(state);
  for (auto _ : state) benchmark::DoNotOptimize(raise(b[i++ & (ValueCount - 1)], oneSixth));
}

// One stored step of the projection: value = rate * value + value.
template <typename Number>
void FormulaStep(benchmark::State& state) {
  const Operands& values = operands();
  std::size_t i = 0;
  const FallbackCount<Number> count(state);
  for (auto _ : state) {
    const double value = values.amounts[i & (ValueCount - 1)];
    benchmark::DoNotOptimize(store(Number(values.rates[i & (ValueCount - 1)]) * value + value));
    ++i;
  }
}

BENCHMARK_TEMPLATE(Arithmetic, Extended, std::plus<>)->Name("Add<Extended>");
BENCHMARK_TEMPLATE(Arithmetic, long double, std::plus<>)->Name("Add<long double>");
BENCHMARK_TEMPLATE(Arithmetic, Extended, std::multiplies<>)->Name("Multiply<Extended>");
BENCHMARK_TEMPLATE(Arithmetic, long double, std::multiplies<>)->Name("Multiply<long double>");
BENCHMARK_TEMPLATE(Arithmetic, Extended, std::divides<>)->Name("Divide<Extended>");
BENCHMARK_TEMPLATE(Arithmetic, long double, std::divides<>)->Name("Divide<long double>");
BENCHMARK_TEMPLATE(Store, Extended);
BENCHMARK_TEMPLATE(Store, long double);
BENCHMARK_TEMPLATE(Power, Extended);
BENCHMARK_TEMPLATE(Power, long double);
BENCHMARK_TEMPLATE(FormulaStep, Extended);
BENCHMARK_TEMPLATE(FormulaStep, long double);

}  // namespace

BENCHMARK_MAIN();
