#include "core/number.h"

// <cstdint> first: MPFR declares its intmax_t conversions only after it.
#include <cstdint>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <new>
#include <optional>
#include <ostream>
#include <type_traits>
#include <utility>

#include <mpfr.h>

#include "core/number_paths.h"
#include "core/power_tables.h"
#include "core/program_end.h"
#include "core/wide_unsigned.h"

namespace quorvel {

void raiseFault(const char* faultName) { throw Failure(faultName); }

namespace {

// The x87 extended format in MPFR's terms, where a regular value is
// 0.1xxx (binary) * 2^exponent: a 64-bit significand; the largest value lies
// below 2^16384 and the smallest denormal is 2^-16445 = 0.1 (binary) * 2^-16444.
constexpr mpfr_prec_t Precision = 64;
constexpr mpfr_exp_t SmallestExponent = -16444;
constexpr mpfr_exp_t LargestExponent = 16384;
// The smallest normal value is 0.1 (binary) * 2^-16381; below it the
// significand loses a bit for every step of the exponent.
constexpr mpfr_exp_t SmallestNormalExponent = -16381;

// The 80-bit layout: exponent bias, the all-ones exponent of infinities and
// NaNs, the sign bit, and the significand's integer bit.
constexpr int LayoutBias = 16383;
constexpr std::uint16_t LayoutSpecialExponent = 0x7FFF;
constexpr std::uint16_t LayoutSign = 0x8000;
constexpr std::uint64_t IntegerBit = std::uint64_t{1} << 63;
constexpr std::uint64_t QuietNaNBits = IntegerBit | (IntegerBit >> 1);
// A regular value is significand * 2^(exponent - 64) in MPFR's terms and
// significand * 2^(biased exponent - bias - 63) in the layout.
constexpr int LayoutExponentOffset = LayoutBias - 1;
// Denormals (biased exponent 0) have the exponent of the smallest normal.
constexpr int DenormalScale = 1 - LayoutBias - 63;

// MPFR keeps the 64-bit significand in as many limbs as its own size says,
// least significant first: one on a 64-bit machine, two where a limb has 32
// bits. They must hold it exactly, with no bit to spare (and no nail bits).
constexpr std::size_t LimbsPerSignificand = mpfr_custom_get_size(Precision) / sizeof(mp_limb_t);
static_assert(LimbsPerSignificand * sizeof(mp_limb_t) == mpfr_custom_get_size(Precision) &&
                  static_cast<mpfr_prec_t>(LimbsPerSignificand) * GMP_NUMB_BITS == Precision && GMP_NAIL_BITS == 0,
              "the significand's limbs hold exactly its 64 bits");
using SignificandLimbs = std::array<mp_limb_t, LimbsPerSignificand>;

SignificandLimbs limbsOf(std::uint64_t significand) {
  SignificandLimbs limbs{};
  for (std::size_t i = 0; i < LimbsPerSignificand; ++i) {
    limbs[i] = static_cast<mp_limb_t>(significand >> (i * GMP_NUMB_BITS));
  }
  return limbs;
}

std::uint64_t significandOf(const SignificandLimbs& limbs) {
  std::uint64_t significand = 0;
  for (std::size_t i = 0; i < LimbsPerSignificand; ++i) {
    significand |= static_cast<std::uint64_t>(limbs[i]) << (i * GMP_NUMB_BITS);
  }
  return significand;
}

static_assert(MPFR_ZERO_KIND == 2, "Extended() is +0 in MPFR's custom layout");

// MPFR's exponent range is its own state, not this program's: every
// operation that rounds sets it first, so each one rounds the same whatever
// ran before it.
void useExtendedRange() {
  mpfr_set_emin(SmallestExponent);
  mpfr_set_emax(LargestExponent);
}

using UnaryOperation = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
using BinaryOperation = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);

}  // namespace

// A finite non-zero value by its parts, as the fast path reads and writes
// it: the magnitude is significand / 2^64 * 2^exponent, top bit set.
struct FiniteParts {
  bool negative = false;
  int exponent = 0;
  std::uint64_t significand = 0;
};

// An MPFR number over limbs of its own, loaded from an Extended or written
// by an operation and read back: no allocation at all. Being Extended's one
// friend, it also lays the fast path's parts out as an Extended.
class ExtendedRegister {
 public:
  static bool isRegular(const Extended& value) { return value.kind_ == MPFR_REGULAR_KIND || value.kind_ == -MPFR_REGULAR_KIND; }
  static bool isZero(const Extended& value) { return value.kind_ == MPFR_ZERO_KIND || value.kind_ == -MPFR_ZERO_KIND; }
  static bool isNegative(const Extended& value) { return value.kind_ < 0; }
  // Of a regular value only.
  static FiniteParts partsOf(const Extended& value) { return {value.kind_ < 0, value.exponent_, value.significand_}; }
  static Extended fromParts(const FiniteParts& parts) {
    Extended value;
    value.significand_ = parts.significand;
    value.exponent_ = parts.exponent;
    value.kind_ = parts.negative ? -MPFR_REGULAR_KIND : MPFR_REGULAR_KIND;
    return value;
  }
  static Extended zero(bool negative) { return negative ? -Extended() : Extended(); }

  ExtendedRegister() { mpfr_custom_init_set(number_, MPFR_ZERO_KIND, 0, Precision, limbs_.data()); }
  explicit ExtendedRegister(const Extended& value) : limbs_(limbsOf(value.significand_)) {
    mpfr_custom_init_set(number_, value.kind_, value.exponent_, Precision, limbs_.data());
  }
  // number_ points at limbs_: a copy would share the other's limbs.
  ExtendedRegister(const ExtendedRegister&) = delete;
  ExtendedRegister& operator=(const ExtendedRegister&) = delete;

  mpfr_ptr get() { return number_; }
  mpfr_srcptr get() const { return number_; }

  Extended value() const {
    Extended value;
    value.kind_ = mpfr_custom_get_kind(number_);
    if (mpfr_regular_p(number_)) {
      value.exponent_ = static_cast<std::int32_t>(mpfr_custom_get_exp(number_));
      value.significand_ = significandOf(limbs_);
    }
    return value;
  }

  // The result of an operation that rounded to 64 bits with `ternary`,
  // rounded again to the denormal's shorter significand where it lies below
  // the normal range (the ternary keeps that from rounding twice); beyond
  // the range is the "Overflow" fault.
  Extended finished(int ternary) {
    mpfr_subnormalize(number_, ternary, MPFR_RNDN);
    if (mpfr_nan_p(number_) || mpfr_inf_p(number_)) raiseFault(FaultOverflow);
    return value();
  }

  static Extended unary(UnaryOperation operation, const Extended& operand) {
    useExtendedRange();
    const ExtendedRegister x(operand);
    ExtendedRegister result;
    return result.finished(operation(result.get(), x.get(), MPFR_RNDN));
  }

  static Extended binary(BinaryOperation operation, const Extended& left, const Extended& right) {
    useExtendedRange();
    const ExtendedRegister x(left);
    const ExtendedRegister y(right);
    ExtendedRegister result;
    return result.finished(operation(result.get(), x.get(), y.get(), MPFR_RNDN));
  }

 private:
  SignificandLimbs limbs_{};
  mpfr_t number_;
};

// Doubles and whole numbers convert in exactly, so they need no rounding:
// they are only laid out as MPFR lays a value out, the significand's top bit
// set, straight from the double's bits.
Extended::Extended(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const int sign = (bits >> 63) != 0 ? -1 : 1;
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0x7FF) {
    kind_ = fraction != 0 ? MPFR_NAN_KIND : sign * MPFR_INF_KIND;
  } else if (biased == 0 && fraction == 0) {
    kind_ = sign * MPFR_ZERO_KIND;
  } else if (biased == 0) {
    // A denormal, fraction * 2^-1074.
    const int leadingZeros = std::countl_zero(fraction);
    significand_ = fraction << leadingZeros;
    exponent_ = 64 - leadingZeros - 1074;
    kind_ = sign * MPFR_REGULAR_KIND;
  } else {
    significand_ = (fraction | (std::uint64_t{1} << 52)) << 11;  // 53 bits moved up: exact
    exponent_ = biased - 1022;
    kind_ = sign * MPFR_REGULAR_KIND;
  }
}

Extended Extended::fromMagnitude(std::uint64_t magnitude, bool negative) {
  Extended value;
  if (magnitude == 0) return value;
  const int leadingZeros = std::countl_zero(magnitude);
  value.significand_ = magnitude << leadingZeros;
  value.exponent_ = 64 - leadingZeros;
  value.kind_ = negative ? -MPFR_REGULAR_KIND : MPFR_REGULAR_KIND;
  return value;
}

Extended Extended::fromWhole(std::int64_t value) {
  // The magnitude in unsigned arithmetic: -2^63 has no positive int64.
  const std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  return fromMagnitude(magnitude, value < 0);
}

Extended Extended::fromWhole(std::uint64_t value) { return fromMagnitude(value, false); }

ExtendedBits Extended::bits() const {
  const std::uint16_t sign = kind_ < 0 ? LayoutSign : 0;
  switch (kind_ < 0 ? -kind_ : kind_) {
    case MPFR_NAN_KIND:
      return {LayoutSpecialExponent, QuietNaNBits};
    case MPFR_INF_KIND:
      return {static_cast<std::uint16_t>(sign | LayoutSpecialExponent), IntegerBit};
    case MPFR_ZERO_KIND:
      return {sign, 0};
    default:
      break;
  }
  if (exponent_ < SmallestNormalExponent) {
    return {sign, significand_ >> (SmallestNormalExponent - exponent_)};
  }
  return {static_cast<std::uint16_t>(sign | (exponent_ + LayoutExponentOffset)), significand_};
}

Extended Extended::fromBits(ExtendedBits bits) {
  const int biased = bits.signAndExponent & LayoutSpecialExponent;
  const bool negative = (bits.signAndExponent & LayoutSign) != 0;
  ExtendedRegister exact;
  if (biased == LayoutSpecialExponent) {
    if ((bits.significand << 1) == 0) {
      mpfr_set_inf(exact.get(), negative ? -1 : 1);
    } else {
      mpfr_set_nan(exact.get());
    }
    return exact.value();
  }
  const long scale = biased == 0 ? DenormalScale : biased - LayoutBias - 63;
  mpfr_set_uj_2exp(exact.get(), bits.significand, scale, MPFR_RNDN);  // exact: 64 bits
  if (negative) mpfr_neg(exact.get(), exact.get(), MPFR_RNDN);
  return exact.value();
}

// ---- The fast path: exact integer arithmetic on the significands ----------
//
// Every result below is worked out exactly (or with the bits it drops only
// noted as present), then rounded once, so it is the correctly rounded one by
// construction. Whatever lies outside the normal range (a denormal result,
// an overflow), and every NaN or infinity, is left to MPFR.

namespace {

using wide::Wide;

std::optional<Extended> normalOrNothing(const FiniteParts& parts) {
  if (parts.exponent < SmallestNormalExponent || parts.exponent > LargestExponent) return std::nullopt;
  return ExtendedRegister::fromParts(parts);
}

// (magnitude + t) * 2^scale, where t in [0, 1) is non-zero only when
// `sticky`, rounded to 64 bits, to nearest with ties to even. The magnitude
// is non-zero, and at least 2^64 when sticky, so that the rounding bit is
// one of its own and t only ever breaks a tie.
//   magnitude 2^64 + 1, not sticky -> 2^63 (a tie, kept even); sticky -> 2^63 + 1
std::optional<Extended> rounded(Wide magnitude, int scale, bool sticky, bool negative) {
  const int top = wide::topBit(magnitude);
  FiniteParts parts{negative, scale + top + 1, 0};
  if (top <= 63) {
    parts.significand = wide::lowHalf(magnitude) << (63 - top);
    return normalOrNothing(parts);
  }
  // Moved up to the top of the word: the high half is the 64-bit
  // significand, the low half what lies below it (nothing is lost).
  const Wide aligned = magnitude << (127 - top);
  parts.significand = wide::highHalf(aligned);
  const std::uint64_t below = wide::lowHalf(aligned);
  if (below > IntegerBit || (below == IntegerBit && (sticky || (parts.significand & 1) != 0))) {
    if (++parts.significand == 0) {
      parts.significand = IntegerBit;
      ++parts.exponent;
    }
  }
  return normalOrNothing(parts);
}

bool magnitudeBelow(const FiniteParts& a, const FiniteParts& b) {
  return a.exponent != b.exponent ? a.exponent < b.exponent : a.significand < b.significand;
}

// Both significands moved up 62 places, the smaller one then down by the
// exponents' distance: the sum or difference stays below 2^127. Bits of the
// smaller shifted out below place 0 are only noted (sticky): they exist only
// when the distance exceeds 62, and then the result has at least 124 bits,
// so they lie far below its rounding bit. A difference takes one unit off
// for them, so that the exact value lies strictly between that and one more.
std::optional<Extended> sumOfRegulars(FiniteParts a, FiniteParts b) {
  if (magnitudeBelow(a, b)) std::swap(a, b);
  constexpr int Headroom = 62;
  const int apart = a.exponent - b.exponent;
  const Wide larger = Wide{a.significand} << Headroom;
  Wide smaller = 0;
  bool sticky = true;
  if (apart < 127) {
    smaller = (Wide{b.significand} << Headroom) >> apart;
    const int lost = apart - Headroom;
    sticky = lost > 0 && (lost >= 64 || (b.significand << (64 - lost)) != 0);
  }
  const int scale = a.exponent - 64 - Headroom;
  if (a.negative == b.negative) return rounded(larger + smaller, scale, sticky, a.negative);
  const Wide difference = larger - smaller - Wide{sticky ? 1u : 0u};
  if (difference == 0) return Extended();  // x - x is +0 when rounding to nearest
  return rounded(difference, scale, sticky, a.negative);
}

// The sign of the result of * or / is the operands' signs combined.
bool signsDiffer(const Extended& a, const Extended& b) {
  return ExtendedRegister::isNegative(a) != ExtendedRegister::isNegative(b);
}

number_paths::FallbackCounts& fallbacks() {
  thread_local number_paths::FallbackCounts counts;
  return counts;
}

// The fast result where there is one, else MPFR's, counted.
template <typename Result, typename Mpfr>
Result fastOrMpfr(std::optional<Result> fast, std::uint64_t& fallbackCount, const Mpfr& mpfr) {
  if (fast) return *fast;
  ++fallbackCount;
  return mpfr();
}

// A finite non-zero value rounded to a binary format of `precision` bits
// whose normal values have MPFR exponents lowest to highest: the format's
// bits without the sign, or nothing for a denormal or an overflow.
//   1 + 2^-53 to double (53, -1021, 1024) -> 0x3FF0000000000000 (a tie, kept even)
std::optional<std::uint64_t> storedMagnitude(const FiniteParts& value, int precision, int lowest, int highest) {
  const int dropped = 64 - precision;
  std::uint64_t kept = value.significand >> dropped;
  const std::uint64_t rest = value.significand & ((std::uint64_t{1} << dropped) - 1);
  const std::uint64_t half = std::uint64_t{1} << (dropped - 1);
  int exponent = value.exponent;
  if (rest > half || (rest == half && (kept & 1) != 0)) {
    if ((++kept >> precision) != 0) {
      kept >>= 1;
      ++exponent;
    }
  }
  if (exponent < lowest || exponent > highest) return std::nullopt;
  const int fractionBits = precision - 1;
  const auto biasedExponent = static_cast<std::uint64_t>(exponent - lowest + 1);
  return (biasedExponent << fractionBits) | (kept & ((std::uint64_t{1} << fractionBits) - 1));
}

}  // namespace

// ---- The fast path for power: fixed-point logarithm and exponential -------
//
// x^y = 2^(y log2 x), worked in 128-bit fixed point with every error
// counted, in units of 2^-128 ("units"), as each step's comment gives it.
// Each truncating product (fractionProduct) is off by less than a unit, each
// table entry by less than a unit. The result is the
// value 1 + M (M a fraction) times 2^n, known within `bound` units; where no
// rounding boundary of the 64-bit significand lies within the bound, it is
// the correctly rounded result (Ziv's test, with the a-priori bound in
// place of a second, wider evaluation). Otherwise, and for everything
// outside the fixed-point ranges below, MPFR decides.

namespace {

// The 256-bit product of two 128-bit numbers, in halves.
struct FullProduct {
  Wide high;
  Wide low;
};

FullProduct fullProduct(Wide a, Wide b) {
  const std::uint64_t a1 = wide::highHalf(a), a0 = wide::lowHalf(a);
  const std::uint64_t b1 = wide::highHalf(b), b0 = wide::lowHalf(b);
  const Wide lowest = wide::product(a0, b0);
  const Wide cross1 = wide::product(a1, b0);
  const Wide cross0 = wide::product(a0, b1);
  const Wide middle = Wide{wide::highHalf(lowest)} + Wide{wide::lowHalf(cross1)} + Wide{wide::lowHalf(cross0)};
  return {wide::product(a1, b1) + Wide{wide::highHalf(cross1)} + Wide{wide::highHalf(cross0)} + (middle >> 64),
          wide::fromHalves(wide::lowHalf(middle), wide::lowHalf(lowest))};
}

// floor(a * b / 2^128) for fractions a, b (value * 2^128): exact floor of the
// product, so less than a unit below it.
Wide fractionProduct(Wide a, Wide b) { return fullProduct(a, b).high; }

// ln(1 + u) for the fraction u is reduced from ln m, m in [1, 2), by a table
// of 2^7 short reciprocals r_k = R_k / 2^16 with R_k = ceil(2^23 / (128 + k)):
// for m in [1 + k/128, 1 + (k+1)/128), m r_k lies in [1, 1 + 2^-6), and
// m r_k - 1 is exact in 122 fraction bits.
constexpr int ReductionBits = 7;
constexpr int ReciprocalCount = 1 << ReductionBits;
constexpr std::uint64_t reciprocalNumerator(int k) {
  return ((std::uint64_t{1} << 23) + 128 + static_cast<std::uint64_t>(k) - 1) / (128 + static_cast<std::uint64_t>(k));
}
// ln(1 + u) = u - u^2/2 + u^3/3 - ...: after the u^20 term the rest is below
// u^21 / 21 < 2^-126 / 21, a tenth of a unit.
constexpr int LogTerms = 20;
// 2^f for f in [0, 1) is reduced by a table of 2^(j/64) to exp(w), w in
// [0, ln 2 / 64): after the w^14/14! term the rest is below 2^-137.
constexpr int ExponentialTableBits = 6;
constexpr int ExponentialTerms = 14;

// The constants as fractions, each the floor of its value times 2^128: the
// tables of core/power_tables.h, and the series' coefficients worked out
// here (exactly: the floor of 2^128 / d by two 64-bit divisions).
struct PowerTables {
  std::array<Wide, ReciprocalCount> logOfReciprocal{};  // ln(1 / r_k) = ln(2^16 / R_k), in [0, ln 2)
  std::array<Wide, 1 << ExponentialTableBits> twoToTheSixtyFourth{};  // 2^(j/64) - 1
  std::array<Wide, LogTerms + 1> reciprocals{};  // 1/j, from j = 2
  std::array<Wide, ExponentialTerms + 1> reciprocalFactorials{};  // 1/j!, from j = 2
  Wide ln2;
  Wide inverseLn2MinusOne;  // 1/ln 2 - 1
};

Wide fractionOf(const power_tables::Words& words) { return wide::fromHalves(words.high, words.low); }

// floor(2^128 / divisor) for a divisor of at least 2.
Wide oneOver(std::uint64_t divisor) {
  std::uint64_t remainder = 0;
  const std::uint64_t high = wide::quotient(1, 0, divisor, remainder);
  const std::uint64_t low = wide::quotient(remainder, 0, divisor, remainder);
  return wide::fromHalves(high, low);
}

PowerTables gatheredTables() {
  PowerTables tables;
  for (std::size_t k = 0; k < tables.logOfReciprocal.size(); ++k) {
    tables.logOfReciprocal[k] = fractionOf(power_tables::LogOfReciprocal[k]);
  }
  for (std::size_t j = 0; j < tables.twoToTheSixtyFourth.size(); ++j) {
    tables.twoToTheSixtyFourth[j] = fractionOf(power_tables::TwoToTheSixtyFourthMinusOne[j]);
  }
  for (int j = 2; j <= LogTerms; ++j) tables.reciprocals[j] = oneOver(static_cast<std::uint64_t>(j));
  std::uint64_t factorial = 1;
  for (int j = 2; j <= ExponentialTerms; ++j) {
    factorial *= static_cast<std::uint64_t>(j);  // 14! < 2^37
    tables.reciprocalFactorials[j] = oneOver(factorial);
  }
  tables.ln2 = fractionOf(power_tables::Ln2);
  tables.inverseLn2MinusOne = fractionOf(power_tables::InverseLn2MinusOne);
  return tables;
}

const PowerTables& powerTables() {
  static const PowerTables tables = gatheredTables();  // constants: the same for every thread
  return tables;
}

// log2 m for the significand of a value, m = significand / 2^63 in [1, 2):
// a fraction within 9 units of log2 m.
//   ln(1 + u) by Horner's rule in unsigned steps, t_j = 1/j - u t_(j+1): each
//   t_j is positive and off by at most 2 / (1 - u) < 2.04 units, and
//   u - u (u t_2) by at most 1.02 + 0.1 (the series' rest); with ln(1/r_k)
//   (1 unit) the natural log is within 2.2 units, and times 1/ln 2 =
//   1 + (1/ln 2 - 1) (a product of 1 unit and the constant's 1 unit) within
//   2.2 * 1.443 + 2 < 9.
Wide log2OfSignificand(std::uint64_t significand, const PowerTables& tables) {
  const int k = static_cast<int>((significand >> (63 - ReductionBits)) & (ReciprocalCount - 1));
  // m r_k - 1 = (significand R_k - 2^79) / 2^79, below 2^73 / 2^79.
  const Wide u = (wide::product(significand, reciprocalNumerator(k)) - (Wide{1} << 79)) << 49;
  Wide t = tables.reciprocals[LogTerms];
  for (int j = LogTerms - 1; j >= 2; --j) t = tables.reciprocals[j] - fractionProduct(u, t);
  const Wide naturalLog = tables.logOfReciprocal[k] + (u - fractionProduct(u, fractionProduct(u, t)));
  return naturalLog + fractionProduct(naturalLog, tables.inverseLn2MinusOne);
}

// 2^f - 1 for a fraction f, within 9 units, or nothing where it may reach 1
// (f within a few units of 1). 2^f = 2^(j/64) exp(w), w = (f - j/64) ln 2 below
// 0.011 and within 1.02 units; exp(w) - 1 = w + w (w h_2), h by Horner's rule
// on 1/j! (each h_j within 2.5 units), within 1.02 + 1 + 0.02 < 3 units; then
// (1 + D)(1 + E) - 1 = D + E + D E within 1 + 3 + 4.02 units.
std::optional<Wide> twoToTheFractionMinusOne(Wide f, const PowerTables& tables) {
  constexpr int RestBits = 128 - ExponentialTableBits;
  const auto j = static_cast<std::size_t>(wide::highHalf(f) >> (64 - ExponentialTableBits));
  const Wide w = fractionProduct(f & ((Wide{1} << RestBits) - 1), tables.ln2);
  Wide h = tables.reciprocalFactorials[ExponentialTerms];
  for (int i = ExponentialTerms - 1; i >= 2; --i) h = tables.reciprocalFactorials[i] + fractionProduct(w, h);
  const Wide e = w + fractionProduct(w, fractionProduct(w, h));
  const Wide d = tables.twoToTheSixtyFourth[j];
  const Wide sum = d + e;
  const Wide result = sum + fractionProduct(d, e);
  if (sum < d || result < sum) return std::nullopt;  // carried past 1
  return result;
}

// A number in [0, 2^15) as a whole part and a fraction.
struct FixedPoint {
  std::uint64_t whole = 0;
  Wide fraction = 0;
};

// A magnitude to 128 significant bits: significand * 2^(scale - 128), top
// bit set.
struct WideFloat {
  Wide significand = 0;
  int scale = 0;
};

// Every bound above and below is its derivation's, step by step; the
// decision takes 16 times it and 64 units more. A slip in a derivation (a
// term forgotten, a unit counted in the wrong place) shows only at operands
// within the bound of a midpoint, which no random test reaches, so the
// margin is what covers it; it costs nothing measurable, as the 128 bits
// leave about 60 beyond what a 64-bit rounding needs. Bounds too large for
// the margin to fit in the 64 bits below the significand decide nothing.
constexpr std::uint64_t MarginFactor = 16;
constexpr std::uint64_t MarginUnits = 64;
constexpr std::uint64_t LargestBound = std::uint64_t{1} << 56;

// (magnitude + t) * 2^(scale - 128) for a magnitude of 127 or 128 bits,
// known only within `bound` units of its last place either way, rounded to
// 64 bits: decided unless a midpoint of two 64-bit values lies within the
// widened bound (at most 2^61 units, far below half a unit of the 64-bit
// value, so that going past a power of two changes nothing).
std::optional<Extended> roundedWithin(Wide magnitude, int scale, std::uint64_t bound, bool negative) {
  if (bound > LargestBound) return std::nullopt;
  const std::uint64_t widened = bound * MarginFactor + MarginUnits;
  const int top = wide::topBit(magnitude);
  // As in rounded: the significand above, what lies below it beneath, the
  // bound moved up with them.
  const Wide aligned = magnitude << (127 - top);
  const std::uint64_t below = wide::lowHalf(aligned);
  const std::uint64_t distance = below > IntegerBit ? below - IntegerBit : IntegerBit - below;
  if (distance <= widened << (127 - top)) return std::nullopt;
  FiniteParts parts{negative, scale - 128 + top + 1, wide::highHalf(aligned)};
  if (below > IntegerBit && ++parts.significand == 0) {
    parts.significand = IntegerBit;
    ++parts.exponent;
  }
  return normalOrNothing(parts);
}

// The rounded result an approximation proves, or nothing: exact ones
// round as they are, ties included.
std::optional<Extended> decided(const std::optional<number_paths::Approximation>& approximation) {
  if (!approximation) return std::nullopt;
  const auto& [magnitude, scale, bound, negative] = *approximation;
  if (bound == 0) return rounded(magnitude, scale - 128, false, negative);
  return roundedWithin(magnitude, scale, bound, negative);
}

// |log2 x| of a positive x, and its sign; within 9 units plus 2 |log2 x|
// units (the bits cut to 128 significant ones), or nothing for x = 1.
std::optional<WideFloat> log2Magnitude(const FiniteParts& x, const PowerTables& tables, bool& negative) {
  // log2 x = e + log2 m, x = m 2^e; |log2 x| as a whole part and a fraction.
  const int e = x.exponent - 1;
  const Wide logOfSignificand = log2OfSignificand(x.significand, tables);
  negative = e < 0;
  FixedPoint magnitude;
  if (!negative) {
    magnitude = {static_cast<std::uint64_t>(e), logOfSignificand};
  } else if (logOfSignificand == 0) {
    magnitude = {static_cast<std::uint64_t>(-e), 0};
  } else {
    magnitude = {static_cast<std::uint64_t>(-e - 1), Wide{0} - logOfSignificand};  // 1 - F: exact
  }
  if (magnitude.whole == 0) {
    if (magnitude.fraction == 0) return std::nullopt;
    const int top = wide::topBit(magnitude.fraction);
    return WideFloat{magnitude.fraction << (127 - top), top - 127};
  }
  const int wholeBits = 64 - std::countl_zero(magnitude.whole);
  return WideFloat{(Wide{magnitude.whole} << (128 - wholeBits)) | (magnitude.fraction >> wholeBits), wholeBits};
}

// 2^t for t = ±productTop * 2^productShift (productTop of 127 or 128 bits)
// known within tError units of 2^-128, or nothing where |t| reaches 2^15
// (overflow or underflow) or 2^f - 1 may reach 1.
std::optional<number_paths::Approximation> twoToThe(Wide productTop, int productShift, bool tNegative,
                                                    std::uint64_t tError, const PowerTables& tables) {
  const int tExponent = productShift + wide::topBit(productTop) + 1;  // |t| < 2^tExponent
  if (tExponent > 15) return std::nullopt;  // beyond 2^15: overflow or underflow
  // |t| as a whole part and a fraction: the fraction's bits below 2^-128 cut
  // off, less than a unit.
  const int fractionPlaces = -productShift;  // productTop's bits below the point, at least 112
  FixedPoint magnitude;
  if (fractionPlaces < 128) {
    magnitude = {wide::lowHalf(productTop >> fractionPlaces), productTop << (128 - fractionPlaces)};
  } else if (fractionPlaces == 128) {
    magnitude.fraction = productTop;
  } else if (fractionPlaces < 256) {
    magnitude.fraction = productTop >> (fractionPlaces - 128);
  }
  // t = n + f with f in [0, 1).
  long n = static_cast<long>(magnitude.whole);
  Wide f = magnitude.fraction;
  if (tNegative) {
    n = -n;
    if (f != 0) {
      n -= 1;
      f = Wide{0} - f;
    }
  }
  // 2^t is off by less than 1.5 (tError + 1) units (2^eps - 1 < 0.7 eps,
  // times 2^f < 2), and 2^f - 1 by 9 units more.
  const std::uint64_t bound = 9 + (tError + 1) + (tError + 1) / 2 + 1;
  const std::optional<Wide> fractionPart = twoToTheFractionMinusOne(f, tables);
  if (!fractionPart) return std::nullopt;
  // 1 + M as 128 bits, the last of M cut (one unit of those more).
  const Wide magnitudeOfResult = (Wide{1} << 127) | (*fractionPart >> 1);
  return number_paths::Approximation{magnitudeOfResult, static_cast<int>(n) + 1, bound / 2 + 2, false};
}

// ---- Whole exponents: repeated squaring on 128-bit significands ----------
//
// Each product of two 128-bit significands keeps its top 128 bits, off by
// less than 2^-127 of it; an operand off by a and one off by b (in units of
// 2^-127, relative) give a product off by a + b + 1, and one unit more
// covers the products of the errors while they stay below 2^-64. Where no
// product dropped a bit, the power is exact and rounds exactly, ties
// included.

// A power's running value, significand * 2^(scale - 128) (the significand's
// top bit set), with its error in units of 2^-127 of it, 0 when exact.
struct BoundedValue {
  WideFloat value;
  std::uint64_t error = 0;
  bool exact = true;
};

BoundedValue productOf(const BoundedValue& a, const BoundedValue& b) {
  const FullProduct p = fullProduct(a.value.significand, b.value.significand);
  BoundedValue result;
  const bool topBitSet = (wide::highHalf(p.high) >> 63) != 0;  // else the top bit is the next one down
  if (topBitSet) {
    result.value = {p.high, a.value.scale + b.value.scale};
    result.exact = a.exact && b.exact && p.low == 0;
  } else {
    result.value = {(p.high << 1) | (p.low >> 127), a.value.scale + b.value.scale - 1};
    result.exact = a.exact && b.exact && (p.low << 1) == 0;
  }
  result.error = result.exact ? 0 : a.error + b.error + 2;
  return result;
}

// 1 / x for a 64-bit significand: floor(2^191 / significand) to 128 bits,
// exact only for a power of two.
BoundedValue reciprocalOf(const FiniteParts& x) {
  if (x.significand == IntegerBit) return {{Wide{1} << 127, 2 - x.exponent}, 0, true};
  std::uint64_t remainder = 0;
  const std::uint64_t high = wide::quotient(IntegerBit, 0, x.significand, remainder);
  const std::uint64_t low = wide::quotient(remainder, 0, x.significand, remainder);
  return {{wide::fromHalves(high, low), 1 - x.exponent}, remainder == 0 ? 0u : 1u, remainder == 0};
}

// The magnitude of a whole exponent below 2^16, or nothing.
std::optional<std::uint64_t> wholeExponent(const FiniteParts& y) {
  if (y.exponent < 1 || y.exponent > 16 || (y.significand << y.exponent) != 0) return std::nullopt;
  return y.significand >> (64 - y.exponent);
}

// x^n, n a whole number from 1 to 2^16 - 1, or its reciprocal, by squaring
// from the exponent's top bit down; a negative x gives a negative odd power.
std::optional<number_paths::Approximation> wholePower(const FiniteParts& x, std::uint64_t n, bool reciprocal) {
  constexpr int BeyondRange = 20000;  // a scale past this has overflowed or underflowed for certain
  const BoundedValue base = reciprocal ? reciprocalOf(x) : BoundedValue{{Wide{x.significand} << 64, x.exponent}, 0, true};
  BoundedValue power = base;
  for (int bit = 62 - std::countl_zero(n); bit >= 0; --bit) {
    power = productOf(power, power);
    if (((n >> bit) & 1) != 0) power = productOf(power, base);
    if (power.value.scale > BeyondRange || power.value.scale < -BeyondRange) return std::nullopt;
  }
  const bool negative = x.negative && (n & 1) != 0;
  // Off by 2 error units of the significand's last place at most; exact
  // with no error at all.
  const std::uint64_t bound = power.exact ? 0 : 2 * power.error + 1;
  return number_paths::Approximation{power.value.significand, power.value.scale, bound, negative};
}

std::optional<number_paths::Approximation> powerOfPositive(const FiniteParts& x, const FiniteParts& y) {
  // |y| beyond 2^40 leaves too few bits of log2 x to decide by (and any x
  // not within 2^-25 of 1 overflows or underflows anyway).
  if (y.exponent > 40) return std::nullopt;
  const PowerTables& tables = powerTables();
  bool logNegative = false;
  const std::optional<WideFloat> logOfX = log2Magnitude(x, tables, logNegative);
  if (!logOfX) return number_paths::Approximation{Wide{1} << 127, 1, 0, false};  // 1^y = 1 exactly
  // |t| = |y log2 x|: the top 128 bits of the 192-bit product, off by less
  // than 2^-126 of |t|.
  const Wide lowProduct = wide::product(y.significand, wide::lowHalf(logOfX->significand));
  const Wide productTop = wide::product(y.significand, wide::highHalf(logOfX->significand)) + Wide{wide::highHalf(lowProduct)};
  const int productShift = y.exponent + logOfX->scale - 128;  // |t| = productTop * 2^productShift
  // The error of t, in units: |y| (9 + 2 |log2 x|) from log2 x, 4 |t| from
  // the product, with |y| < 2^yExponent and |t| < 2^15.
  const std::uint64_t yBound = std::uint64_t{1} << std::max(y.exponent, 0);
  const std::uint64_t tError = 9 * yBound + 6 * (std::uint64_t{1} << 15);
  return twoToThe(productTop, productShift, logNegative != y.negative, tError, tables);
}

// ln x = ln 2 |log2 x|: the product off by a unit of its 127 bits and ln 2's
// unit, so the whole within 9 units + 2^-124 of |ln x| (relative), which at
// |log2 x| >= 2^(scale - 1) is 18 2^-scale + 16 units of the product's last
// place.
std::optional<number_paths::Approximation> logOfPositive(const FiniteParts& x) {
  const PowerTables& tables = powerTables();
  bool negative = false;
  const std::optional<WideFloat> logOfX = log2Magnitude(x, tables, negative);
  if (!logOfX) return std::nullopt;  // ln 1 = +0: naturalLog's own
  if (logOfX->scale < -50) return std::nullopt;  // too close to 1 for the bound
  const std::uint64_t bound = 18 * (std::uint64_t{1} << std::max(-logOfX->scale, 0)) + 17;
  return number_paths::Approximation{fractionProduct(logOfX->significand, tables.ln2), logOfX->scale, bound, negative};
}

// e^x = 2^(x / ln 2): |t| = |x| (1 + (1/ln 2 - 1)) to 127 or 128 bits, off
// by 2.5 of their last units (the constant's unit, two floors), so by
// 10 |t| < 10 2^15 units of 2^-128 where twoToThe goes on.
std::optional<number_paths::Approximation> exponentialOf(const FiniteParts& x) {
  const PowerTables& tables = powerTables();
  if (x.exponent > 15) return std::nullopt;  // |x| > 2^15: overflow or underflow
  const Wide productTop =
      (Wide{x.significand} << 63) + (fractionProduct(Wide{x.significand} << 64, tables.inverseLn2MinusOne) >> 1);
  return twoToThe(productTop, x.exponent - 127, x.negative, 10 * (std::uint64_t{1} << 15) + 1, tables);
}

// A value stored in a double or a single, or nothing for a denormal, an
// overflow, a NaN or an infinity.
template <typename Format>
std::optional<Format> storedIn(const Extended& value) {
  using FormatBits = std::conditional_t<sizeof(Format) == 8, std::uint64_t, std::uint32_t>;
  static_assert(sizeof(FormatBits) == sizeof(Format) && std::numeric_limits<Format>::is_iec559);
  if (ExtendedRegister::isZero(value)) return ExtendedRegister::isNegative(value) ? -Format{0} : Format{0};
  if (!ExtendedRegister::isRegular(value)) return std::nullopt;
  const FiniteParts parts = ExtendedRegister::partsOf(value);
  // The limits' exponents are MPFR's kind: 0.1 (binary) * 2^min_exponent is the smallest normal.
  const std::optional<std::uint64_t> magnitude =
      storedMagnitude(parts, std::numeric_limits<Format>::digits, std::numeric_limits<Format>::min_exponent,
                      std::numeric_limits<Format>::max_exponent);
  if (!magnitude) return std::nullopt;
  const FormatBits sign = parts.negative ? FormatBits{1} << (8 * sizeof(FormatBits) - 1) : 0;
  return std::bit_cast<Format>(static_cast<FormatBits>(static_cast<FormatBits>(*magnitude) | sign));
}

}  // namespace

namespace number_paths {

std::optional<Extended> fastSum(const Extended& a, const Extended& b) {
  const bool aRegular = ExtendedRegister::isRegular(a);
  const bool bRegular = ExtendedRegister::isRegular(b);
  if (aRegular && bRegular) return sumOfRegulars(ExtendedRegister::partsOf(a), ExtendedRegister::partsOf(b));
  const bool aZero = ExtendedRegister::isZero(a);
  const bool bZero = ExtendedRegister::isZero(b);
  if (aZero && bZero) return ExtendedRegister::zero(ExtendedRegister::isNegative(a) && ExtendedRegister::isNegative(b));
  if (aZero && bRegular) return b;
  if (bZero && aRegular) return a;
  return std::nullopt;
}

std::optional<Extended> fastDifference(const Extended& a, const Extended& b) { return fastSum(a, -b); }

std::optional<Extended> fastProduct(const Extended& a, const Extended& b) {
  const bool aRegular = ExtendedRegister::isRegular(a);
  const bool bRegular = ExtendedRegister::isRegular(b);
  if (aRegular && bRegular) {
    const FiniteParts x = ExtendedRegister::partsOf(a);
    const FiniteParts y = ExtendedRegister::partsOf(b);
    // Two 64-bit significands multiply exactly into 127 or 128 bits.
    return rounded(wide::product(x.significand, y.significand), x.exponent + y.exponent - 128, false, signsDiffer(a, b));
  }
  if ((aRegular || ExtendedRegister::isZero(a)) && (bRegular || ExtendedRegister::isZero(b))) {
    return ExtendedRegister::zero(signsDiffer(a, b));
  }
  return std::nullopt;
}

std::optional<Extended> fastQuotient(const Extended& dividend, const Extended& divisor) {
  if (!ExtendedRegister::isRegular(divisor)) return std::nullopt;
  if (ExtendedRegister::isZero(dividend)) return ExtendedRegister::zero(signsDiffer(dividend, divisor));
  if (!ExtendedRegister::isRegular(dividend)) return std::nullopt;
  const FiniteParts x = ExtendedRegister::partsOf(dividend);
  const FiniteParts y = ExtendedRegister::partsOf(divisor);
  // A 64-bit quotient of the dividend's significand moved up 63 or 64
  // places (as it is the larger or not), then one bit more from the
  // remainder; what remains after that bit only breaks a tie.
  std::uint64_t remainder = 0;
  const bool atLeast = x.significand >= y.significand;
  const std::uint64_t quotient = atLeast ? wide::quotient(x.significand >> 1, x.significand << 63, y.significand, remainder)
                                         : wide::quotient(x.significand, 0, y.significand, remainder);
  const bool nextBit = remainder >= y.significand - remainder;  // 2 * remainder >= divisor, without overflow
  const std::uint64_t rest = nextBit ? remainder - (y.significand - remainder) : remainder + remainder;
  const Wide quotientBits = (Wide{quotient} << 1) | Wide{nextBit ? 1u : 0u};
  const int scale = x.exponent - y.exponent - (atLeast ? 63 : 64) - 1;
  return rounded(quotientBits, scale, rest != 0, signsDiffer(dividend, divisor));
}

std::optional<double> fastDouble(const Extended& value) { return storedIn<double>(value); }
std::optional<float> fastSingle(const Extended& value) { return storedIn<float>(value); }

std::optional<Integer> fastInteger(const Extended& value) {
  if (ExtendedRegister::isZero(value)) return Integer{0};
  if (!ExtendedRegister::isRegular(value)) return std::nullopt;
  const FiniteParts parts = ExtendedRegister::partsOf(value);
  // 2^16 and above is beyond the 16-bit range: MPFR's way raises the fault.
  if (parts.exponent > 16) return std::nullopt;
  std::uint64_t whole = 0;
  if (parts.exponent == 0) {
    whole = parts.significand > IntegerBit ? 1 : 0;  // in [1/2, 1): exactly 1/2 is a tie, to even 0
  } else if (parts.exponent > 0) {
    const int dropped = 64 - parts.exponent;
    whole = parts.significand >> dropped;
    const std::uint64_t rest = parts.significand & ((std::uint64_t{1} << dropped) - 1);
    const std::uint64_t half = std::uint64_t{1} << (dropped - 1);
    if (rest > half || (rest == half && (whole & 1) != 0)) ++whole;
  }
  const std::uint64_t largest = parts.negative ? std::uint64_t{1} << 15 : (std::uint64_t{1} << 15) - 1;
  if (whole > largest) return std::nullopt;
  return static_cast<Integer>(parts.negative ? -static_cast<int>(whole) : static_cast<int>(whole));
}

std::optional<Extended> fastFloor(const Extended& value) {
  if (ExtendedRegister::isZero(value)) return value;
  if (!ExtendedRegister::isRegular(value)) return std::nullopt;
  FiniteParts parts = ExtendedRegister::partsOf(value);
  if (parts.exponent >= 64) return value;  // whole already
  if (parts.exponent <= 0) return parts.negative ? Extended(-1) : Extended();  // in (-1, 1)
  const std::uint64_t fractionBits = (std::uint64_t{1} << (64 - parts.exponent)) - 1;
  const bool whole = (parts.significand & fractionBits) == 0;
  parts.significand &= ~fractionBits;
  // Below a negative value with a fraction lies the next whole number down.
  if (parts.negative && !whole) {
    parts.significand += fractionBits + 1;
    if (parts.significand == 0) {
      parts.significand = IntegerBit;
      ++parts.exponent;
    }
  }
  return ExtendedRegister::fromParts(parts);
}

std::optional<std::partial_ordering> fastOrder(const Extended& a, const Extended& b) {
  const bool aZero = ExtendedRegister::isZero(a);
  const bool bZero = ExtendedRegister::isZero(b);
  if (!(aZero || ExtendedRegister::isRegular(a)) || !(bZero || ExtendedRegister::isRegular(b))) return std::nullopt;
  if (aZero && bZero) return std::partial_ordering::equivalent;  // -0 == +0
  const std::partial_ordering aBelowB = std::partial_ordering::less;
  const std::partial_ordering aAboveB = std::partial_ordering::greater;
  if (aZero) return ExtendedRegister::isNegative(b) ? aAboveB : aBelowB;
  if (bZero) return ExtendedRegister::isNegative(a) ? aBelowB : aAboveB;
  const FiniteParts x = ExtendedRegister::partsOf(a);
  const FiniteParts y = ExtendedRegister::partsOf(b);
  if (x.negative != y.negative) return x.negative ? aBelowB : aAboveB;
  if (x.exponent == y.exponent && x.significand == y.significand) return std::partial_ordering::equivalent;
  return magnitudeBelow(x, y) != x.negative ? aBelowB : aAboveB;
}

Extended mpfrSum(const Extended& a, const Extended& b) { return ExtendedRegister::binary(mpfr_add, a, b); }
Extended mpfrDifference(const Extended& a, const Extended& b) { return ExtendedRegister::binary(mpfr_sub, a, b); }
Extended mpfrProduct(const Extended& a, const Extended& b) { return ExtendedRegister::binary(mpfr_mul, a, b); }
Extended mpfrQuotient(const Extended& dividend, const Extended& divisor) {
  return ExtendedRegister::binary(mpfr_div, dividend, divisor);
}

double mpfrDouble(const Extended& value) { return mpfr_get_d(ExtendedRegister(value).get(), MPFR_RNDN); }

// Straight from Extended: going through double first would round twice.
float mpfrSingle(const Extended& value) { return mpfr_get_flt(ExtendedRegister(value).get(), MPFR_RNDN); }

Integer mpfrInteger(const Extended& value) {
  ExtendedRegister nearest(value);
  mpfr_rint(nearest.get(), nearest.get(), MPFR_RNDN);  // ties to even; exact in 64 bits
  if (mpfr_nan_p(nearest.get()) || mpfr_cmp_si(nearest.get(), std::numeric_limits<Integer>::min()) < 0 ||
      mpfr_cmp_si(nearest.get(), std::numeric_limits<Integer>::max()) > 0) {
    raiseFault(FaultOverflow);
  }
  return static_cast<Integer>(mpfr_get_si(nearest.get(), MPFR_RNDN));
}

std::optional<Approximation> powerApproximation(const Extended& base, const Extended& exponent) {
  if (!ExtendedRegister::isRegular(base) || !ExtendedRegister::isRegular(exponent)) return std::nullopt;
  const FiniteParts x = ExtendedRegister::partsOf(base);
  const FiniteParts y = ExtendedRegister::partsOf(exponent);
  if (const std::optional<std::uint64_t> n = wholeExponent(y)) return wholePower(x, *n, y.negative);
  if (x.negative) return std::nullopt;
  return powerOfPositive(x, y);
}

std::optional<Extended> fastPower(const Extended& base, const Extended& exponent) {
  return decided(powerApproximation(base, exponent));
}

Extended mpfrPower(const Extended& base, const Extended& exponent) {
  return ExtendedRegister::binary(mpfr_pow, base, exponent);
}

std::optional<Approximation> naturalLogApproximation(const Extended& value) {
  if (!ExtendedRegister::isRegular(value) || ExtendedRegister::isNegative(value)) return std::nullopt;
  return logOfPositive(ExtendedRegister::partsOf(value));
}

std::optional<Extended> fastNaturalLog(const Extended& value) {
  if (ExtendedRegister::isRegular(value) && !ExtendedRegister::isNegative(value)) {
    const FiniteParts x = ExtendedRegister::partsOf(value);
    if (x.significand == IntegerBit && x.exponent == 1) return Extended();  // ln 1 = +0
  }
  return decided(naturalLogApproximation(value));
}

Extended mpfrNaturalLog(const Extended& value) { return ExtendedRegister::unary(mpfr_log, value); }

std::optional<Approximation> exponentialApproximation(const Extended& value) {
  if (!ExtendedRegister::isRegular(value)) return std::nullopt;
  return exponentialOf(ExtendedRegister::partsOf(value));
}

std::optional<Extended> fastExponential(const Extended& value) {
  if (ExtendedRegister::isZero(value)) return Extended(1);
  return decided(exponentialApproximation(value));
}

Extended mpfrExponential(const Extended& value) { return ExtendedRegister::unary(mpfr_exp, value); }

Extended mpfrFloor(const Extended& value) {
  ExtendedRegister floor(value);
  mpfr_floor(floor.get(), floor.get());  // a whole number of at most 64 bits: exact
  return floor.value();
}

std::partial_ordering mpfrOrder(const Extended& a, const Extended& b) {
  const ExtendedRegister x(a);
  const ExtendedRegister y(b);
  if (mpfr_unordered_p(x.get(), y.get())) return std::partial_ordering::unordered;
  if (mpfr_less_p(x.get(), y.get())) return std::partial_ordering::less;
  if (mpfr_greater_p(x.get(), y.get())) return std::partial_ordering::greater;
  return std::partial_ordering::equivalent;
}

FallbackCounts fallbackCounts() { return fallbacks(); }

}  // namespace number_paths

// ---- The operations: the fast path first, MPFR where it gives nothing ----

using namespace number_paths;

Extended operator+(const Extended& a, const Extended& b) {
  return fastOrMpfr(fastSum(a, b), fallbacks().arithmetic, [&] { return mpfrSum(a, b); });
}

Extended operator-(const Extended& a, const Extended& b) {
  return fastOrMpfr(fastDifference(a, b), fallbacks().arithmetic, [&] { return mpfrDifference(a, b); });
}

Extended operator*(const Extended& a, const Extended& b) {
  return fastOrMpfr(fastProduct(a, b), fallbacks().arithmetic, [&] { return mpfrProduct(a, b); });
}

Extended operator/(const Extended& a, const Extended& b) {
  if (b == 0) raiseFault(a == 0 ? FaultOverflow : FaultDivisionByZero);
  return fastOrMpfr(fastQuotient(a, b), fallbacks().arithmetic, [&] { return mpfrQuotient(a, b); });
}

Extended operator-(const Extended& a) {
  Extended negated = a;
  negated.kind_ = -negated.kind_;  // a NaN's kind is 0 and stays so
  return negated;
}

std::partial_ordering operator<=>(const Extended& a, const Extended& b) {
  return fastOrMpfr(fastOrder(a, b), fallbacks().comparisons, [&] { return mpfrOrder(a, b); });
}

bool operator==(const Extended& a, const Extended& b) { return (a <=> b) == std::partial_ordering::equivalent; }

std::ostream& operator<<(std::ostream& out, const Extended& value) {
  char text[64];
  mpfr_snprintf(text, sizeof text, "%.21Rg", ExtendedRegister(value).get());
  return out << text;
}

Extended::operator double() const {
  return fastOrMpfr(fastDouble(*this), fallbacks().stores, [&] { return mpfrDouble(*this); });
}

double roundToDouble(Extended value) {
  // The conversion rounds once, to nearest with ties to even.
  const double stored = static_cast<double>(value);
  if (!std::isfinite(stored)) raiseFault(FaultOverflow);
  return stored;
}

float roundToSingle(Extended value) {
  const float stored = fastOrMpfr(fastSingle(value), fallbacks().stores, [&] { return mpfrSingle(value); });
  if (!std::isfinite(stored)) raiseFault(FaultOverflow);
  return stored;
}

Integer roundToInteger(Extended value) {
  return fastOrMpfr(fastInteger(value), fallbacks().stores, [&] { return mpfrInteger(value); });
}

Extended floorOf(Extended value) {
  return fastOrMpfr(fastFloor(value), fallbacks().stores, [&] { return mpfrFloor(value); });
}

Extended power(Extended base, Extended exponent) {
  if (exponent == 0) return 1;
  if (base == 0) {
    if (exponent < 0) raiseFault(FaultIllegalFunctionCall);
    return 0;
  }
  // A negative base takes whole exponents only; odd ones give a negative power.
  if (base < 0 && !mpfr_integer_p(ExtendedRegister(exponent).get())) raiseFault(FaultIllegalFunctionCall);
  return fastOrMpfr(fastPower(base, exponent), fallbacks().functions, [&] { return mpfrPower(base, exponent); });
}

Extended naturalLog(Extended value) {
  if (!(value > 0)) raiseFault(FaultIllegalFunctionCall);
  return fastOrMpfr(fastNaturalLog(value), fallbacks().functions, [&] { return mpfrNaturalLog(value); });
}

Extended exponential(Extended value) {
  return fastOrMpfr(fastExponential(value), fallbacks().functions, [&] { return mpfrExponential(value); });
}

void releaseThreadCaches() { mpfr_free_cache2(MPFR_FREE_LOCAL_CACHE); }

namespace {

// MPFR allocates through GMP's functions, whose own end the process when
// memory runs out, and what the program had yet to write is lost (as it
// would be by a clean exit from here: cases worked out side by side are
// written only later). Nor can the number model do without allocating:
// MPFR's power and logarithm take memory of their own. These throw
// std::bad_alloc instead, as the rest of the program does, and the case or
// feature that asked for the figure handles it. It goes up through MPFR's
// and GMP's C frames: each has its unwind entry on every architecture
// built, but for GMP's assembly leaves, which call nothing that allocates.
// GMP leaves to the program what an interrupted call leaves behind. Of that,
// only the thread's cached constants outlive it, and one may be left half
// worked out (its precision set before its digits): they are dropped before
// the throw, so the next figure works them out afresh and is never wrong.
// The exponent range is set before each operation anyway; the rest (the
// call's temporaries) is only lost.
[[noreturn]] void outOfMemory() {
  releaseThreadCaches();
  throw std::bad_alloc();
}

void* allocate(std::size_t size) {
  void* memory = std::malloc(size);
  if (memory == nullptr) outOfMemory();
  return memory;
}

void* reallocate(void* memory, std::size_t, std::size_t size) {
  void* moved = std::realloc(memory, size);
  if (moved == nullptr) outOfMemory();  // `memory` still holds what it held
  return moved;
}

void release(void* memory, std::size_t) { std::free(memory); }

}  // namespace

void throwWhenOutOfMemory() {
  // MPFR keeps each thread's copy of GMP's functions from its first call on.
  mpfr_mp_memory_cleanup();
  mp_set_memory_functions(allocate, reallocate, release);
}

}  // namespace quorvel
