#pragma once
// Whole numbers times one Extended factor, each product rounded to Extended
// as operator* rounds it and then to the nearest whole number, halves away
// from zero: the interest on a balance in cents, payment after payment, at
// one periodic rate. The factor is taken apart once, so that each product
// is a 64 x 64-bit multiply and an add, exact, with the same result as the
// two roundings one after the other.
//
//   WholeProduct(Extended(1) / 8).nearestWhole(12)   -> 2  (1.5, a half: away from zero)
//   WholeProduct(Extended(1) / 8).nearestWhole(-12)  -> -2
//   WholeProduct(Extended(0.004)).nearestWhole(100'000'00) -> 40000

#include <bit>
#include <cstdint>

#include "core/number.h"
#include "core/wide_unsigned.h"

namespace quorvel {

// The nearest whole number, halves away from zero: 2.5 -> 3, -2.5 -> -3,
// 0.4999 -> 0. Beyond the 64-bit integers (or NaN) it is the "Overflow"
// fault: 2^63 - 0.5 rounds to 2^63, and is one; -2^63 is not.
std::int64_t nearestWholeAwayFromZero(Extended value);

class WholeProduct {
 public:
  explicit WholeProduct(const Extended& factor);

  // Extended(whole) * factor, then nearestWholeAwayFromZero: the faults too.
  std::int64_t nearestWhole(std::int64_t whole) const {
    if (!exact_) return nearestWholeAwayFromZero(Extended(whole) * factor_);
    // A balance at a rate, in the loops that call this by the million: no
    // sign to work on.
    if (whole >= 0 && !negative_) return static_cast<std::int64_t>(nearestOfMagnitude(static_cast<std::uint64_t>(whole)));
    // Both roundings are the same on either side of zero.
    const std::uint64_t magnitude = whole < 0 ? 0 - static_cast<std::uint64_t>(whole) : static_cast<std::uint64_t>(whole);
    const auto nearest = static_cast<std::int64_t>(nearestOfMagnitude(magnitude));
    return (whole < 0) != negative_ ? -nearest : nearest;
  }

 private:
  // Of magnitude * significand_ / 2^scale, exactly. Rounded to Extended's
  // 64 bits, the product drops the bits below its top 64; half a unit of
  // that last place is the top bit of the product's high half, so at most
  // the high half itself. Rounding to a whole number afterwards moves up
  // exactly where the product lies at or above a half less that half unit,
  // a tie at that unit included (it rounds to the even side, the half
  // itself): so adding both halves and cutting off the fraction gives the
  // two roundings at once. Unless adding the high half in place of the half
  // unit carries the sum to the next whole, the half unit cannot: then the
  // sum with no half unit at all is the result, found without the top bit's
  // place. Elsewhere (for a result near n, about once in 2^64 / n) the
  // half unit is worked out.
  std::uint64_t nearestOfMagnitude(std::uint64_t magnitude) const {
    const wide::Wide product = wide::product(magnitude, significand_);
    const std::uint64_t high = wide::highHalf(product);
    const std::uint64_t low = wide::lowHalf(product);
    const std::uint64_t withoutHalfUnit = (high + halfHigh_) >> shift_;
    const std::uint64_t carried = low + high < low ? 1 : 0;
    if (((high + halfHigh_ + carried) >> shift_) == withoutHalfUnit) return withoutHalfUnit;
    return nearestBesideWhole(product);
  }
  // The same, with the half unit worked out.
  std::uint64_t nearestBesideWhole(wide::Wide product) const;

  // The factor as significand_ / 2^scale where exact_: a normal factor
  // below 2^-2 and at least 2^-64 (significand_'s top bit set, scale 66 to
  // 127), so that every product fits in 127 bits and half a whole is at
  // least 2^65 of its units (the drop is at most 63 bits, so the even side
  // of a tie is the half's side); or zero. Any other factor takes the two
  // steps themselves.
  Extended factor_;
  bool exact_ = false;
  bool negative_ = false;
  std::uint64_t significand_ = 0;
  // Half a whole, 2^(scale - 1), lies in the high half of a product:
  // 2^(scale - 65) there; the whole part is what lies above 2^shift_ in it.
  std::uint64_t halfHigh_ = 0;
  int shift_ = 0;  // scale - 64
};

}  // namespace quorvel
