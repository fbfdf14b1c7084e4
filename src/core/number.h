#pragma once
// The number model. Every formula is evaluated in Extended (the x87 80-bit
// format, 64-bit significand) in the order written, and rounded once, to the
// format of the value it is stored in. The faults end the program: "Overflow",
// "Division by zero" and "Illegal function call".
//
//   roundToSingle(Extended(20) / 100)  -> 0.20000000298023224f
//   roundToInteger(2.5L) -> 2, roundToInteger(3.5L) -> 4, roundToInteger(32767.5L) -> Overflow
//   wrapInteger(2731 * 12) -> -32764 (16-bit integer arithmetic never faults)

#include <cstdint>
#include <limits>

namespace quorvel {

using Extended = long double;
static_assert(std::numeric_limits<long double>::digits == 64,
              "QUORVEL's figures are defined in the 80-bit extended format: long double must have "
              "a 64-bit significand (x86-64 Linux). This platform's long double does not.");

using Integer = int16_t;

inline constexpr const char* FaultOverflow = "Overflow";
inline constexpr const char* FaultDivisionByZero = "Division by zero";
inline constexpr const char* FaultIllegalFunctionCall = "Illegal function call";

// Ends the program with the named fault.
[[noreturn]] void raiseFault(const char* faultName);

// Stores: round to nearest, ties to even; beyond the format's range (or NaN)
// is the "Overflow" fault, below it gives 0 or a denormal silently.
double roundToDouble(Extended value);
float roundToSingle(Extended value);
// Nearest whole number, ties to even; outside -32768 to 32767 is "Overflow".
Integer roundToInteger(Extended value);

// Largest whole number not above the value, exactly: -0.5 -> -1, 2 -> 2.
Extended floorOf(Extended value);

// a / b: a non-zero value divided by zero is "Division by zero", 0 / 0 is
// "Overflow".
Extended divide(Extended dividend, Extended divisor);

// power(0, 0) = 1; power(-2, 3) = -8; power(-8, 1/3) and power(0, -1) are
// "Illegal function call"; a result beyond Extended is "Overflow", one below
// it gives 0.
Extended power(Extended base, Extended exponent);
// x <= 0 is "Illegal function call".
Extended naturalLog(Extended value);
// Beyond Extended is "Overflow"; too small gives 0.
Extended exponential(Extended value);

// 16-bit integer arithmetic wraps around without a fault.
constexpr Integer wrapInteger(int value) { return static_cast<Integer>(static_cast<uint16_t>(value)); }

}  // namespace quorvel
