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
#include <ostream>

#include <mpfr.h>

#include "core/program_end.h"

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

// An MPFR number over limbs of its own, loaded from an Extended or written
// by an operation and read back: no allocation at all.
class ExtendedRegister {
 public:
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
// they are only laid out as MPFR lays a value out, the significand's top bit set.
Extended::Extended(double value) {
  const int sign = std::signbit(value) ? -1 : 1;
  if (std::isnan(value)) {
    kind_ = MPFR_NAN_KIND;
  } else if (std::isinf(value)) {
    kind_ = sign * MPFR_INF_KIND;
  } else if (value == 0) {
    kind_ = sign * MPFR_ZERO_KIND;
  } else {
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(value), &exponent);  // in [0.5, 1), denormals too
    significand_ = static_cast<std::uint64_t>(fraction * 0x1p64);     // 53 bits moved up: exact
    exponent_ = exponent;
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

Extended::operator double() const { return mpfr_get_d(ExtendedRegister(*this).get(), MPFR_RNDN); }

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

Extended operator+(const Extended& a, const Extended& b) { return ExtendedRegister::binary(mpfr_add, a, b); }
Extended operator-(const Extended& a, const Extended& b) { return ExtendedRegister::binary(mpfr_sub, a, b); }
Extended operator*(const Extended& a, const Extended& b) { return ExtendedRegister::binary(mpfr_mul, a, b); }

Extended operator/(const Extended& a, const Extended& b) {
  if (b == 0) raiseFault(a == 0 ? FaultOverflow : FaultDivisionByZero);
  return ExtendedRegister::binary(mpfr_div, a, b);
}

Extended operator-(const Extended& a) {
  Extended negated = a;
  negated.kind_ = -negated.kind_;  // a NaN's kind is 0 and stays so
  return negated;
}

bool operator==(const Extended& a, const Extended& b) {
  return mpfr_equal_p(ExtendedRegister(a).get(), ExtendedRegister(b).get()) != 0;
}

std::partial_ordering operator<=>(const Extended& a, const Extended& b) {
  const ExtendedRegister x(a);
  const ExtendedRegister y(b);
  if (mpfr_unordered_p(x.get(), y.get())) return std::partial_ordering::unordered;
  if (mpfr_less_p(x.get(), y.get())) return std::partial_ordering::less;
  if (mpfr_greater_p(x.get(), y.get())) return std::partial_ordering::greater;
  return std::partial_ordering::equivalent;
}

std::ostream& operator<<(std::ostream& out, const Extended& value) {
  char text[64];
  mpfr_snprintf(text, sizeof text, "%.21Rg", ExtendedRegister(value).get());
  return out << text;
}

double roundToDouble(Extended value) {
  // The conversion rounds once, to nearest with ties to even.
  const double stored = static_cast<double>(value);
  if (!std::isfinite(stored)) raiseFault(FaultOverflow);
  return stored;
}

float roundToSingle(Extended value) {
  // Straight from Extended: going through double first would round twice.
  const float stored = mpfr_get_flt(ExtendedRegister(value).get(), MPFR_RNDN);
  if (!std::isfinite(stored)) raiseFault(FaultOverflow);
  return stored;
}

Integer roundToInteger(Extended value) {
  ExtendedRegister nearest(value);
  mpfr_rint(nearest.get(), nearest.get(), MPFR_RNDN);  // ties to even; exact in 64 bits
  if (mpfr_nan_p(nearest.get()) || mpfr_cmp_si(nearest.get(), std::numeric_limits<Integer>::min()) < 0 ||
      mpfr_cmp_si(nearest.get(), std::numeric_limits<Integer>::max()) > 0) {
    raiseFault(FaultOverflow);
  }
  return static_cast<Integer>(mpfr_get_si(nearest.get(), MPFR_RNDN));
}

Extended floorOf(Extended value) {
  ExtendedRegister floor(value);
  mpfr_floor(floor.get(), floor.get());  // a whole number of at most 64 bits: exact
  return floor.value();
}

Extended power(Extended base, Extended exponent) {
  if (exponent == 0) return 1;
  if (base == 0) {
    if (exponent < 0) raiseFault(FaultIllegalFunctionCall);
    return 0;
  }
  // A negative base takes whole exponents only; odd ones give a negative power.
  if (base < 0 && !mpfr_integer_p(ExtendedRegister(exponent).get())) raiseFault(FaultIllegalFunctionCall);
  return ExtendedRegister::binary(mpfr_pow, base, exponent);
}

Extended naturalLog(Extended value) {
  if (!(value > 0)) raiseFault(FaultIllegalFunctionCall);
  return ExtendedRegister::unary(mpfr_log, value);
}

Extended exponential(Extended value) { return ExtendedRegister::unary(mpfr_exp, value); }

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
