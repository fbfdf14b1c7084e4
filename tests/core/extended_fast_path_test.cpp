// The number model's fast path against MPFR, bit for bit: over a million
// operand pairs through + - * / and the comparison, a million values through
// each store and floorOf, a million each through power, naturalLog and
// exponential, of the program's own kinds (money, rates, terms,
// 1 + r/2, one sixth, 1/(1+i)) and adversarial ones (exact ties and values
// beside them, cancellation, far-apart exponents, the edges of the denormals
// and of overflow, zeros, infinities and NaN). Where the fast path decides,
// its result must be MPFR's; either way the operation itself must give
// MPFR's result or raise MPFR's fault.

#include <gtest/gtest.h>

// <cstdint> first: MPFR declares its intmax_t conversions only after it.
#include <cstdint>
#include <mpfr.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <compare>
#include <cstdint>
#include <exception>
#include <functional>
#include <iomanip>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include "core/number.h"
#include "core/number_paths.h"
#include "core/power_tables.h"
#include "core/whole_product.h"
#include "core/wide_unsigned.h"
#include "support/sample_share.h"

namespace quorvel {
namespace {

using namespace number_paths;

constexpr std::uint64_t IntegerBit = std::uint64_t{1} << 63;
constexpr int Bias = 16383;
constexpr int LargestBiasedExponent = 32766;

// What an operation gave: its result's bits (an Extended's 80, a double's,
// a single's, an integer's or an ordering's) or the fault it raised.
struct Outcome {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  std::string fault;
  bool operator==(const Outcome&) const = default;
};

Outcome outcome(const Extended& value) { return {value.bits().signAndExponent, value.bits().significand, {}}; }
Outcome outcome(double value) { return {1, std::bit_cast<std::uint64_t>(value), {}}; }
Outcome outcome(float value) { return {2, std::bit_cast<std::uint32_t>(value), {}}; }
Outcome outcome(Integer value) { return {3, static_cast<std::uint16_t>(value), {}}; }
Outcome outcome(std::int64_t value) { return {5, static_cast<std::uint64_t>(value), {}}; }
Outcome outcome(std::partial_ordering order) {
  const int code = order == std::partial_ordering::less      ? 0
                   : order == std::partial_ordering::greater ? 1
                   : order == std::partial_ordering::equivalent ? 2
                                                                : 3;
  return {4, static_cast<std::uint64_t>(code), {}};
}

template <typename Operation>
Outcome outcomeOf(const Operation& operation) {
  try {
    return outcome(operation());
  } catch (const std::exception& fault) {
    return {0, 0, fault.what()};
  }
}

std::string describe(const Outcome& o) {
  if (!o.fault.empty()) return "fault \"" + o.fault + "\"";
  std::ostringstream text;
  text << std::hex << o.high << ':' << o.low;
  return text.str();
}

std::string show(const Extended& value) {
  std::ostringstream text;
  text << value << " [" << describe(outcome(value)) << ']';
  return text.str();
}

// The first few disagreements are shown; all are counted, as are the
// results the fast path decided.
class Comparison {
 public:
  template <typename Fast, typename Mpfr, typename Operation>
  void check(const Fast& fast, const Mpfr& mpfr, const Operation& operation, const std::function<std::string()>& what) {
    ++operations_;
    const Outcome slow = outcomeOf(mpfr);
    const auto decided = fast();
    if (decided) {
      ++decided_;
      expect(outcome(*decided) == slow, [&] { return what() + ": fast " + describe(outcome(*decided)) + ", MPFR " + describe(slow); });
    }
    const Outcome whole = outcomeOf(operation);
    expect(whole == slow, [&] { return what() + ": operation " + describe(whole) + ", MPFR " + describe(slow); });
  }

  int disagreements() const { return disagreements_; }
  long operations() const { return operations_; }
  long decided() const { return decided_; }

 private:
  void expect(bool agrees, const std::function<std::string()>& what) {
    if (!agrees && ++disagreements_ <= 5) ADD_FAILURE() << what();
  }

  int disagreements_ = 0;
  long operations_ = 0;
  long decided_ = 0;
};

// Seeded operands from std::mt19937_64's raw output (its distributions
// differ between standard libraries).
class Operands {
 public:
  explicit Operands(std::uint64_t seed) : random_(seed) {}

  std::uint64_t bits() { return random_(); }
  int below(int bound) { return static_cast<int>(random_() % static_cast<std::uint64_t>(bound)); }
  bool coin() { return (random_() & 1) != 0; }

  // A normal value of the biased exponent; half of the significands keep
  // only their first few bits, so that sums, products and quotients land on
  // exact ties and exact results.
  Extended normal(int biased) {
    std::uint64_t significand = bits() | IntegerBit;
    if (coin()) significand &= ~std::uint64_t{0} << (64 - 1 - below(12));
    return withEitherSign(biased, significand);
  }

  // Anywhere in the format: denormals and zeros at biased exponent 0, and
  // now and then an infinity or a NaN.
  Extended anywhere() {
    const int biased = below(LargestBiasedExponent + 2);
    if (biased == LargestBiasedExponent + 1) {
      return withEitherSign(0x7FFF, coin() ? IntegerBit : IntegerBit | (bits() >> 1) | 1);
    }
    if (biased == 0) return withEitherSign(0, coin() ? 0 : bits() >> (1 + below(63)));
    return normal(biased);
  }

  // A normal value whose significand is its top bit and a few bits at the
  // very bottom: added to a value far above it, it makes a tie that only
  // its lowest bits break.
  Extended sparse(int biased) { return withEitherSign(biased, IntegerBit | (bits() >> (60 + below(4)))); }

  // A value beside a rounding boundary of `kept` bits (1 to 62): on it, a
  // unit of the last place (2^-63 of the value) above or below it, or a
  // little further.
  Extended besideTie(int biased, int kept) {
    std::uint64_t significand = (bits() | IntegerBit) & (~std::uint64_t{0} << (64 - kept));
    significand |= std::uint64_t{1} << (63 - kept);
    const int side = below(4);
    if (side == 1) significand += 1;
    if (side == 2) significand -= 1;
    if (side == 3) significand ^= bits() >> std::min(kept + 2, 63);
    return withEitherSign(biased, significand);
  }

  // The program's own kinds: figures in whole cents, rates as the single a
  // form holds, whole terms, 1 + r/2, one sixth, 1/(1+i) and the products
  // the formulas make of them.
  Extended programValue() {
    switch (below(8)) {
      case 0:
      case 1:
        return money();
      case 2:
        return rate();
      case 3:
        return 1 + below(480);  // months, years, payment counts
      case 4:
        return 1 + rate() / 2;
      case 5:
        return roundToSingle(Extended(1) / 6);
      case 6:
        return 1 / (1 + rate() / 12);
      default:
        return money() * (1 + rate() / 12);
    }
  }

 private:
  Extended money() {
    const Extended amount = roundToDouble(Extended(bits() % 1'000'000'000'000'000) / 100);
    return coin() ? -amount : amount;
  }
  Extended rate() { return roundToSingle(Extended(below(60'000)) / 100'000); }

  Extended withEitherSign(int biased, std::uint64_t significand) {
    const int sign = coin() ? 0x8000 : 0;
    return Extended::fromBits({static_cast<std::uint16_t>(sign | biased), significand});
  }

  std::mt19937_64 random_;
};

// + - * / and the comparison of one pair, each fast result against MPFR's.
struct Arithmetic {
  Comparison sums, differences, products, quotients, orders;

  void run(const Extended& a, const Extended& b) {
    const auto pair = [&](const char* operation) {
      return [&, operation] { return show(a) + " " + operation + " " + show(b); };
    };
    sums.check([&] { return fastSum(a, b); }, [&] { return mpfrSum(a, b); }, [&] { return a + b; }, pair("+"));
    differences.check([&] { return fastDifference(a, b); }, [&] { return mpfrDifference(a, b); },
                      [&] { return a - b; }, pair("-"));
    products.check([&] { return fastProduct(a, b); }, [&] { return mpfrProduct(a, b); }, [&] { return a * b; },
                   pair("*"));
    orders.check([&] { return fastOrder(a, b); }, [&] { return mpfrOrder(a, b); }, [&] { return a <=> b; },
                 pair("<=>"));
    // The operator raises the division faults itself before either way.
    if (!(b == 0)) {
      quotients.check([&] { return fastQuotient(a, b); }, [&] { return mpfrQuotient(a, b); }, [&] { return a / b; },
                      pair("/"));
    }
  }

  int disagreements() const {
    return sums.disagreements() + differences.disagreements() + products.disagreements() +
           quotients.disagreements() + orders.disagreements();
  }
};

// Pairs of one kind, drawn from their own seed.
struct PairKind {
  const char* name;
  int count;  // in the full sample
  Extended (*first)(Operands&);
  Extended (*second)(Operands&, const Extended& first);
};

const PairKind PairKinds[] = {
    {"the program's own figures", 300'000, [](Operands& draw) { return draw.programValue(); },
     [](Operands& draw, const Extended&) { return draw.programValue(); }},
    {"anywhere in the range", 200'000, [](Operands& draw) { return draw.anywhere(); },
     [](Operands& draw, const Extended&) { return draw.anywhere(); }},
    {"close exponents: ties, carries, cancellation", 200'000,
     [](Operands& draw) { return draw.normal(Bias - 2000 + draw.below(4000)); },
     [](Operands& draw, const Extended& first) {
       return draw.normal(static_cast<int>(first.bits().signAndExponent & 0x7FFF) - 3 + draw.below(7));
     }},
    {"far-apart exponents", 200'000, [](Operands& draw) { return draw.normal(Bias - 100 + draw.below(200)); },
     [](Operands& draw, const Extended& first) {
       const int apart = 55 + draw.below(80);
       const int biased = static_cast<int>(first.bits().signAndExponent & 0x7FFF);
       const int other = draw.coin() ? biased - apart : biased + apart;
       return draw.coin() ? draw.normal(other) : draw.sparse(other);
     }},
    {"beside a tie, with a small or a short operand", 100'000,
     [](Operands& draw) { return draw.besideTie(Bias - 20 + draw.below(40), 1 + draw.below(62)); },
     [](Operands& draw, const Extended&) { return draw.coin() ? draw.normal(Bias + draw.below(3)) : Extended(1 + draw.below(16)); }},
    {"at the edges of the denormals and of overflow", 100'000,
     [](Operands& draw) { return draw.coin() ? draw.normal(1 + draw.below(80)) : draw.normal(LargestBiasedExponent - draw.below(80)); },
     [](Operands& draw, const Extended&) {
       return draw.coin() ? draw.normal(Bias - 70 + draw.below(140)) : draw.normal(1 + draw.below(80));
     }},
};

TEST(ExtendedFastPath, ArithmeticAndComparisonGiveMpfrsBitsAndFaults) {
  const int share = testing::sampleShare();
  std::uint64_t seed = 2801;
  for (const PairKind& kind : PairKinds) {
    SCOPED_TRACE(kind.name);
    Operands draw(seed++);
    Arithmetic run;
    for (int i = 0; i < kind.count / share; ++i) {
      const Extended a = kind.first(draw);
      run.run(a, kind.second(draw, a));
    }
    EXPECT_EQ(run.disagreements(), 0);
    if (kind.name == PairKinds[0].name) {
      // Every operation on the program's own figures is decided without MPFR.
      for (const Comparison* c : {&run.sums, &run.differences, &run.products, &run.quotients, &run.orders}) {
        EXPECT_EQ(c->decided(), c->operations());
      }
    }
  }
}

// Values for the stores: beside a tie of each format (and of whole numbers
// up to the 16-bit edge), at the edges of each format's range, and anywhere.
Extended storeValue(Operands& draw) {
  const int edges[] = {Bias + 1024, Bias - 1022, Bias - 1074, Bias + 128, Bias - 126, Bias - 149, Bias + 15, Bias - 1};
  switch (draw.below(6)) {
    case 0:
      return draw.besideTie(Bias - 200 + draw.below(400), draw.coin() ? 24 : 53);
    case 1: {
      const int wholeBits = 1 + draw.below(17);
      return draw.besideTie(Bias + wholeBits - 1, wholeBits);
    }
    case 2:
      return draw.normal(edges[draw.below(8)] - 3 + draw.below(6));
    case 3:
      return Extended(draw.below(140'000) - 70'000) / 4;
    case 4:
      return draw.programValue();
    default:
      return draw.anywhere();
  }
}

TEST(ExtendedFastPath, StoresGiveMpfrsBitsAndFaults) {
  const int share = testing::sampleShare();
  Operands draw(2807);
  Comparison doubles, singles, integers, floors;
  for (int i = 0; i < 1'000'000 / share; ++i) {
    const Extended value = storeValue(draw);
    const auto of = [&](const char* store) { return [&, store] { return std::string(store) + " of " + show(value); }; };
    // roundToDouble and roundToSingle fault where MPFR gives an infinity.
    const auto mpfrStored = [](auto stored) {
      if (!std::isfinite(stored)) raiseFault(FaultOverflow);
      return stored;
    };
    doubles.check([&] { return fastDouble(value); }, [&] { return mpfrStored(mpfrDouble(value)); },
                  [&] { return roundToDouble(value); }, of("double"));
    singles.check([&] { return fastSingle(value); }, [&] { return mpfrStored(mpfrSingle(value)); },
                  [&] { return roundToSingle(value); }, of("single"));
    integers.check([&] { return fastInteger(value); }, [&] { return mpfrInteger(value); },
                   [&] { return roundToInteger(value); }, of("integer"));
    // A double converts back in exactly: MPFR stores it again unchanged.
    const double stored = mpfrDouble(value);
    if (std::bit_cast<std::uint64_t>(mpfrDouble(Extended(stored))) != std::bit_cast<std::uint64_t>(stored) &&
        !std::isnan(stored)) {
      ADD_FAILURE() << "the double " << stored << " from " << show(value) << " converts to " << show(Extended(stored));
    }
    floors.check([&] { return fastFloor(value); }, [&] { return mpfrFloor(value); }, [&] { return floorOf(value); },
                 of("floor"));
  }
  EXPECT_EQ(doubles.disagreements() + singles.disagreements() + integers.disagreements() + floors.disagreements(), 0);
  // Most of the values are normal in each format: the fast path decides them.
  EXPECT_GT(doubles.decided(), doubles.operations() / 2);
  EXPECT_GT(singles.decided(), singles.operations() / 2);
  EXPECT_GT(integers.decided(), integers.operations() / 4);
  EXPECT_GT(floors.decided(), floors.operations() / 2);
}

// MPFR's nearest whole number to a value, halves away from zero; beyond
// 64 bits, the "Overflow" fault.
std::int64_t mpfrNearestWhole(const Extended& value) {
  const ExtendedBits bits = value.bits();
  const int biased = bits.signAndExponent & 0x7FFF;
  mpfr_t x;
  mpfr_init2(x, 64);
  mpfr_set_uj_2exp(x, bits.significand, std::max(biased, 1) - Bias - 63, MPFR_RNDN);  // exact: 64 bits
  if ((bits.signAndExponent & 0x8000) != 0) mpfr_neg(x, x, MPFR_RNDN);
  mpfr_round(x, x);
  const bool fits = mpfr_fits_intmax_p(x, MPFR_RNDN) != 0;
  const auto nearest = static_cast<std::int64_t>(mpfr_get_sj(x, MPFR_RNDN));
  mpfr_clear(x);
  if (!fits) raiseFault(FaultOverflow);
  return nearest;
}

// A whole number and a factor whose exact product lies just below the
// point from which rounding to Extended carries it onto a half of a whole
// (the product a multiple of the whole at most that whole below the point,
// give or take two units): about half of them round across it, and with a
// short whole many lie on the point itself, a tie.
void besideHalf(Operands& draw, std::int64_t& whole, Extended& factor) {
  const int wholeBits = draw.coin() ? 1 + draw.below(12) : 1 + draw.below(62);
  const std::uint64_t magnitude = (draw.bits() | 1 | (std::uint64_t{1} << 62)) >> (63 - wholeBits);
  const int scale = 66 + draw.below(62);
  std::uint64_t significand = draw.bits() | IntegerBit;
  const wide::Wide product = wide::product(magnitude, significand);
  const wide::Wide halfUnit = std::bit_floor(wide::highHalf(product));
  const int aside = draw.below(5) - 2;
  wide::Wide target = ((product >> scale) << scale) + (wide::Wide{1} << (scale - 1)) - halfUnit;
  target = aside < 0 ? target - wide::Wide{static_cast<std::uint64_t>(-aside)} : target + wide::Wide{static_cast<std::uint64_t>(aside)};
  if (wide::highHalf(target) < magnitude) {
    std::uint64_t remainder = 0;
    const std::uint64_t nearby = wide::quotient(wide::highHalf(target), wide::lowHalf(target), magnitude, remainder);
    if ((nearby & IntegerBit) != 0) significand = nearby;
  }
  whole = draw.coin() ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
  factor = Extended::fromBits({static_cast<std::uint16_t>((draw.coin() ? 0x8000 : 0) | (Bias + 63 - scale)), significand});
}

struct WholeProductKind {
  const char* name;
  int count;  // in the full sample
  void (*draw)(Operands&, std::int64_t& whole, Extended& factor);
};

const WholeProductKind WholeProductKinds[] = {
    {"balances in cents at the periodic rates of mortgages", 400'000,
     [](Operands& draw, std::int64_t& whole, Extended& factor) {
       whole = static_cast<std::int64_t>(draw.bits() % (draw.coin() ? 100'000'000 : 100'000'000'000'000));
       const Extended percent = Extended(1 + draw.below(5000)) / 100;
       const int paymentsPerYear[] = {12, 24, 26, 52};
       const int n = paymentsPerYear[draw.below(4)];
       const int compoundings = draw.coin() ? 2 : 12;
       factor = compoundings == n ? percent / 100 / n
                                  : power(1 + percent / 100 / compoundings, Extended(compoundings) / Extended(n)) - 1;
     }},
    {"beside the halves, where the two roundings could differ", 300'000, besideHalf},
    {"exact halves and quarters of short factors", 100'000,
     [](Operands& draw, std::int64_t& whole, Extended& factor) {
       factor = draw.normal(Bias - 2 - draw.below(66));
       // factor = odd * 2^-places; a whole of 2^(places - 1) times an odd number makes a half.
       const std::uint64_t significand = factor.bits().significand;
       const int places = Bias + 63 - static_cast<int>(factor.bits().signAndExponent & 0x7FFF) - std::countr_zero(significand);
       const int shift = places - 1 - draw.below(2);
       const auto odd = static_cast<std::int64_t>((draw.bits() >> 44) | 1);
       whole = shift >= 0 && shift <= 40 ? odd << shift : odd;
       if (draw.coin()) whole = -whole;
     }},
    {"any whole number and any factor, zeros, the edges of the exact range and beyond", 200'000,
     [](Operands& draw, std::int64_t& whole, Extended& factor) {
       const std::int64_t edges[] = {0, 1, -1, INT64_MAX, INT64_MIN, std::int64_t{1} << 62, -(std::int64_t{1} << 53)};
       whole = draw.coin() ? static_cast<std::int64_t>(draw.bits() >> draw.below(64)) : edges[draw.below(7)];
       // INT64_MIN has no negative in 64 bits; it stays as drawn.
       if (draw.coin() && whole != INT64_MIN) whole = -whole;
       switch (draw.below(4)) {
         case 0:
           factor = draw.anywhere();
           break;
         case 1:
           factor = draw.coin() ? Extended() : -Extended();
           break;
         default:  // 2^-70 up to 2^4: the exact range is 2^-64 up to 2^-2
           factor = draw.normal(Bias - 70 + draw.below(75));
           break;
       }
     }},
};

TEST(ExtendedFastPath, WholeProductGivesMpfrsTwoRoundings) {
  const int share = testing::sampleShare();
  std::uint64_t seed = 2811;
  for (const WholeProductKind& kind : WholeProductKinds) {
    SCOPED_TRACE(kind.name);
    Operands draw(seed++);
    int disagreements = 0;
    for (int i = 0; i < kind.count / share; ++i) {
      std::int64_t whole = 0;
      Extended factor;
      kind.draw(draw, whole, factor);
      const Outcome slow = outcomeOf([&] { return mpfrNearestWhole(mpfrProduct(Extended(whole), factor)); });
      const Outcome oneStep = outcomeOf([&] { return WholeProduct(factor).nearestWhole(whole); });
      const Outcome twoSteps = outcomeOf([&] { return nearestWholeAwayFromZero(Extended(whole) * factor); });
      if ((oneStep != slow || twoSteps != slow) && ++disagreements <= 5) {
        ADD_FAILURE() << whole << " * " << show(factor) << ": one step " << describe(oneStep) << ", two steps "
                      << describe(twoSteps) << ", MPFR " << describe(slow);
      }
    }
    EXPECT_EQ(disagreements, 0);
  }
}

// A positive base and a non-zero exponent (zero, negative bases and their
// faults are power's own, before either way).
struct PowerKind {
  const char* name;
  int count;  // in the full sample
  void (*draw)(Operands&, Extended& base, Extended& exponent);
};

Extended positive(const Extended& value) { return value < 0 ? -value : value; }

const PowerKind PowerKinds[] = {
    {"the formulas' own", 500'000,
     [](Operands& draw, Extended& base, Extended& exponent) {
       const Extended rate = roundToSingle(Extended(draw.below(60'000)) / 100'000);
       const Extended halfYear = 1 + rate / 2;
       const Extended years = roundToSingle(Extended(1 + draw.below(80)) / 2);
       switch (draw.below(7)) {
         case 0:
           base = halfYear, exponent = roundToSingle(Extended(1) / 6);
           break;
         case 1:
           base = 1 + Extended(roundToDouble(rate)) / 2, exponent = roundToDouble(Extended(1) / 6);
           break;
         case 2:
           base = 1 / halfYear, exponent = Extended(years) * 2;
           break;
         case 3:
           base = halfYear, exponent = 2 * (1 + draw.below(2730));
           break;
         case 4:
           base = 1 + rate / 12, exponent = -(1 + draw.below(480));
           break;
         case 5:
           base = 1 + rate / (1 + draw.below(365)), exponent = Extended(1 + draw.below(365)) / 12;
           break;
         default:
           base = Extended(1 + draw.below(1'000'000)) / 1000, exponent = Extended(draw.below(20001) - 10000) / 64;
           break;
       }
       if (exponent == 0) exponent = 1;
     }},
    {"anywhere that neither overflows nor underflows for certain", 300'000,
     [](Operands& draw, Extended& base, Extended& exponent) {
       base = positive(draw.normal(1 + draw.below(LargestBiasedExponent)));
       exponent = draw.normal(Bias - 70 + draw.below(85));
     }},
    {"exact results and ties: short significands to whole and half powers", 200'000,
     [](Operands& draw, Extended& base, Extended& exponent) {
       const Extended shortBase = positive(draw.normal(Bias - 8 + draw.below(16)));
       switch (draw.below(4)) {
         case 0:
           base = shortBase, exponent = 1 + draw.below(12);
           break;
         case 1:
           base = shortBase * shortBase, exponent = 0.5;
           break;
         case 2:  // (1 + k 2^-32)^2 = 1 + k 2^-31 + k^2 2^-64: a tie or beside one
           base = 1 + Extended(1 + draw.below(1000)) * std::ldexp(1.0, -32) + (draw.coin() ? Extended(0) : Extended(std::ldexp(1.0, -63))),
           exponent = 2;
           break;
         default:
           base = std::ldexp(1.0, draw.below(200) - 100), exponent = Extended(draw.below(4001) - 2000) / 16;
           break;
       }
     }},
    {"negative and positive bases to whole powers, up to overflow and underflow", 200'000,
     [](Operands& draw, Extended& base, Extended& exponent) {
       base = draw.coin() ? draw.normal(Bias - 64 + draw.below(128)) : draw.normal(Bias - 2 + draw.below(4));
       exponent = draw.coin() ? Extended(draw.below(600) - 300) : Extended(draw.below(131070) - 65535);
       if (exponent == 0) exponent = -1;
     }},
    {"close to 1, and tiny or large exponents", 100'000,
     [](Operands& draw, Extended& base, Extended& exponent) {
       const Extended nearOne = std::ldexp(1.0, -draw.below(63)) * (draw.coin() ? 1 : -1);
       base = 1 + nearOne * Extended(1 + draw.below(1000)) / 1024;
       exponent = draw.coin() ? draw.normal(Bias - 60 + draw.below(30)) : draw.normal(Bias + 10 + draw.below(31));
     }},
};

TEST(ExtendedFastPath, PowerGivesMpfrsBitsAndFaults) {
  const int share = testing::sampleShare();
  std::uint64_t seed = 2811;
  for (const PowerKind& kind : PowerKinds) {
    SCOPED_TRACE(kind.name);
    Operands draw(seed++);
    Comparison powers;
    for (int i = 0; i < kind.count / share; ++i) {
      Extended base;
      Extended exponent;
      kind.draw(draw, base, exponent);
      powers.check([&] { return fastPower(base, exponent); }, [&] { return mpfrPower(base, exponent); },
                   [&] { return power(base, exponent); }, [&] { return "power(" + show(base) + ", " + show(exponent) + ")"; });
    }
    EXPECT_EQ(powers.disagreements(), 0);
    std::cout << kind.name << ": " << powers.decided() << " of " << powers.operations() << " decided\n";
  }
}

// Positive values for the logarithm: the formulas' ratios of figures,
// values close to 1, exact powers of two, and anywhere.
Extended logarithmArgument(Operands& draw) {
  switch (draw.below(4)) {
    case 0:
      return Extended(1 + draw.below(100'000'000)) / (1 + draw.below(10'000'000));
    case 1:
      return 1 + Extended(std::ldexp(1.0, -draw.below(64))) * (draw.coin() ? 1 : -1) * Extended(1 + draw.below(1000)) / 1024;
    case 2:
      return std::ldexp(1.0, draw.below(2000) - 1000);
    default:
      return positive(draw.normal(1 + draw.below(LargestBiasedExponent)));
  }
}

// Arguments of the exponential: the formulas' stored log growth, sixty-fourths,
// small ones, and anywhere up to overflow and underflow.
Extended exponentialArgument(Operands& draw) {
  switch (draw.below(4)) {
    case 0:
      return roundToDouble(naturalLog(Extended(1 + draw.below(100'000'000)) / (1 + draw.below(10'000'000))) /
                           (1 + draw.below(100)));
    case 1:
      return Extended(draw.below(2'000'001) - 1'000'000) / 64;
    case 2:
      return draw.normal(Bias - 70 + draw.below(70));
    default:
      return draw.normal(Bias - 10 + draw.below(25));
  }
}

TEST(ExtendedFastPath, LogarithmAndExponentialGiveMpfrsBitsAndFaults) {
  const int share = testing::sampleShare();
  Operands draw(2819);
  Comparison logarithms, exponentials;
  for (int i = 0; i < 1'000'000 / share; ++i) {
    const Extended x = logarithmArgument(draw);
    logarithms.check([&] { return fastNaturalLog(x); }, [&] { return mpfrNaturalLog(x); }, [&] { return naturalLog(x); },
                     [&] { return "naturalLog(" + show(x) + ")"; });
    const Extended y = exponentialArgument(draw);
    exponentials.check([&] { return fastExponential(y); }, [&] { return mpfrExponential(y); },
                       [&] { return exponential(y); }, [&] { return "exponential(" + show(y) + ")"; });
  }
  EXPECT_EQ(logarithms.disagreements() + exponentials.disagreements(), 0);
  std::cout << "naturalLog: " << logarithms.decided() << " of " << logarithms.operations() << " decided\n";
  std::cout << "exponential: " << exponentials.decided() << " of " << exponentials.operations() << " decided\n";
}

// floor(value * 2^128) of a value in [0, 1) held to 512 bits, in words.
power_tables::Words wordsOf(mpfr_srcptr value) {
  mpfr_t scaled;
  mpfr_init2(scaled, 512);
  mpfr_mul_2ui(scaled, value, 64, MPFR_RNDN);  // exact, as are the next steps
  const std::uint64_t high = mpfr_get_uj(scaled, MPFR_RNDZ);
  mpfr_frac(scaled, scaled, MPFR_RNDN);
  mpfr_mul_2ui(scaled, scaled, 64, MPFR_RNDN);
  const std::uint64_t low = mpfr_get_uj(scaled, MPFR_RNDZ);
  mpfr_clear(scaled);
  return {high, low};
}

std::string describe(const power_tables::Words& words) {
  std::ostringstream text;
  text << std::hex << std::uppercase << std::setfill('0') << "{0x" << std::setw(16) << words.high << ", 0x"
       << std::setw(16) << words.low << '}';
  return text.str();
}

// Each entry of the power's tables is the floor of its value times 2^128, as
// MPFR works it out at 512 bits (the message gives the entry to put there):
// so each lies less than a unit below its value, as the bounds count it,
// unless the value came within 2^-380 of a unit of a whole number of units.
TEST(ExtendedFastPath, PowerTablesHoldTheirValuesToTheLastBit) {
  mpfr_t value;
  mpfr_init2(value, 512);
  const auto expectEntry = [&](const power_tables::Words& entry, const std::string& name) {
    const power_tables::Words exact = wordsOf(value);
    EXPECT_TRUE(entry.high == exact.high && entry.low == exact.low) << name << ": " << describe(exact);
  };
  for (int k = 0; k < 128; ++k) {
    const unsigned long reciprocalNumerator = ((1ul << 23) + 127 + static_cast<unsigned long>(k)) / (128ul + static_cast<unsigned long>(k));
    mpfr_set_ui(value, 1ul << 16, MPFR_RNDN);
    mpfr_div_ui(value, value, reciprocalNumerator, MPFR_RNDN);
    mpfr_log(value, value, MPFR_RNDN);
    expectEntry(power_tables::LogOfReciprocal[k], "ln(2^16 / R_" + std::to_string(k) + ")");
  }
  for (int j = 0; j < 64; ++j) {
    mpfr_set_ui(value, static_cast<unsigned long>(j), MPFR_RNDN);
    mpfr_div_ui(value, value, 64, MPFR_RNDN);
    mpfr_exp2(value, value, MPFR_RNDN);
    mpfr_sub_ui(value, value, 1, MPFR_RNDN);
    expectEntry(power_tables::TwoToTheSixtyFourthMinusOne[j], "2^(" + std::to_string(j) + "/64) - 1");
  }
  mpfr_const_log2(value, MPFR_RNDN);
  expectEntry(power_tables::Ln2, "ln 2");
  mpfr_ui_div(value, 1, value, MPFR_RNDN);
  mpfr_sub_ui(value, value, 1, MPFR_RNDN);
  expectEntry(power_tables::InverseLn2MinusOne, "1/ln 2 - 1");
  mpfr_clear(value);
}

// A number of MPFR's at a precision of its own, over the exponent range
// MPFR allows (the number model narrows it to the x87 one as it works).
class Exact {
 public:
  explicit Exact(mpfr_prec_t precision = 512) {
    mpfr_set_emin(mpfr_get_emin_min());
    mpfr_set_emax(mpfr_get_emax_max());
    mpfr_init2(number_, precision);
  }
  explicit Exact(const Extended& value, mpfr_prec_t precision = 512) : Exact(precision) {
    const ExtendedBits bits = value.bits();
    const int biased = bits.signAndExponent & 0x7FFF;
    mpfr_set_uj_2exp(number_, bits.significand, (biased == 0 ? 1 : biased) - Bias - 63, MPFR_RNDN);  // exact
    if ((bits.signAndExponent & 0x8000) != 0) mpfr_neg(number_, number_, MPFR_RNDN);
  }
  Exact(const Exact&) = delete;
  Exact& operator=(const Exact&) = delete;
  ~Exact() { mpfr_clear(number_); }

  mpfr_ptr get() { return number_; }
  mpfr_srcptr get() const { return number_; }

  // A normal value of 64 bits (or fewer), laid out as an Extended.
  Extended extended() const {
    Exact scaled(64);
    mpfr_mul_2si(scaled.get(), number_, 64 - mpfr_get_exp(number_), MPFR_RNDN);  // exact for 64 bits
    mpfr_abs(scaled.get(), scaled.get(), MPFR_RNDN);
    const auto sign = static_cast<std::uint16_t>(mpfr_signbit(number_) ? 0x8000 : 0);
    return Extended::fromBits({static_cast<std::uint16_t>(sign | (mpfr_get_exp(number_) + Bias - 1)),
                               mpfr_get_uj(scaled.get(), MPFR_RNDN)});
  }

 private:
  mpfr_t number_;
};

// How far each approximation lies from the exact result, against the bound
// its derivation gives (the fast way's decision widens that 16 times over:
// this holds the derivation itself). Comparing the rounded bits cannot do
// that: a bound far too small decides wrongly only within it of a midpoint,
// which a million random operands almost never reach. The largest share of
// its bound any error reached is kept: a slip that shrinks a bound below
// the errors its operations reach fails here.
class BoundCheck {
 public:
  // `exact` at 512 bits: its own rounding is 2^-384 of a unit.
  void check(const std::optional<Approximation>& approximation, const Exact& exact,
             const std::function<std::string()>& what) {
    if (!approximation) return;
    ++checked_;
    Exact error;
    Exact low;
    mpfr_set_uj_2exp(error.get(), wide::highHalf(approximation->magnitude), approximation->scale - 64, MPFR_RNDN);
    mpfr_set_uj_2exp(low.get(), wide::lowHalf(approximation->magnitude), approximation->scale - 128, MPFR_RNDN);
    mpfr_add(error.get(), error.get(), low.get(), MPFR_RNDN);  // 128 bits: exact
    if (approximation->negative) mpfr_neg(error.get(), error.get(), MPFR_RNDN);
    mpfr_sub(error.get(), error.get(), exact.get(), MPFR_RNDN);
    mpfr_abs(error.get(), error.get(), MPFR_RNDN);
    mpfr_mul_2si(error.get(), error.get(), 128 - approximation->scale, MPFR_RNDN);  // in units of the last place
    const double units = mpfr_get_d(error.get(), MPFR_RNDU);
    const double share = approximation->bound == 0 ? (units == 0 ? 0 : 1e9) : units / static_cast<double>(approximation->bound);
    largestShare_ = std::max(largestShare_, share);
    if (share > 1 && ++beyond_ <= 5) {
      ADD_FAILURE() << what() << ": off by " << units << " units, the bound " << approximation->bound;
    }
  }

  long checked() const { return checked_; }
  long beyond() const { return beyond_; }
  double largestShare() const { return largestShare_; }

 private:
  long checked_ = 0;
  long beyond_ = 0;
  double largestShare_ = 0;
};

TEST(ExtendedFastPath, EachApproximationLiesWithinItsDerivedBound) {
  const int share = testing::sampleShare();
  std::uint64_t seed = 2831;
  for (const PowerKind& kind : PowerKinds) {
    Operands draw(seed++);
    BoundCheck bounds;
    for (int i = 0; i < kind.count / 5 / share; ++i) {
      Extended base;
      Extended exponent;
      kind.draw(draw, base, exponent);
      if (base == 0) continue;
      Exact exact;
      mpfr_pow(exact.get(), Exact(base).get(), Exact(exponent).get(), MPFR_RNDN);
      bounds.check(powerApproximation(base, exponent), exact, [&] { return "power(" + show(base) + ", " + show(exponent) + ")"; });
    }
    EXPECT_EQ(bounds.beyond(), 0) << kind.name;
    std::cout << "power, " << kind.name << ": " << bounds.checked() << " within the bound, at most "
              << bounds.largestShare() << " of it\n";
  }
  Operands draw(seed);
  BoundCheck logarithms, exponentials;
  for (int i = 0; i < 200'000 / share; ++i) {
    const Extended x = logarithmArgument(draw);
    Exact logarithm;
    mpfr_log(logarithm.get(), Exact(x).get(), MPFR_RNDN);
    logarithms.check(naturalLogApproximation(x), logarithm, [&] { return "naturalLog(" + show(x) + ")"; });
    const Extended y = exponentialArgument(draw);
    Exact power;
    mpfr_exp(power.get(), Exact(y).get(), MPFR_RNDN);
    exponentials.check(exponentialApproximation(y), power, [&] { return "exponential(" + show(y) + ")"; });
  }
  EXPECT_EQ(logarithms.beyond() + exponentials.beyond(), 0);
  std::cout << "naturalLog: " << logarithms.checked() << " within the bound, at most " << logarithms.largestShare()
            << " of it\nexponential: " << exponentials.checked() << " within the bound, at most "
            << exponentials.largestShare() << " of it\n";
}

// Operands whose exact result lies beside a midpoint of two 64-bit values,
// where a bound too small would show: for a 65-bit midpoint m, the 64-bit
// operand nearest to the inverse function at m, and its neighbours two
// units either way. Closest where the function flattens: e^x for tiny x
// (just above 1 and just below it, where the unit halves), ln x of large
// results, roots with large n.
class BesideMidpoints {
 public:
  explicit BesideMidpoints(std::uint64_t seed) : draw_(seed) {}

  // (2s + 1) 2^(exponent - 65) for a random 64-bit s with its top bit set:
  // in [2^(exponent - 1), 2^exponent), odd in its 65th bit.
  void midpoint(Exact& m, long exponent, bool negative = false) {
    mpfr_set_uj(m.get(), draw_.bits() | IntegerBit, MPFR_RNDN);
    mpfr_mul_2ui(m.get(), m.get(), 1, MPFR_RNDN);
    mpfr_add_ui(m.get(), m.get(), 1, MPFR_RNDN);
    mpfr_mul_2si(m.get(), m.get(), exponent - 65, MPFR_RNDN);
    if (negative) mpfr_neg(m.get(), m.get(), MPFR_RNDN);
  }

  // 1 + (2j + 1) 2^-64 above 1, or 1 - (2j + 1) 2^-65 below it, j < 2^20.
  void midpointBesideOne(Exact& m) {
    const bool below = draw_.coin();
    mpfr_set_ui(m.get(), 2 * static_cast<unsigned long>(draw_.below(1 << 20)) + 1, MPFR_RNDN);
    mpfr_mul_2si(m.get(), m.get(), below ? -65 : -64, MPFR_RNDN);
    if (below) mpfr_neg(m.get(), m.get(), MPFR_RNDN);
    mpfr_add_ui(m.get(), m.get(), 1, MPFR_RNDN);
  }

  // The 64-bit values nearest to `near` and two either side of it.
  template <typename Use>
  void eachNeighbour(const Exact& near, const Use& use) {
    Exact x(64);
    mpfr_set(x.get(), near.get(), MPFR_RNDN);
    for (int step = 0; step < 2; ++step) mpfr_nextbelow(x.get());
    for (int step = 0; step < 5; ++step, mpfr_nextabove(x.get())) use(x.extended());
  }

  Operands& draw() { return draw_; }

 private:
  Operands draw_;
};

TEST(ExtendedFastPath, OperandsBesideMidpointsGiveMpfrsBits) {
  const int share = testing::sampleShare();
  BesideMidpoints cases(2843);
  Operands& draw = cases.draw();
  Comparison exponentials, logarithms, wholePowers, powers;
  const auto exponentialOf = [&](const Extended& x) {
    exponentials.check([&] { return fastExponential(x); }, [&] { return mpfrExponential(x); },
                       [&] { return exponential(x); }, [&] { return "exponential(" + show(x) + ")"; });
  };
  const auto logarithmOf = [&](const Extended& x) {
    logarithms.check([&] { return fastNaturalLog(x); }, [&] { return mpfrNaturalLog(x); }, [&] { return naturalLog(x); },
                     [&] { return "naturalLog(" + show(x) + ")"; });
  };
  const auto powerOf = [](Comparison& comparison, const Extended& base, const Extended& exponent) {
    comparison.check([&] { return fastPower(base, exponent); }, [&] { return mpfrPower(base, exponent); },
                     [&] { return power(base, exponent); },
                     [&] { return "power(" + show(base) + ", " + show(exponent) + ")"; });
  };
  const long wholeExponents[] = {2, 3, 5, 12, 24, 60, 360, 480, 5460, 65535, -1, -2, -12, -180, -360, -480};
  for (int i = 0; i < 20'000 / share; ++i) {
    Exact m;
    Exact inverse;
    // e^x at x nearest ln m.
    if (draw.coin()) {
      cases.midpointBesideOne(m);
    } else {
      cases.midpoint(m, draw.coin() ? draw.below(9) - 4 : draw.below(32000) - 16000);
    }
    mpfr_log(inverse.get(), m.get(), MPFR_RNDN);
    cases.eachNeighbour(inverse, exponentialOf);
    // ln x at x nearest e^m, m of either sign up to 2^13 (e^m within range).
    cases.midpoint(m, draw.below(54) - 40, draw.coin());
    mpfr_exp(inverse.get(), m.get(), MPFR_RNDN);
    cases.eachNeighbour(inverse, logarithmOf);
    // x^n at x nearest m^(1/n), the whole n of the formulas and beyond.
    const long n = wholeExponents[draw.below(std::size(wholeExponents))];
    cases.midpoint(m, draw.below(41) - 20);
    Exact root;
    mpfr_set_si(root.get(), n, MPFR_RNDN);
    mpfr_ui_div(root.get(), 1, root.get(), MPFR_RNDN);
    mpfr_pow(inverse.get(), m.get(), root.get(), MPFR_RNDN);
    cases.eachNeighbour(inverse, [&](const Extended& x) { powerOf(wholePowers, x, Extended(n)); });
    // x^y for the formulas' fractional exponents (one sixth as a single and
    // as a double, 2 / n, months over 12), growth factors near 1 and others.
    const Extended sixth = roundToSingle(Extended(1) / 6);
    const Extended fractional[] = {sixth, roundToDouble(Extended(1) / 6), Extended(2) / (3 + draw.below(718)),
                                   Extended(1 + draw.below(365)) / 12, -sixth};
    const Extended y = fractional[draw.below(std::size(fractional))];
    // m^(1/y) within the range: 2^(exponent / y) for |exponent| up to 16000 |y|.
    const int reach = static_cast<int>(std::min(100.0, std::abs(static_cast<double>(y)) * 16000));
    cases.midpoint(m, draw.coin() ? 1 : draw.below(2 * reach + 1) - reach);
    mpfr_ui_div(root.get(), 1, Exact(y).get(), MPFR_RNDN);
    mpfr_pow(inverse.get(), m.get(), root.get(), MPFR_RNDN);
    cases.eachNeighbour(inverse, [&](const Extended& x) { powerOf(powers, x, y); });
  }
  // Short bases whose power has about 65 bits: exact midpoints among them,
  // which only MPFR's tie-breaking or the exact path may round.
  const int shortPowers[][2] = {{33, 2}, {22, 3}, {17, 4}, {13, 5}, {11, 6}, {5, 13}, {3, 22}};
  for (int i = 0; i < 20'000 / share; ++i) {
    const auto [bits, n] = shortPowers[draw.below(std::size(shortPowers))];
    const std::uint64_t odd = ((draw.bits() | (std::uint64_t{1} << 63)) >> (64 - bits)) | 1;
    powerOf(wholePowers, Extended(odd) / 1024, Extended(draw.coin() ? n : -n));
  }
  EXPECT_EQ(exponentials.disagreements() + logarithms.disagreements() + wholePowers.disagreements() +
                powers.disagreements(),
            0);
  for (const auto& [name, comparison] : {std::pair{"exponential", &exponentials}, std::pair{"naturalLog", &logarithms},
                                         std::pair{"whole powers", &wholePowers}, std::pair{"other powers", &powers}}) {
    std::cout << name << " beside midpoints: " << comparison->decided() << " of " << comparison->operations()
              << " decided\n";
  }
}

TEST(ExtendedFastPath, FallbacksAreCountedPerThread) {
  const FallbackCounts before = fallbackCounts();
  const Extended tiny = Extended::fromBits({1, IntegerBit});  // the smallest normal value
  const Extended half = 0.5;
  EXPECT_EQ(tiny * half, Extended::fromBits({0, IntegerBit >> 1}));  // a denormal: MPFR's to round
  EXPECT_EQ(Extended(3) * half, 1.5);                                 // decided
  EXPECT_EQ(fallbackCounts().arithmetic, before.arithmetic + 1);
}

}  // namespace
}  // namespace quorvel
