// Extended bit for bit: seeded runs of thousands of operations over the whole
// range (overflow, denormals, exact ties, money-sized figures), stores, floor,
// and power, logarithm and exponential on the arguments the formulas give
// them. Each run's outcomes (every result's bits or the fault it raised) are
// digested and checked against the digest recorded once, so any platform must
// give the same bits; on x86 every basic operation, store and floor is also
// checked against the x87 hardware itself.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>

#include "core/number.h"
#include "core/program_end.h"

#if defined(__x86_64__) && LDBL_MANT_DIG == 64
#define QUORVEL_X87_REFERENCE 1
#endif

namespace quorvel {
namespace {

constexpr std::uint64_t IntegerBit = std::uint64_t{1} << 63;
constexpr int Bias = 16383;
constexpr int LargestBiasedExponent = 32766;

// What one operation gave: an Extended's 80 bits, a stored value's bits
// (tagged with its format), or the fault it raised.
struct Outcome {
  std::uint64_t tag = 0;  // an Extended's sign and exponent, or a format or fault tag above 16 bits
  std::uint64_t bits = 0;
  bool operator==(const Outcome&) const = default;
};

constexpr std::uint64_t DoubleTag = 1 << 16;
constexpr std::uint64_t SingleTag = 2 << 16;
constexpr std::uint64_t IntegerTag = 3 << 16;
constexpr std::uint64_t FaultTag = 4 << 16;

Outcome outcome(Extended value) {
  const ExtendedBits bits = value.bits();
  return {bits.signAndExponent, bits.significand};
}
Outcome outcome(double value) { return {DoubleTag, std::bit_cast<std::uint64_t>(value)}; }
Outcome outcome(float value) { return {SingleTag, std::bit_cast<std::uint32_t>(value)}; }
Outcome outcome(Integer value) { return {IntegerTag, static_cast<std::uint16_t>(value)}; }
Outcome faultOutcome(std::string_view fault) {
  return {FaultTag, fault == FaultOverflow ? 1u : fault == FaultDivisionByZero ? 2u : 3u};
}

template <typename Operation>
Outcome outcomeOf(const Operation& operation) {
  try {
    return outcome(operation());
  } catch (const Failure& fault) {
    return faultOutcome(fault.message());
  }
}

std::string describe(const Outcome& o) {
  std::ostringstream text;
  text << std::hex << o.tag << ':' << o.bits;
  return text.str();
}

// Seeded operands. std::mt19937_64's raw output is the same in every
// standard library; its distributions are not, so none is used. Two draws
// never share an expression: the compilers evaluate arguments and operands
// in different orders.
class Draws {
 public:
  explicit Draws(std::uint64_t seed) : random_(seed) {}

  std::uint64_t bits() { return random_(); }
  int below(int bound) { return static_cast<int>(random_() % static_cast<std::uint64_t>(bound)); }
  bool coin() { return (random_() & 1) != 0; }

  // A finite value with its biased exponent drawn from [lowest, highest]
  // (0 gives a denormal or zero). Half of the significands are short, so that
  // sums, differences and products land on exact ties.
  Extended withExponentIn(int lowest, int highest) { return withExponent(lowest + below(highest - lowest + 1)); }

  Extended withExponent(int biased) {
    std::uint64_t significand = bits();
    if (coin()) significand &= ~std::uint64_t{0} << below(64);
    significand = biased <= 0 ? significand >> (1 + below(63)) : significand | IntegerBit;
    return withEitherSign(std::max(biased, 0), significand);
  }

  // A normal value whose significand, rounded to its first `kept` bits, lies
  // at a tie, just above one or just below one: where rounding twice (to a
  // double, then to a single) or rounding ties the wrong way shows.
  Extended nearTie(int biased, int kept) {
    std::uint64_t significand = (bits() | IntegerBit) & (~std::uint64_t{0} << (64 - kept));
    significand |= std::uint64_t{1} << (63 - kept);
    const int side = below(3);
    if (side == 1) {
      const int tailShift = kept + 1 + below(63 - kept);
      significand |= bits() >> tailShift;
    }
    if (side == 2) significand -= 1;
    return withEitherSign(biased, significand);
  }

  // A figure a form holds: whole cents up to ten thousand billion, as a double.
  // The operands are formed in Extended and stored, as a form stores them: a
  // native expression would be rounded through the x87's wider registers on
  // i386 and give other operands, and so another digest, there.
  Extended money() {
    const Extended cents = bits() % 1'000'000'000'000'000;
    const Extended amount = roundToDouble(cents / 100);
    return coin() ? -amount : amount;
  }

  // A percentage typed with up to three decimals, as the single a form holds.
  float percent() { return roundToSingle(Extended(below(60'000)) / 1000); }

 private:
  Extended withEitherSign(int biased, std::uint64_t significand) {
    const int sign = coin() ? 0x8000 : 0;
    return Extended::fromBits({static_cast<std::uint16_t>(sign | biased), significand});
  }

  std::mt19937_64 random_;
};

#ifdef QUORVEL_X87_REFERENCE
long double hardware(Extended value) {
  const ExtendedBits bits = value.bits();
  long double x = 0;
  std::memcpy(&x, &bits.significand, 8);
  std::memcpy(reinterpret_cast<char*>(&x) + 8, &bits.signAndExponent, 2);
  return x;
}

Outcome hardwareOutcome(long double x) {
  if (!std::isfinite(x)) return faultOutcome(FaultOverflow);
  ExtendedBits bits;
  std::memcpy(&bits.significand, &x, 8);
  std::memcpy(&bits.signAndExponent, reinterpret_cast<const char*>(&x) + 8, 2);
  return {bits.signAndExponent, bits.significand};
}

// A value for a message: its digits and its bits.
std::string show(Extended a) {
  std::ostringstream text;
  text << a << " [" << describe(outcome(a)) << ']';
  return text.str();
}

Outcome hardwareStore(double stored) {
  return std::isfinite(stored) ? outcome(stored) : faultOutcome(FaultOverflow);
}
Outcome hardwareStore(float stored) {
  return std::isfinite(stored) ? outcome(stored) : faultOutcome(FaultOverflow);
}
#endif

// One run: every outcome goes into the digest, and where the hardware has an
// answer, the two must agree.
class Tally {
 public:
  void record(const Outcome& ours) {
    for (std::uint64_t word : {ours.tag, ours.bits}) {
      for (int byte = 0; byte < 8; ++byte) {
        digest_ = (digest_ ^ ((word >> (8 * byte)) & 0xFF)) * 0x100000001B3;  // FNV-1a
      }
    }
  }

  void compare(const Outcome& ours, const Outcome& hardware, const std::function<std::string()>& what) {
    record(ours);
    check(ours == hardware, [&] { return what() + ": ours " + describe(ours) + ", x87 " + describe(hardware); });
  }

  // The first few disagreements are shown; all are counted.
  void check(bool agrees, const std::function<std::string()>& what) {
    if (!agrees && ++disagreements_ <= 5) ADD_FAILURE() << what();
  }

  std::uint64_t digest() const { return digest_; }
  int disagreements() const { return disagreements_; }

 private:
  std::uint64_t digest_ = 0xCBF29CE484222325;
  int disagreements_ = 0;
};

// + - * / on one pair, each against the x87's.
void basicOperations(Tally& run, Extended a, Extended b) {
  const Outcome ours[] = {outcomeOf([&] { return a + b; }), outcomeOf([&] { return a - b; }),
                          outcomeOf([&] { return a * b; }), outcomeOf([&] { return a / b; })};
#ifdef QUORVEL_X87_REFERENCE
  const long double x = hardware(a);
  const long double y = hardware(b);
  const Outcome quotient = y == 0 ? faultOutcome(x == 0 ? FaultOverflow : FaultDivisionByZero)
                                  : hardwareOutcome(x / y);
  const Outcome expected[] = {hardwareOutcome(x + y), hardwareOutcome(x - y), hardwareOutcome(x * y), quotient};
  for (int i = 0; i < 4; ++i) {
    run.compare(ours[i], expected[i], [&] { return show(a) + " " + "+-*/"[i] + " " + show(b); });
  }
#else
  for (const Outcome& o : ours) run.record(o);
#endif
}

// The three stores and floor of one value, each against the x87's.
void storesAndFloor(Tally& run, Extended value) {
  const Outcome ours[] = {outcomeOf([&] { return roundToDouble(value); }),
                          outcomeOf([&] { return roundToSingle(value); }),
                          outcomeOf([&] { return roundToInteger(value); }), outcome(floorOf(value))};
#ifdef QUORVEL_X87_REFERENCE
  const long double x = hardware(value);
  const long double nearest = std::nearbyintl(x);
  const Outcome integer = nearest < -32768.0L || nearest > 32767.0L
                              ? faultOutcome(FaultOverflow)
                              : outcome(static_cast<Integer>(nearest));
  const Outcome expected[] = {hardwareStore(static_cast<double>(x)), hardwareStore(static_cast<float>(x)),
                              integer, hardwareOutcome(std::floor(x))};
  for (int i = 0; i < 4; ++i) {
    run.compare(ours[i], expected[i], [&] { return std::string("store/floor ") + "dsif"[i] + " of " + show(value); });
  }
#else
  for (const Outcome& o : ours) run.record(o);
#endif
}

#ifdef QUORVEL_X87_REFERENCE
// Whether `library` lies within two units in the last place of `ours`.
bool withinTwoUlps(long double ours, long double library) {
  long double step = library;
  for (int i = 0; i < 2 && step != ours; ++i) step = std::nextafter(step, ours);
  return step == ours;
}
#endif

enum class Function { Power, NaturalLog, Exponential };

// power, naturalLog and exponential are correctly rounded; the C library's
// powl, logl and expl are not, but lie within two units in the last place, so
// on x86 they catch a result that is wrong by more than its rounding.
void libraryFunction(Tally& run, Function function, Extended x, Extended y = 0) {
  const Outcome ours = outcomeOf([&] {
    switch (function) {
      case Function::Power:
        return power(x, y);
      case Function::NaturalLog:
        return naturalLog(x);
      default:
        return exponential(x);
    }
  });
  run.record(ours);
#ifdef QUORVEL_X87_REFERENCE
  const long double a = hardware(x);
  const long double library = function == Function::Power        ? std::pow(a, hardware(y))
                              : function == Function::NaturalLog ? std::log(a)
                                                                 : std::exp(a);
  const bool bothFinite = ours.tag < DoubleTag && std::isfinite(library);
  const auto oursValue = [&] { return hardware(Extended::fromBits({static_cast<std::uint16_t>(ours.tag), ours.bits})); };
  const bool near = bothFinite ? withinTwoUlps(oursValue(), library) : ours == hardwareOutcome(library);
  run.check(near, [&] {
    return "function " + std::to_string(static_cast<int>(function)) + " of " + show(x) + ", " + show(y) +
           ": ours " + describe(ours) + ", C library " + describe(hardwareOutcome(library));
  });
#endif
}

void powerOf(Tally& run, Extended base, Extended exponent) { libraryFunction(run, Function::Power, base, exponent); }
void logarithmOf(Tally& run, Extended value) { libraryFunction(run, Function::NaturalLog, value); }
void exponentialOf(Tally& run, Extended value) { libraryFunction(run, Function::Exponential, value); }

struct AgreementCase {
  const char* name;
  std::uint64_t seed;
  int steps;
  void (*step)(Tally&, Draws&);
  std::uint64_t digest;  // recorded once
};

const AgreementCase Cases[] = {
    {"basic operations anywhere in the range", 1, 20000,
     [](Tally& run, Draws& draw) {
       const Extended a = draw.withExponentIn(0, LargestBiasedExponent);
       const Extended b = draw.withExponentIn(0, LargestBiasedExponent);
       basicOperations(run, a, b);
     },
     0x6534A324EED77A97},
    {"basic operations on close exponents (ties, carries, cancellation)", 2, 20000,
     [](Tally& run, Draws& draw) {
       const int biased = 1000 + draw.below(30000);
       const Extended a = draw.withExponent(biased);
       const int otherBiased = biased - 70 + draw.below(141);
       basicOperations(run, a, draw.withExponent(otherBiased));
     },
     0xD012A81F4127566D},
    {"basic operations at the edge of overflow", 3, 20000,
     [](Tally& run, Draws& draw) {
       const Extended big = draw.withExponentIn(LargestBiasedExponent - 80, LargestBiasedExponent);
       const Extended other = draw.coin() ? draw.withExponentIn(LargestBiasedExponent - 80, LargestBiasedExponent)
                                          : draw.withExponentIn(Bias - 80, Bias + 80);
       basicOperations(run, big, other);
     },
     0x79868FAF34C4527E},
    {"basic operations among denormals", 4, 20000,
     [](Tally& run, Draws& draw) {
       const Extended tiny = draw.withExponentIn(0, 80);
       const Extended other = draw.coin() ? draw.withExponentIn(0, 80) : draw.withExponentIn(Bias - 80, Bias + 80);
       basicOperations(run, tiny, other);
     },
     0x8D3A771DBF86407B},
    {"basic operations on money-sized figures and rates", 5, 20000,
     [](Tally& run, Draws& draw) {
       const Extended rate = roundToSingle(Extended(draw.percent()) / 100);
       const Extended amount = draw.money();
       basicOperations(run, amount, draw.coin() ? draw.money() : rate);
     },
     0x339D8DB2DDD449DD},
    {"stores and floor around the edges of each format", 6, 20000,
     [](Tally& run, Draws& draw) {
       const int edges[] = {Bias + 1024, Bias - 1022, Bias - 1074, Bias + 128, Bias - 126, Bias - 149, Bias + 15, Bias};
       const int edge = edges[draw.below(8)];
       storesAndFloor(run, draw.withExponentIn(edge - 4, edge + 1));
       storesAndFloor(run, draw.withExponentIn(0, LargestBiasedExponent));
       storesAndFloor(run, Extended(draw.below(70000) - 35000) / 4);
       const int wholeBits = 1 + draw.below(16);
       storesAndFloor(run, draw.nearTie(Bias + wholeBits - 1, wholeBits));
       const int biased = Bias - 100 + draw.below(200);
       storesAndFloor(run, draw.nearTie(biased, draw.coin() ? 24 : 53));
       const int doubleDenormalBits = 1 + draw.below(52);
       storesAndFloor(run, draw.nearTie(Bias - 1075 + doubleDenormalBits, doubleDenormalBits));
       const int singleDenormalBits = 1 + draw.below(23);
       storesAndFloor(run, draw.nearTie(Bias - 150 + singleDenormalBits, singleDenormalBits));
     },
     0xF42580C28054B3F2},
    {"power, logarithm and exponential on the formulas' arguments", 7, 5000,
     [](Tally& run, Draws& draw) {
       const float percent = draw.percent();
       const Extended halfYear = 1 + Extended(roundToSingle(Extended(percent) / 100)) / 2;
       const Extended halfYearOfDouble = 1 + Extended(roundToDouble(Extended(percent) / 100)) / 2;
       const float termYears = roundToSingle(Extended(1 + draw.below(100)) / 2);
       const Extended later = 1 + draw.below(100'000'000);
       const Extended ratio = later / (1 + draw.below(10'000'000));
       const Extended logGrowth = roundToDouble(divide(1, termYears) * naturalLog(ratio));
       const float oneSixth = roundToSingle(Extended(1) / 6);
       powerOf(run, halfYear, oneSixth);
       powerOf(run, halfYearOfDouble, static_cast<double>(oneSixth));
       powerOf(run, 1 / halfYearOfDouble, Extended(termYears) * 2);
       powerOf(run, halfYear, wrapInteger(2 * (1 + draw.below(2730))));
       powerOf(run, 10, draw.below(421));
       const Extended base = Extended(1 + draw.below(1'000'000)) / 1000;
       powerOf(run, base, Extended(draw.below(20001) - 10000) / 64);
       logarithmOf(run, ratio);
       exponentialOf(run, logGrowth);
       exponentialOf(run, Extended(draw.below(2'000'001) - 1'000'000) / 64);
     },
     0x9D5211AB9C7FCA63},
};

TEST(ExtendedAgreement, EveryRunGivesTheRecordedBitsAndTheHardwaresOwn) {
  for (const AgreementCase& c : Cases) {
    SCOPED_TRACE(c.name);
    Tally run;
    Draws draws(c.seed);
    for (int i = 0; i < c.steps; ++i) c.step(run, draws);
    EXPECT_EQ(run.disagreements(), 0);
    EXPECT_EQ(run.digest(), c.digest) << std::hex << "digest 0x" << run.digest();
  }
}

}  // namespace
}  // namespace quorvel
