#pragma once
// The number model. Every formula is evaluated in Extended (64-bit
// significand, the exponent range of the 80-bit x87 format) in the order
// written, and rounded once, to the format of the value it is stored in. The
// faults end the program: "Overflow", "Division by zero" and "Illegal function
// call".
//
//   roundToSingle(Extended(20) / 100)  -> 0.20000000298023224f
//   roundToInteger(2.5) -> 2, roundToInteger(3.5) -> 4, roundToInteger(32767.5) -> Overflow
//   wrapInteger(2731 * 12) -> -32764 (16-bit integer arithmetic never faults)

#include <compare>
#include <concepts>
#include <cstdint>
#include <iosfwd>

namespace quorvel {

// The value in the 80-bit interchange layout of the x87 registers: the sign
// and the 15-bit biased exponent, then the 64-bit significand with its
// explicit integer bit.
struct ExtendedBits {
  std::uint16_t signAndExponent = 0;
  std::uint64_t significand = 0;
  bool operator==(const ExtendedBits&) const = default;
};

// Every operation gives the correctly rounded result (to nearest, ties to
// even) in the 64-bit-significand format with the x87 exponent range and
// gradual underflow, the same bits on every machine: the four operations equal
// the x87 hardware's, and power, naturalLog and exponential are correctly
// rounded too. A result beyond the range is the "Overflow" fault, so no
// operation ever gives an infinity. Integers, singles and doubles convert in
// exactly; a value is a few words and never allocates.
class Extended {
 public:
  Extended() = default;
  Extended(double value);
  Extended(float value) : Extended(static_cast<double>(value)) {}
  template <std::integral Whole>
    requires(!std::same_as<Whole, bool>)
  Extended(Whole value) {
    if constexpr (std::signed_integral<Whole>) {
      *this = fromWhole(static_cast<std::int64_t>(value));
    } else {
      *this = fromWhole(static_cast<std::uint64_t>(value));
    }
  }

  // The nearest double, ties to even; beyond its range an infinity, with no
  // fault (a store goes through roundToDouble instead).
  explicit operator double() const;

  ExtendedBits bits() const;
  // The value of a finite, infinite or NaN encoding with its integer bit set
  // as the hardware writes it (or of a denormal or zero, integer bit clear).
  static Extended fromBits(ExtendedBits bits);

  // a / b: a non-zero value divided by zero is "Division by zero", 0 / 0 is
  // "Overflow".
  friend Extended operator+(const Extended& a, const Extended& b);
  friend Extended operator-(const Extended& a, const Extended& b);
  friend Extended operator*(const Extended& a, const Extended& b);
  friend Extended operator/(const Extended& a, const Extended& b);
  friend Extended operator-(const Extended& a);
  Extended& operator+=(const Extended& other) { return *this = *this + other; }

  // Exact; a NaN compares unordered, unequal even to itself.
  friend bool operator==(const Extended& a, const Extended& b);
  friend std::partial_ordering operator<=>(const Extended& a, const Extended& b);

 private:
  friend class ExtendedRegister;
  static Extended fromWhole(std::int64_t value);
  static Extended fromWhole(std::uint64_t value);
  static Extended fromMagnitude(std::uint64_t magnitude, bool negative);

  // MPFR's custom layout: the kind (0 NaN, 1 infinity, 2 zero, 3 regular;
  // negated for a negative value), the exponent of a regular value (its
  // magnitude is significand / 2^64 * 2^exponent) and its significand, top
  // bit set.
  std::uint64_t significand_ = 0;
  std::int32_t exponent_ = 0;
  std::int32_t kind_ = 2;
};

// For test messages: the value to 21 significant digits.
std::ostream& operator<<(std::ostream& out, const Extended& value);

using Integer = std::int16_t;

inline constexpr const char* FaultOverflow = "Overflow";
inline constexpr const char* FaultDivisionByZero = "Division by zero";
inline constexpr const char* FaultIllegalFunctionCall = "Illegal function call";

// Abandons the calculation with the named fault (a Failure).
[[noreturn]] void raiseFault(const char* faultName);

// Stores: round to nearest, ties to even; beyond the format's range (or NaN)
// is the "Overflow" fault, below it gives 0 or a denormal silently.
double roundToDouble(Extended value);
float roundToSingle(Extended value);
// Nearest whole number, ties to even; outside the 16-bit range is "Overflow".
Integer roundToInteger(Extended value);

// Largest whole number not above the value, exactly: -0.5 -> -1, 2 -> 2.
Extended floorOf(Extended value);

// dividend / divisor, for the formulas whose divisor may be zero: the same
// faults as the operator, spelt out where they can happen.
inline Extended divide(Extended dividend, Extended divisor) { return dividend / divisor; }

// power(0, 0) = 1; power(-2, 3) = -8; power(-8, 1/3) and power(0, -1) are
// "Illegal function call"; a result beyond Extended is "Overflow", one below
// it gives 0.
Extended power(Extended base, Extended exponent);
// x <= 0 is "Illegal function call".
Extended naturalLog(Extended value);
// Beyond Extended is "Overflow"; too small gives 0.
Extended exponential(Extended value);

// The number model keeps caches of its own for each thread (constants such
// as ln 2 worked out once); a thread that computed calls this before it ends,
// or they are lost with it.
void releaseThreadCaches();

// From this call on, the number model running out of memory throws
// std::bad_alloc, as the rest of the program does, where it would end the
// process. The program calls it once, at its start, before any figure.
void throwWhenOutOfMemory();

// 16-bit integer arithmetic wraps around without a fault.
constexpr Integer wrapInteger(int value) { return static_cast<Integer>(static_cast<uint16_t>(value)); }

}  // namespace quorvel
