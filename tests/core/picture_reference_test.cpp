// formatField against the exact reference: over a million values of every
// kind, through every field shape of the PIC_ pictures and a few more.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/picture.h"
#include "reference/exact_picture_reference.h"
#include "support/sample_share.h"

namespace quorvel {
namespace {

using reference::exactDecimalForm;
using reference::exactFormatField;
using testing::sampleShare;

// Every distinct field of the PIC_ pictures, and the odd shapes the language
// allows: no integer positions, one position, the widest field.
std::vector<PictureField> fieldShapes() {
  // Each shape enters the list once, in the order in which it is first met, so a field that
  // several pictures share is not compared again for every value.
  std::vector<PictureField> shapes;
  // With the three characters of ".##" this makes exactly MaxFieldWidth characters. It must be a
  // named string because the array below holds only views: a temporary would be gone before the
  // loop reads it.
  const std::string widest = std::string(MaxFieldWidth - 3, '#') + ".##";
  const std::string_view pictures[] = {
      PIC_PROJECTION_ROW, PIC_MONEY_ROW,        PIC_MONEY,       PIC_PERCENT,
      PIC_WHOLE,          PIC_GROWTH_RESULT,    PIC_DECIMAL,     PIC_COMPARISON_ROW,
      PIC_INTEREST_SUMMARY, PIC_YEAR_TOTALS,    PIC_LOAN_TERMS,  ".##",
      "#",                "$$.##",              "$$,#.#",        widest};
  for (std::string_view picture : pictures) {
    for (const PictureField& field : parsePicture(picture).fields) {
      if (std::find(shapes.begin(), shapes.end(), field) == shapes.end()) shapes.push_back(field);
    }
  }
  return shapes;
}

// Values that make the rounding rules matter, from a fixed seed.
class ValueSet {
 public:
  // The share divides the size of the random groups, so it must be at least 1.
  explicit ValueSet(int share) : random_(20240617), share_(share) {}

  // One generator feeds all the random groups, so changing a count or the order of these loops
  // changes every random value drawn after it. The integers, the carry boundaries and the extremes
  // are added in full whatever the share. The list is moved out at the end, so a ValueSet is good
  // for one build.
  std::vector<PictureValue> build() {
    for (int i = 0; i < 300'000 / share_; ++i) addDouble(signed_(logUniform(-6, 16)));
    for (int i = 0; i < 200'000 / share_; ++i) addDouble(moneyLike());
    // Each text gives five doubles: the nearest one and two on either side, so that both sides of
    // the tie are tried.
    for (int i = 0; i < 60'000 / share_; ++i) addWithNeighbours(halfwayText(), 2);
    for (int i = 0; i < 20'000 / share_; ++i) addWithNeighbours(significantHalfwayText(), 2);
    for (int i = 0; i < 20'000 / share_; ++i) addDouble(anyFiniteDouble());
    for (int i = 0; i < 100'000 / share_; ++i) addSingle(static_cast<float>(signed_(logUniform(-6, 16))));
    // Each text gives three singles: the nearest one and a neighbour on either side.
    for (int i = 0; i < 30'000 / share_; ++i) addSingleWithNeighbours(halfwayText());
    for (int i = 0; i < 10'000 / share_; ++i) addSingleWithNeighbours(significantHalfwayText());
    // The counter is an int, wider than the range it covers, so that it can pass 32767 and end the
    // loop.
    for (int i = -32768; i <= 32767; ++i) values_.emplace_back(static_cast<Integer>(i));
    addCarryBoundaries();
    addExtremes();
    return std::move(values_);
  }

 private:
  double logUniform(double lowExponent, double highExponent) {
    // Drawing the exponent evenly gives every power of ten the same weight. A plain uniform draw
    // up to 1e16 would put about nine values in ten above 1e15 and almost none among the cents.
    return std::pow(10.0, std::uniform_real_distribution<double>(lowExponent, highExponent)(random_));
  }
  double signed_(double magnitude) { return random_() & 1 ? -magnitude : magnitude; }
  int digit() { return static_cast<int>(random_() % 10); }
  std::string digits(int count, bool nonZeroFirst) {
    std::string text;
    for (int i = 0; i < count; ++i) {
      // Either branch takes one draw. With nonZeroFirst the first digit runs from 1 to 9, so the
      // text really has count digits and no leading zero.
      text += static_cast<char>('0' + (i == 0 && nonZeroFirst ? 1 + random_() % 9 : digit()));
    }
    return text;
  }
  std::string sign() { return random_() & 1 ? "-" : ""; }

  // Cents and mills as typed: 1234.56, -0.075.
  double moneyLike() {
    // Each draw in a statement of its own: the order of the operands of
    // "+" is not fixed, and the values must not depend on the compiler.
    const int places = random_() & 1 ? 2 : 3;
    const double whole = std::floor(logUniform(0, 11));
    const std::string minus = sign();
    const std::string fraction = digits(places, false);
    const std::string text = minus + std::to_string(static_cast<long long>(whole)) + "." + fraction;
    return std::strtod(text.c_str(), nullptr);
  }
  // A decimal that ends in 5 one place after 0 to 5 decimals: 12.345, -0.5.
  std::string halfwayText() {
    // No integer digits are written as "0", so the text always has a digit before the point. With
    // 0 to 5 places before it, the closing 5 falls on the first to the sixth decimal.
    const int integerDigits = static_cast<int>(random_() % 17);
    const int places = static_cast<int>(random_() % 6);
    const std::string minus = sign();
    const std::string whole = integerDigits == 0 ? "0" : digits(integerDigits, true);
    const std::string fraction = digits(places, false);
    return minus + whole + "." + fraction + "5";
  }
  // 1 to 16 significant digits ending in 5, anywhere from 1e-8 to 1e24.
  std::string significantHalfwayText() {
    const int count = 1 + static_cast<int>(random_() % 16);
    // Taking count off the exponent keeps the magnitude independent of the number of digits. With
    // a count of 3 and a draw of 20 the exponent is 9, and 125e9 is 1.25e11; with a count of 1 the
    // same draw gives 5e11.
    const int exponent = static_cast<int>(random_() % 33) - 8 - count;
    const std::string minus = sign();
    const std::string leading = count == 1 ? "" : digits(count - 1, true);
    return minus + leading + "5e" + std::to_string(exponent);
  }
  double anyFiniteDouble() {
    for (;;) {
      // Random bits reach every exponent, subnormals included. About one pattern in 2048 has the
      // exponent of the infinities and NaNs, and is drawn again.
      const double value = std::bit_cast<double>(static_cast<uint64_t>(random_()));
      if (std::isfinite(value)) return value;
    }
  }

  void addDouble(double value) { values_.emplace_back(value); }
  void addSingle(float value) { values_.emplace_back(value); }
  // The double nearest the text and its binary neighbours on both sides.
  void addWithNeighbours(const std::string& text, int steps) {
    const double nearest = std::strtod(text.c_str(), nullptr);
    double below = nearest, above = nearest;
    addDouble(nearest);
    // Each step starts from the last neighbour, not from the nearest value, so the values move
    // outwards one representable double at a time.
    for (int i = 0; i < steps; ++i) {
      below = std::nextafter(below, -HUGE_VAL);
      above = std::nextafter(above, HUGE_VAL);
      addDouble(below);
      addDouble(above);
    }
  }
  void addSingleWithNeighbours(const std::string& text) {
    const float nearest = std::strtof(text.c_str(), nullptr);
    // strtof returns infinity for a text beyond the single range. Such a text adds nothing,
    // neighbours included.
    if (!std::isfinite(nearest)) return;
    addSingle(nearest);
    addSingle(std::nextafter(nearest, -HUGE_VALF));
    addSingle(std::nextafter(nearest, HUGE_VALF));
  }
  // 9.995, 99999.9995, 999999999995: rounding carries into a new digit.
  void addCarryBoundaries() {
    // Two nines and one place give "99.95", which becomes 100.0 when rounded to one decimal. With
    // no nines the text starts at the point, as in ".95", which strtod and strtof accept.
    for (int nines = 0; nines <= 15; ++nines) {
      for (int places = 0; places <= 5; ++places) {
        for (const char* sign : {"", "-"}) {
          const std::string text = std::string(sign) + std::string(nines, '9') + "." +
                                   std::string(places, '9') + "5";
          addWithNeighbours(text, 1);
          addSingleWithNeighbours(text);
        }
      }
    }
  }
  void addExtremes() {
    // The number of digits changes at a power of ten, so the neighbours just below and just above
    // can need different widths.
    for (int exponent = -10; exponent <= 25; ++exponent) {
      addWithNeighbours("1e" + std::to_string(exponent), 2);
      addWithNeighbours("-1e" + std::to_string(exponent), 2);
    }
    constexpr double largest = std::numeric_limits<double>::max();
    constexpr double smallest = std::numeric_limits<double>::denorm_min();
    // Some of these literals are not held as written: 9007199254740993 is 2^53 + 1 and becomes
    // 9007199254740992. The last two are held exactly and so are true halves, one after an even
    // digit and one after an odd one. Zero is there with both signs because the sign can show in
    // the output.
    for (double value : {largest, -largest, smallest, -smallest, 1e300, -1e-300, 0.0, -0.0,
                         std::numeric_limits<double>::min(), 9007199254740993.0,
                         4503599627370497.5, 1234567890123456.5, 1234567890123457.5}) {
      addDouble(value);
    }
    for (float value : {std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                        std::numeric_limits<float>::denorm_min(), 0.0f, -0.0f}) {
      addSingle(value);
    }
  }

  std::mt19937_64 random_;
  int share_;
  std::vector<PictureValue> values_;
};

const char* kindName(ValueKind kind) {
  // With no default label, a compiler can warn when a new kind is missing here. The "?" is reached
  // only by a value that is none of the enumerators.
  switch (kind) {
    case ValueKind::Integer:
      return "integer";
    case ValueKind::Single:
      return "single";
    case ValueKind::Double:
      return "double";
  }
  return "?";
}

std::string describe(const PictureField& field) {
  char text[96];
  std::snprintf(text, sizeof text, "P=%d%s D=%d%s%s", field.integerPositions,
                field.hasPoint ? "" : " no point", field.decimalPlaces,
                field.floatingDollar ? " dollar" : "", field.thousandsSeparators ? " commas" : "");
  return text;
}

// What the reference wrote, by the rule that decided it.
struct Outcomes {
  long fitted = 0;       // within the field
  long tooWide = 0;      // "%" and the figure in full
  long exponential = 0;  // "%" and the exponential form
  long negativeZero = 0; // a negative value rounded to zero: "-" kept
  // Sorts one text by its characters alone. "% 1.23E+06" is exponential, "%100" is too wide, and
  // "-$0.00" after its blanks is fitted. That last one also counts as a negative zero, since
  // negativeZero is a tally beside the other three and not a fourth class.
  void count(const std::string& text) {
    bool minus = false, nonZeroDigit = false, exponentLetter = false;
    for (char c : text) {
      minus |= c == '-';
      nonZeroDigit |= c >= '1' && c <= '9';
      // Both letters are needed: the exponent is written with D for doubles and with E for
      // singles.
      exponentLetter |= c == 'D' || c == 'E';
    }
    if (text[0] != '%') {
      ++fitted;
    } else if (exponentLetter) {
      ++exponential;
    } else {
      ++tooWide;
    }
    if (minus && !nonZeroDigit) ++negativeZero;
  }
  // Merges the tally of one worker into the total. It takes no lock itself, so the caller must
  // hold one.
  void add(const Outcomes& other) {
    fitted += other.fitted;
    tooWide += other.tooWide;
    exponential += other.exponential;
    negativeZero += other.negativeZero;
  }
};

TEST(PictureReference, ReferenceShowsTheListedFigures) {
  // The reference is held to a few of the listed figures first, so that
  // agreeing with it means something.
  const PictureField money = parsePicture(PIC_MONEY).fields[0];
  const PictureField percent = parsePicture(PIC_PERCENT).fields[0];
  const PictureField whole = parsePicture(PIC_WHOLE).fields[0];
  struct Case {
    PictureField field;
    PictureValue value;
    std::string output;
  };
  // The kind matters as well as the number. The double and the single nearest 1.005 both lie just
  // below it, yet the double shows $1.01 and the single 1.00. A half goes away from zero, so 2.5
  // gives 3 and not 2. 99.995 rounds up to 100.00, one digit more than the field has, hence the
  // "%".
  const Case cases[] = {
      {money, 1.005, "         $1.01"},
      {money, 1234.565, "     $1,234.57"},
      {money, -0.001, "        -$0.00"},
      {money, -1234567.89, "-$1,234,567.89"},
      {money, -12345678.9, "%-$12,345,678.90"},
      {money, 123456789012.0, "% $123456789.01D+03"},
      {money, 99999999999.995, "% $100000000.00D+03"},
      {percent, 1.005f, " 1.00"},
      {percent, 99.995f, "%100.00"},
      {percent, 1234567.0f, "% 1.23E+06"},
      {whole, 2.5f, " 3"},
      {whole, Integer{100}, "%100"},
  };
  for (const Case& c : cases) EXPECT_EQ(exactFormatField(c.field, c.value), c.output) << c.value.value;
}

TEST(PictureReference, FormatFieldAgreesWithTheExactReference) {
  const int share = sampleShare();
  const std::vector<PictureValue> values = ValueSet(share).build();
  const std::vector<PictureField> shapes = fieldShapes();
  // Checks the sample before it is used: a generator that lost a group, or a picture list that
  // shrank, would otherwise let the comparison pass on too little.
  ASSERT_GE(values.size(), 1'000'000u / share);
  ASSERT_GE(shapes.size(), 10u);

  std::mutex reportLock;
  std::vector<std::string> mismatches;
  long mismatchCount = 0;
  Outcomes outcomes;
  // Runs on several threads at once. They only read the values and shapes, and each keeps its own
  // tallies, so the lock is taken once per range and not once per comparison.
  const auto compareRange = [&](size_t begin, size_t end) {
    Outcomes seen;
    long failed = 0;
    std::vector<std::string> reported;
    for (size_t i = begin; i < end; ++i) {
      const PictureValue& value = values[i];
      // The decimal form depends on the value alone, so it is worked out once and used for all the
      // shapes.
      const reference::ExactDecimal form = exactDecimalForm(value.value);
      for (const PictureField& field : shapes) {
        const std::string expected = exactFormatField(field, form, value.kind);
        const std::string actual = formatField(field, value);
        // The tally is taken from the reference's text, so a fault in formatField cannot distort
        // the coverage checked at the end.
        seen.count(expected);
        if (actual == expected) continue;
        // Every mismatch is counted, but each worker describes only its first ten, so that a broad
        // failure stays readable.
        if (++failed <= 10) {
          char line[256];
          // Seventeen significant digits identify a double uniquely, and %a shows its bits
          // exactly. A line longer than the buffer is cut, not overrun.
          std::snprintf(line, sizeof line, "%s %.17g (%a), %s: got \"%s\", exact \"%s\"",
                        kindName(value.kind), value.value, value.value, describe(field).c_str(),
                        actual.c_str(), expected.c_str());
          reported.push_back(line);
        }
      }
    }
    const std::lock_guard lock(reportLock);
    mismatchCount += failed;
    mismatches.insert(mismatches.end(), reported.begin(), reported.end());
    outcomes.add(seen);
  };

  // hardware_concurrency may return 0 when the number is not known, and the division below needs
  // at least one worker.
  const size_t workers = std::max(1u, std::thread::hardware_concurrency());
  // Rounded up so that no values are left over: 10 values for 4 workers make chunks of 3, and the
  // ranges 0-3, 3-6, 6-9 and 9-10. The last range is clipped to the end of the list.
  const size_t chunk = (values.size() + workers - 1) / workers;
  std::vector<std::thread> threads;
  for (size_t begin = 0; begin < values.size(); begin += chunk) {
    threads.emplace_back(compareRange, begin, std::min(begin + chunk, values.size()));
  }
  // The totals are read below without the lock, which is sound only once every worker has ended. A
  // thread still joinable when the vector is destroyed would also end the program.
  for (std::thread& thread : threads) thread.join();

  // The lambda is called at once, but GoogleTest evaluates the streamed message only when the
  // check fails, so a passing run builds no text.
  EXPECT_EQ(mismatchCount, 0) << [&] {
    std::string text;
    for (const std::string& line : mismatches) text += line + "\n";
    return text;
  }();
  // The sample reaches every rule, each many times.
  EXPECT_GT(outcomes.fitted, 100'000 / share);
  // The floors shrink with the share, as the random groups do.
  EXPECT_GT(outcomes.tooWide, 10'000 / share);
  EXPECT_GT(outcomes.exponential, 10'000 / share);
  EXPECT_GT(outcomes.negativeZero, 10'000 / share);
  std::printf("compared %zu values x %zu field shapes: %ld fitted, %ld too wide, %ld exponential\n",
              values.size(), shapes.size(), outcomes.fitted, outcomes.tooWide, outcomes.exponential);
}

}  // namespace
}  // namespace quorvel
