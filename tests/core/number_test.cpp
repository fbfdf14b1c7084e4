#include "core/number.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "core/program_end.h"

namespace quorvel {
namespace {

// The fault an operation raised, or nothing when it returned.
std::optional<std::string> faultOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const Failure& fault) {
    return fault.message();
  }
  return std::nullopt;
}

TEST(NumberModel, SinglesHoldTheNearestBinaryValueFromThenOn) {
  struct Case {
    int numerator;
    double stored;  // the single's exact value
  };
  const Case cases[] = {
      {20, 0.20000000298023224},
      {10, 0.10000000149011612},
      {13, 0.12999999523162842},
      {1, 0.0099999997764825821},
  };
  for (const Case& c : cases) {
    // The quotient is formed in Extended and rounded once, to single. The cast to double in the
    // next line is exact, so it exposes the single's own error: 20 / 100 shows as 0.20000000298...
    const float rate = roundToSingle(divide(Extended(c.numerator), 100));
    EXPECT_EQ(static_cast<double>(rate), c.stored) << c.numerator << " / 100";
  }
  // One sixth as a single, and the same value when a formula holds it in a double.
  const float sixth = roundToSingle(divide(1, 6));
  // One sixth is 1.333... x 2^-3; its repeating fraction bits are cut after 23 places and round
  // up, hence the final B in place of an A. The stored single is therefore slightly above one
  // sixth.
  EXPECT_EQ(std::bit_cast<uint32_t>(sixth), 0x3E2AAAABu);
  EXPECT_EQ(roundToDouble(sixth), 0.1666666716337204);
}

TEST(NumberModel, StoringRoundsOnceFromExtended) {
  // 1 + 2^-53 + 2^-63 lies just above the double halfway point: it rounds up.
  const Extended justAboveHalf = Extended(1) + std::ldexp(1.0, -53) + std::ldexp(1.0, -63);
  EXPECT_EQ(roundToDouble(justAboveHalf), 1.0 + std::ldexp(1.0, -52));
  // Exact ties go to even.
  EXPECT_EQ(roundToDouble(Extended(1) + std::ldexp(1.0, -53)), 1.0);
  // 3 x 2^-53 is one and a half steps of 2^-52, a tie between one step and two. Two is even, so
  // the result is 1 + 2^-51; the tie in the line before goes down instead.
  EXPECT_EQ(roundToDouble(Extended(1) + 3 * std::ldexp(1.0, -53)), 1.0 + std::ldexp(1.0, -51));
  // A single is rounded straight from Extended, not through a double:
  // 1 + 2^-24 + 2^-60 rounds up to 1 + 2^-23, a double would drop the 2^-60.
  EXPECT_EQ(roundToSingle(Extended(1) + std::ldexp(1.0, -24) + std::ldexp(1.0, -60)),
            1.0f + std::ldexp(1.0f, -23));
}

TEST(NumberModel, RoundToIntegerTiesToEvenWithinSixteenBits) {
  struct Case {
    Extended value;
    std::optional<Integer> result;  // nothing: the "Overflow" fault
  };
  // The range applies to the rounded value: 32767.5 ties to 32768 and faults, -32768.5 ties to
  // -32768 and fits, -32768.6 becomes -32769 and faults. NaN is reported as Overflow too.
  const Case cases[] = {
      {2.5, 2},          {3.5, 4},          {-2.5, -2},       {-3.5, -4},
      {0.5, 0},          {-0.5, 0},         {1.4999, 1},      {32767.4, 32767},
      {32767.5, {}},     {32768, {}},        {-32768.5, -32768}, {-32768.6, {}},
      {-32769, {}},       {1e30, {}},        {std::nan(""), {}},
  };
  for (const Case& c : cases) {
    std::optional<Integer> result;
    const auto fault = faultOf([&] { result = roundToInteger(c.value); });
    if (c.result) {
      EXPECT_EQ(fault, std::nullopt) << c.value;
      EXPECT_EQ(result, c.result) << c.value;
    } else {
      EXPECT_EQ(fault, "Overflow") << c.value;
    }
  }
}

TEST(NumberModel, FloorRoundsTowardMinusInfinityExactly) {
  struct Case {
    Extended value;
    Extended floor;
  };
  // Negative fractions tell a floor from a truncation: -0.5 gives -1, not 0. The row with 1e30
  // rules out a detour through a 64-bit integer, which could not hold it.
  const Case cases[] = {
      {-0.5, -1}, {2, 2}, {2.999999, 2}, {-2, -2}, {-2.000001, -3}, {1e30, 1e30}, {0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(floorOf(c.value), c.floor) << c.value;

  // The page test of the tables: true exactly for the multiples of 12.
  for (int month : {11, 12, 13, 23, 24, 25, 120, 121}) {
    const Extended years = divide(month, 12);
    EXPECT_EQ(floorOf(years) == years, month % 12 == 0) << month;
  }
  EXPECT_EQ(floorOf(divide(23, 12)), 1);
  EXPECT_EQ(floorOf(divide(24, 12)), 2);
}

TEST(NumberModel, PowerCasesAndFaults) {
  const Extended thirdAsSingle = roundToSingle(divide(1, 3));
  struct Case {
    const char* name;
    Extended base, exponent;
    std::optional<Extended> result;  // checked exactly
    const char* fault;               // or the fault expected
  };
  // Each row has either a result or a fault, never both. A negative base needs a whole exponent,
  // and one third as a single is not whole, so there is no cube root of -8. Zero to a negative
  // power is an illegal call, not a division by zero. Results too small for Extended become 0
  // without a fault.
  const Case cases[] = {
      {"0^0", 0, 0, 1, nullptr},
      {"(-3)^0", -3, 0, 1, nullptr},
      {"(-2)^3", -2, 3, -8, nullptr},
      {"(-2)^2", -2, 2, 4, nullptr},
      {"(-2)^-1", -2, -1, -0.5, nullptr},
      {"2^10", 2, 10, 1024, nullptr},
      {"4^0.5", 4, 0.5, 2, nullptr},
      {"0^0.5", 0, 0.5, 0, nullptr},
      {"0^3", 0, 3, 0, nullptr},
      {"(-8)^(single 1/3)", -8, thirdAsSingle, {}, "Illegal function call"},
      {"(-2)^0.5", -2, 0.5, {}, "Illegal function call"},
      {"0^-1", 0, -1, {}, "Illegal function call"},
      {"10^5000", 10, 5000, {}, "Overflow"},
      {"(-10)^5001", -10, 5001, {}, "Overflow"},
      {"10^-5000", 10, -5000, 0, nullptr},
  };
  for (const Case& c : cases) {
    Extended result = 0;
    const auto fault = faultOf([&] { result = power(c.base, c.exponent); });
    if (c.fault) {
      EXPECT_EQ(fault, c.fault) << c.name;
    } else {
      EXPECT_EQ(fault, std::nullopt) << c.name;
      EXPECT_EQ(result, *c.result) << c.name;
    }
  }
  // A whole exponent on a negative base keeps the sign of odd powers at any size.
  EXPECT_EQ(power(-1, Extended(1e18)), 1);
  // The 1 must be added in Extended: doubles near 1e18 are 128 apart, so in a double it would
  // vanish and the exponent would stay even.
  EXPECT_EQ(power(-1, Extended(1e18) + 1), -1);
}

TEST(NumberModel, LogarithmAndExponential) {
  EXPECT_EQ(faultOf([] { naturalLog(0); }), "Illegal function call");
  EXPECT_EQ(faultOf([] { naturalLog(-1); }), "Illegal function call");
  EXPECT_EQ(faultOf([] { naturalLog(-power(2, -16382)); }),
            "Illegal function call");
  EXPECT_EQ(naturalLog(1), 0);
  EXPECT_NEAR(static_cast<double>(naturalLog(exponential(1))), 1.0, 1e-18);

  // e^1000 is about 2e434: finite in Extended, beyond a double.
  Extended large;
  EXPECT_EQ(faultOf([&] { large = exponential(1000); }), std::nullopt);
  EXPECT_GT(large, power(10, 434));
  // The same value that Extended holds without a fault fails only now, when it is stored in a
  // narrower format.
  EXPECT_EQ(faultOf([&] { roundToDouble(large); }), "Overflow");
  EXPECT_EQ(faultOf([&] { roundToSingle(large); }), "Overflow");
  // e^-1000 underflows a double silently.
  EXPECT_EQ(roundToDouble(exponential(-1000)), 0.0);
  // Beyond Extended itself.
  EXPECT_EQ(faultOf([] { exponential(20000); }), "Overflow");
  EXPECT_EQ(exponential(-20000), 0);
  EXPECT_EQ(exponential(0), 1);
}

// Zero over zero is Overflow, whereas any other numerator over zero is "Division by zero". A
// quotient can also leave the range by itself: 10^4000 / 10^-4000 would be 10^8000, and the
// reverse quietly becomes 0.
TEST(NumberModel, DivisionFaults) {
  EXPECT_EQ(faultOf([] { divide(1, 0); }), "Division by zero");
  EXPECT_EQ(faultOf([] { divide(-1, 0); }), "Division by zero");
  EXPECT_EQ(faultOf([] { divide(0, 0); }), "Overflow");
  EXPECT_EQ(faultOf([] { divide(power(10, 4000), power(10, -4000)); }), "Overflow");
  EXPECT_EQ(divide(power(10, -4000), power(10, 4000)), 0);
  EXPECT_EQ(divide(7, 2), 3.5);
}

TEST(NumberModel, StoringBeyondTheFormatsRangeIsOverflow) {
  struct Case {
    Extended value;
    bool asDouble;
    const char* fault;  // nullptr: stored
  };
  // The products by 10 are formed in Extended, where 1e309 is still finite, so the fault can come
  // only from storing them.
  const Case cases[] = {
      {Extended(1e308) * 10, true, "Overflow"},
      {Extended(-1e308) * 10, true, "Overflow"},
      {1e308, true, nullptr},
      {1e39, false, "Overflow"},
      {-1e39, false, "Overflow"},
      {3e38, false, nullptr},
      {1e-320, true, nullptr},  // a denormal double, no fault
      {1e-46, false, nullptr},  // rounds to zero, no fault
      {std::nan(""), true, "Overflow"},
      {std::nan(""), false, "Overflow"},
  };
  for (const Case& c : cases) {
    const auto fault = faultOf([&] {
      if (c.asDouble) {
        roundToDouble(c.value);
      } else {
        roundToSingle(c.value);
      }
    });
    // A null fault is turned into an empty optional explicitly, because a std::string must not be
    // built from a null pointer.
    EXPECT_EQ(fault, c.fault ? std::optional<std::string>(c.fault) : std::nullopt)
        << c.value << (c.asDouble ? " as double" : " as single");
  }
  EXPECT_EQ(roundToDouble(1e-320), 1e-320);
  EXPECT_EQ(roundToSingle(1e-46), 0.0f);
}

TEST(NumberModel, SixteenBitIntegerArithmeticWraps) {
  struct Case {
    int exact;
    Integer wrapped;
  };
  // Sums are formed as int and then reduced by 65536: 2731 * 12 = 32772 becomes -32764, and -32769
  // becomes 32767.
  const Case cases[] = {
      {2731 * 12, -32764}, {32767 + 1, -32768}, {-32768 - 1, 32767}, {1200, 1200}, {-5, -5},
  };
  for (const Case& c : cases) EXPECT_EQ(wrapInteger(c.exact), c.wrapped) << c.exact;
}

}  // namespace
}  // namespace quorvel
