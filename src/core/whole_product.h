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
// 0.4999 -> 0. At 2^63 or beyond in magnitude (or NaN) it is the "Overflow"
// fault.
std::int64_t nearestWholeAwayFromZero(Extended value);

class WholeProduct {
 public:
  explicit WholeProduct(const Extended& factor);

  // Extended(whole) * factor, then nearestWholeAwayFromZero: the faults too.
  std::int64_t nearestWhole(std::int64_t whole) const {
    if (!exact_) return nearestWholeAwayFromZero(Extended(whole) * factor_);
    const std::uint64_t magnitude = whole < 0 ? 0 - static_cast<std::uint64_t>(whole) : static_cast<std::uint64_t>(whole);
    // The product, exactly: magnitude * significand_ / 2^scale_.
    const wide::Wide product = wide::product(magnitude, significand_);
    // Rounded to Extended's 64 bits, the product drops the bits below its
    // top 64 (none when its high half is 0); half a unit of that last place
    // is the top bit of the high half. Rounding to a whole number afterwards
    // moves up exactly where the product lies at or above a half less that
    // half unit, a tie at that unit included (it rounds to the even side, the
    // half itself): so adding both halves and cutting off the fraction gives
    // the two roundings at once. The drop is at most 63 bits, and the half is
    // at least 2^65 units: the even side of a tie is the half's side.
    const std::uint64_t halfUnit = std::bit_floor(wide::highHalf(product));
    const wide::Wide total = product + half_ + wide::Wide{halfUnit};
    const auto nearest = static_cast<std::int64_t>(wide::highHalf(total) >> (scale_ - 64));
    return (whole < 0) != negative_ ? -nearest : nearest;
  }

 private:
  Extended factor_;
  // The factor as significand_ / 2^scale_ where exact_: a normal factor
  // below 2^-2 and at least 2^-64 (significand_'s top bit set, scale_ 66 to
  // 127), so that every product fits in 127 bits and half a whole is at
  // least 2^65 of its units; or zero. Any other factor takes the two steps
  // themselves.
  bool exact_ = false;
  bool negative_ = false;
  std::uint64_t significand_ = 0;
  int scale_ = 0;
  wide::Wide half_ = 0;  // 2^(scale_ - 1): half a whole
};

}  // namespace quorvel
