#include "core/whole_product.h"

namespace quorvel {

namespace {

// The 80-bit layout's exponent bias, its sign bit, and the places of the
// significand below its integer bit.
constexpr int LayoutBias = 16383;
constexpr std::uint16_t LayoutSign = 0x8000;
constexpr int FractionPlaces = 63;

}  // namespace

std::int64_t nearestWholeAwayFromZero(Extended value) {
  // On the value's bits, so the rounding is exact integer arithmetic:
  // value = significand * 2^(exponent - 63).
  const ExtendedBits bits = value.bits();
  const bool negative = (bits.signAndExponent & LayoutSign) != 0;
  const int exponent = (bits.signAndExponent & ~LayoutSign) - LayoutBias;
  if (exponent > FractionPlaces) raiseFault(FaultOverflow);  // 2^64 and beyond, infinities and NaN
  std::uint64_t magnitude = 0;
  if (exponent == FractionPlaces) {
    magnitude = bits.significand;  // whole already
  } else if (exponent == -1) {
    magnitude = 1;  // from 1/2 up to 1
  } else if (exponent >= 0) {
    const int dropped = FractionPlaces - exponent;
    const std::uint64_t half = std::uint64_t{1} << (dropped - 1);
    magnitude = (bits.significand >> dropped) + ((bits.significand & (2 * half - 1)) >= half ? 1 : 0);
  }
  // Of 2^63 and the values that round up to it, only the negative fits.
  if (magnitude > (std::uint64_t{1} << FractionPlaces) - (negative ? 0 : 1)) raiseFault(FaultOverflow);
  return negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

WholeProduct::WholeProduct(const Extended& factor) : factor_(factor) {
  const ExtendedBits bits = factor.bits();
  const int biased = bits.signAndExponent & ~LayoutSign;
  negative_ = (bits.signAndExponent & LayoutSign) != 0;
  int scale = 66;  // zero: every product is a zero, and so is its whole number
  exact_ = biased == 0 && bits.significand == 0;
  if (biased != 0 && (bits.significand >> FractionPlaces) != 0) {
    scale = LayoutBias + FractionPlaces - biased;
    exact_ = scale >= 66 && scale <= 127;
    significand_ = bits.significand;
  }
  if (exact_) {
    halfHigh_ = std::uint64_t{1} << (scale - 65);
    shift_ = scale - 64;
  }
}

std::uint64_t WholeProduct::nearestBesideWhole(wide::Wide product) const {
  const std::uint64_t high = wide::highHalf(product);
  const wide::Wide total = product + wide::Wide{std::bit_floor(high)};
  return (wide::highHalf(total) + halfHigh_) >> shift_;
}

}  // namespace quorvel
