#pragma once
// A 128-bit unsigned integer for the number model's fast path: the compiler's
// own where it has one (GCC and Clang on 64-bit targets), else two 64-bit
// halves (i386). Only what the fast path uses: sums and differences that stay
// below 2^128, shifts by 0 to 127 places, the full product of two 64-bit
// words, and a division whose quotient fits in 64 bits. Both give the same
// results; the portable one is only slower.

#include <bit>
#include <cstdint>

namespace quorvel::wide {

#ifdef __SIZEOF_INT128__
__extension__ typedef unsigned __int128 Wide;

inline Wide fromHalves(std::uint64_t high, std::uint64_t low) { return (Wide{high} << 64) | low; }
inline std::uint64_t highHalf(Wide x) { return static_cast<std::uint64_t>(x >> 64); }
inline std::uint64_t lowHalf(Wide x) { return static_cast<std::uint64_t>(x); }
inline Wide product(std::uint64_t a, std::uint64_t b) { return Wide{a} * b; }

// (high:low) / divisor, for high < divisor (so the quotient fits in 64 bits);
// the remainder in `remainder`.
inline std::uint64_t quotient(std::uint64_t high, std::uint64_t low, std::uint64_t divisor, std::uint64_t& remainder) {
  const Wide dividend = fromHalves(high, low);
  const auto q = static_cast<std::uint64_t>(dividend / divisor);
  remainder = static_cast<std::uint64_t>(dividend - Wide{q} * divisor);
  return q;
}
#else
struct Wide {
  std::uint64_t high = 0;
  std::uint64_t low = 0;

  Wide() = default;
  Wide(std::uint64_t value) : low(value) {}
  Wide(std::uint64_t highHalf, std::uint64_t lowHalf) : high(highHalf), low(lowHalf) {}
  explicit operator std::uint64_t() const { return low; }

  friend Wide operator+(Wide a, Wide b) {
    const std::uint64_t low = a.low + b.low;
    return {a.high + b.high + (low < a.low ? 1 : 0), low};
  }
  friend Wide operator-(Wide a, Wide b) { return {a.high - b.high - (a.low < b.low ? 1 : 0), a.low - b.low}; }
  friend Wide operator&(Wide a, Wide b) { return {a.high & b.high, a.low & b.low}; }
  friend Wide operator|(Wide a, Wide b) { return {a.high | b.high, a.low | b.low}; }
  friend Wide operator<<(Wide a, int places) {
    if (places == 0) return a;
    if (places >= 64) return {a.low << (places - 64), 0};
    return {(a.high << places) | (a.low >> (64 - places)), a.low << places};
  }
  friend Wide operator>>(Wide a, int places) {
    if (places == 0) return a;
    if (places >= 64) return {0, a.high >> (places - 64)};
    return {a.high >> places, (a.low >> places) | (a.high << (64 - places))};
  }
  friend bool operator==(Wide a, Wide b) = default;
  friend bool operator<(Wide a, Wide b) { return a.high != b.high ? a.high < b.high : a.low < b.low; }
  friend bool operator>(Wide a, Wide b) { return b < a; }
};

inline Wide fromHalves(std::uint64_t high, std::uint64_t low) { return {high, low}; }
inline std::uint64_t highHalf(Wide x) { return x.high; }
inline std::uint64_t lowHalf(Wide x) { return x.low; }

// Schoolbook, in 32-bit halves: each partial product fits in 64 bits.
inline Wide product(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t aLow = a & 0xFFFFFFFF, aHigh = a >> 32;
  const std::uint64_t bLow = b & 0xFFFFFFFF, bHigh = b >> 32;
  const std::uint64_t lowLow = aLow * bLow;
  const std::uint64_t highLow = aHigh * bLow;
  const std::uint64_t lowHigh = aLow * bHigh;
  const std::uint64_t highHigh = aHigh * bHigh;
  const std::uint64_t middle = (lowLow >> 32) + (highLow & 0xFFFFFFFF) + (lowHigh & 0xFFFFFFFF);
  return {highHigh + (highLow >> 32) + (lowHigh >> 32) + (middle >> 32), (middle << 32) | (lowLow & 0xFFFFFFFF)};
}

// Restoring division a bit at a time: slow, but plainly exact. The running
// remainder stays below the divisor, so it and its doubling fit in 65 bits,
// kept as the 64-bit word and the bit shifted out.
inline std::uint64_t quotient(std::uint64_t high, std::uint64_t low, std::uint64_t divisor, std::uint64_t& remainder) {
  std::uint64_t rest = high;
  std::uint64_t q = 0;
  for (int bit = 63; bit >= 0; --bit) {
    const bool carried = (rest >> 63) != 0;
    rest = (rest << 1) | ((low >> bit) & 1);
    q <<= 1;
    if (carried || rest >= divisor) {
      rest -= divisor;
      q |= 1;
    }
  }
  remainder = rest;
  return q;
}
#endif

// The place of the highest set bit of a non-zero x: 0 to 127.
inline int topBit(Wide x) {
  const std::uint64_t high = highHalf(x);
  return high != 0 ? 127 - std::countl_zero(high) : 63 - std::countl_zero(lowHalf(x));
}

}  // namespace quorvel::wide
