#pragma once
// Inside the number model: the two ways to each result. The fast way works
// on the 64-bit significands in exact integer arithmetic and gives the result
// only where it is sure of every bit; otherwise it gives nothing, and MPFR
// works the result out, as every operation did before there was a fast way.
// number.cpp runs them in that order; the tests hold each fast result to
// MPFR's. Nothing above core/ includes this.
//
//   fastSum(1, 2^-70) -> 1 (decided: the 2^-70 is far below half a unit)
//   fastProduct(2^-16000, 2^-400) -> nothing (a denormal: MPFR rounds it)

#include <compare>
#include <cstdint>
#include <optional>

#include "core/number.h"
#include "core/wide_unsigned.h"

namespace quorvel::number_paths {

// The fast way. None of them raises a fault: where one would be raised, or
// a NaN, an infinity or a denormal is involved, they give nothing.
std::optional<Extended> fastSum(const Extended& a, const Extended& b);
std::optional<Extended> fastDifference(const Extended& a, const Extended& b);
std::optional<Extended> fastProduct(const Extended& a, const Extended& b);
std::optional<Extended> fastQuotient(const Extended& dividend, const Extended& divisor);
std::optional<double> fastDouble(const Extended& value);
std::optional<float> fastSingle(const Extended& value);
std::optional<Integer> fastInteger(const Extended& value);
std::optional<Extended> fastFloor(const Extended& value);
std::optional<std::partial_ordering> fastOrder(const Extended& a, const Extended& b);
// For a positive base and a non-zero exponent (the others are power's own).
std::optional<Extended> fastPower(const Extended& base, const Extended& exponent);
// For a positive value (the others are naturalLog's faults).
std::optional<Extended> fastNaturalLog(const Extended& value);
std::optional<Extended> fastExponential(const Extended& value);

// What power, naturalLog and exponential work out before they round:
// magnitude * 2^(scale - 128), the magnitude of 127 or 128 bits, within
// `bound` units of its last place of the exact result, as its derivation
// gives it (0: exact). The fast way rounds it only where a midpoint lies
// well outside that bound; the tests hold each bound to MPFR.
struct Approximation {
  wide::Wide magnitude = 0;
  int scale = 0;
  std::uint64_t bound = 0;
  bool negative = false;
};
// The same operands as the fast functions; nothing where they work out no
// approximation (beyond the fixed-point ranges, ln 1, e^0).
std::optional<Approximation> powerApproximation(const Extended& base, const Extended& exponent);
std::optional<Approximation> naturalLogApproximation(const Extended& value);
std::optional<Approximation> exponentialApproximation(const Extended& value);

// MPFR's way, as the operations had it before: the same results and faults
// (a quotient's divisor is never zero here: the operator checks that first).
Extended mpfrSum(const Extended& a, const Extended& b);
Extended mpfrDifference(const Extended& a, const Extended& b);
Extended mpfrProduct(const Extended& a, const Extended& b);
Extended mpfrQuotient(const Extended& dividend, const Extended& divisor);
// The nearest double or single; an infinity beyond its range (no fault).
double mpfrDouble(const Extended& value);
float mpfrSingle(const Extended& value);
Integer mpfrInteger(const Extended& value);
Extended mpfrFloor(const Extended& value);
std::partial_ordering mpfrOrder(const Extended& a, const Extended& b);
Extended mpfrPower(const Extended& base, const Extended& exponent);
Extended mpfrNaturalLog(const Extended& value);
Extended mpfrExponential(const Extended& value);

// How often the fast way gave nothing and MPFR was needed, counted per
// thread (a thread-local tally: no figure depends on it, and threads never
// share its cache line), from the thread's start.
struct FallbackCounts {
  std::uint64_t arithmetic = 0;  // + - * /
  std::uint64_t stores = 0;      // to double, single and 16-bit integer, and floorOf
  std::uint64_t comparisons = 0;
  std::uint64_t functions = 0;  // power, naturalLog and exponential
};
FallbackCounts fallbackCounts();

}  // namespace quorvel::number_paths
