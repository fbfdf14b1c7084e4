/*
 * Feeds typed entry lines to the reader and compares the failure and value that come back. Most
 * tests are tables for one EntryKind: each row passes through read, which decodes the UTF-8, and
 * expectReadings then checks it. Tests that compare two readings, use random figures or expect
 * text call read directly. The tests share no state and can run in any order.
 */
#include "core/number_reader.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <random>

#include "core/utf8.h"

namespace quorvel {
namespace {

constexpr auto Redo = EntryFailure::Redo;
constexpr auto Overflow = EntryFailure::Overflow;
constexpr auto Mismatch = EntryFailure::TypeMismatch;
constexpr auto None = EntryFailure::None;

EntryReading read(std::string_view text, EntryKind kind) { return readEntryLine(decodeUtf8(text), kind); }

struct NumberCase {
  const char* typed;
  EntryFailure failure;
  // Rows that expect a failure carry 0 here, and it is never compared.
  double value;  // when there is no failure
};

void expectReadings(EntryKind kind, std::initializer_list<NumberCase> cases) {
  for (const NumberCase& c : cases) {
    const EntryReading reading = read(c.typed, kind);
    // The guillemets make leading and trailing blanks of the typed text visible in a failure
    // message.
    EXPECT_EQ(reading.failure, c.failure) << "«" << c.typed << "»";
    // A wrong failure code is already reported above, and the remaining rows still run.
    if (c.failure != None || reading.failure != None) continue;
    // The comparison is exact, with no tolerance. Since -0.0 == 0.0 holds, it cannot catch a wrong
    // zero sign, hence the separate signbit check.
    EXPECT_EQ(reading.value.number, c.value) << "«" << c.typed << "»";
    // No negative zero ever leaves the reader.
    EXPECT_FALSE(reading.value.number == 0 && std::signbit(reading.value.number)) << "«" << c.typed << "»";
  }
}

// Nothing but blanks, a sign or a point reads as 0 without failure. Blanks between digits are
// skipped, so "1 2 . 5" is 12.5, while a comma or a second point gives Redo.
TEST(NumberReader, DecimalSyntax) {
  expectReadings(EntryKind::Double, {
      {"", None, 0},          {"   ", None, 0},       {".", None, 0},
      {"-", None, 0},         {"+", None, 0},         {"1000", None, 1000},
      {"1 000", None, 1000},  {"- 5", None, -5},      {" \t\n12", None, 12},
      {"12  \t", None, 12},   {"+7", None, 7},        {"-0", None, 0},
      {"-0.0e5", None, 0},    {".5", None, 0.5},      {"5.", None, 5},
      {"0.1", None, 0.1},     {"13.75", None, 13.75}, {"1 2 . 5", None, 12.5},
      {"1,000", Redo, 0},     {"$1000", Redo, 0},     {"12abc", Redo, 0},
      {"abc", Redo, 0},       {"1.2.3", Redo, 0},     {"e5", Redo, 0},
      {"1e5e5", Redo, 0},     {"--5", Redo, 0},
      {"5 6x", Redo, 0},      {"١٢", Redo, 0},
  });
}

// An exponent mark without digits counts as exponent 0. Exponents too long for 32 bits must still
// end as Overflow or 0 rather than wrap. 2e-324 is less than half the smallest denormal, about
// 4.94e-324, so it becomes 0.
TEST(NumberReader, Exponents) {
  expectReadings(EntryKind::Double, {
      {"1e3", None, 1000},        {"1D3", None, 1000},      {"1d3", None, 1000},
      {"1E+3", None, 1000},       {"1e-3", None, 0.001},    {"1 e 3", None, 1000},
      {"2.5e-1", None, 0.25},     {"1e", None, 1},          {"1e+", None, 1},
      {"1e-", None, 1},           {"1e400", Overflow, 0},   {"-1e400", Overflow, 0},
      {"1e-400", None, 0},        {"-1e-400", None, 0},     {"0e99999", None, 0},
      {"1e99999999999", Overflow, 0}, {"1e-99999999999", None, 0},
      {"1.7976931348623157e308", None, DBL_MAX}, {"1.8e308", Overflow, 0},
      {"4.9406564584124654e-324", None, 4.9406564584124654e-324}, {"2e-324", None, 0},
      {"1e22", None, 1e22},       {"1e23", None, 1e23},     {"1.2345e-21", None, 1.2345e-21},
      // The value is read before what is left over is looked at.
      {"1e400abc", Overflow, 0},
  });
}

// A number outside the range of % or & is a Mismatch, not an Overflow. A point or exponent also
// rules out %, even for whole values such as "10.%" and "1e1%".
TEST(NumberReader, TypeSuffixes) {
  expectReadings(EntryKind::Double, {
      {"10%", None, 10},          {"-32768%", None, -32768}, {"32767%", None, 32767},
      {"32768%", Mismatch, 0},    {"7.5%", Mismatch, 0},     {"10.%", Mismatch, 0},
      {"1e1%", Mismatch, 0},      {"%", Mismatch, 0},        {"-%", Mismatch, 0},
      {"10&", None, 10},          {"2147483647&", None, 2147483647.0},
      {"-2147483648&", None, -2147483648.0}, {"2147483648&", Mismatch, 0},
      {"1.5&", Mismatch, 0},      {"1.5!", None, 1.5},       {"1.5#", None, 1.5},
      {"1e3#", None, 1000},       {"!", None, 0},            {"1e400#", Overflow, 0},
      // The suffix follows the number directly, and only one.
      {"10 %", Redo, 0},          {"10%%", Redo, 0},         {"10%!", Redo, 0},
      {"10% ", None, 10},
  });
}

// The 16 bits are read as two's complement: &HFFFF is 65535 - 65536 = -1. Leading zeros do not
// count towards the limit. Without a letter the digits are octal, so &17 is 8 + 7 = 15. Unlike in
// decimal numbers, a blank after &H gives Redo.
TEST(NumberReader, HexadecimalAndOctalAreSixteenBitSigned) {
  expectReadings(EntryKind::Double, {
      {"&HFFFF", None, -1},    {"&hff", None, 255},      {"&H7FFF", None, 32767},
      {"&H8000", None, -32768}, {"&H0000FFFF", None, -1}, {"&H10000", Overflow, 0},
      {"&HFFFFFFFFFFFFFFFFFFFF", Overflow, 0},           {"&O17", None, 15},
      {"&o17", None, 15},      {"&17", None, 15},        {"&O177777", None, -1},
      {"&O200000", Overflow, 0}, {"&O8", Redo, 0},       {"&8", Redo, 0},
      {"&O78", Redo, 0},       {"&", None, 0},           {"&H", None, 0},
      {"&H 10", Redo, 0},      {"&H1G", Redo, 0},        {"  &H10  ", None, 16},
      {"&HFFFF%", None, -1},   {"&H10#", None, 16},
  });
}

TEST(NumberReader, AtMostEighteenSignificantDigitsAreUsed) {
  const auto value = [](const char* typed) { return read(typed, EntryKind::Double).value.number; };
  // The 19th and later digits are dropped but still place the point.
  EXPECT_EQ(value("1234567890123456789"), value("1234567890123456780"));
  EXPECT_EQ(value("123456789012345678999"), value("123456789012345678000"));
  EXPECT_EQ(value("0.1234567890123456789"), value("0.123456789012345678"));
  // If the 19th digit were dropped without counting its place, the first value would be ten times
  // too small and equal the second.
  EXPECT_NE(value("1234567890123456789"), value("123456789012345678"));
  // Leading zeros are not significant.
  EXPECT_EQ(value("0000000000000000000000001"), 1.0);
  // The 20 zeros after the point use up none of the 18 digits, yet each one still shifts the
  // exponent.
  EXPECT_EQ(value("0.0000000000000000000012345"), 1.2345e-21);
}

// Figures as users type them (up to 8 digits, up to 4 decimals) come out as
// the double nearest the decimal value, as an exact conversion gives it.
TEST(NumberReader, EverydayFiguresAreTheNearestDouble) {
  // The fixed seed gives the same 20000 figures on every run, so a failure can be reproduced.
  std::mt19937 random(7);
  for (int i = 0; i < 20000; ++i) {
    std::string typed = std::to_string(random() % 100000000);
    const size_t decimals = random() % 5;
    while (typed.size() <= decimals) typed.insert(0, "0");
    // The padding leaves at least one digit before the point: 7 with two decimals becomes "007",
    // then "0.07".
    if (decimals > 0) typed.insert(typed.size() - decimals, ".");
    const EntryReading reading = read(typed, EntryKind::Double);
    ASSERT_EQ(reading.failure, None) << typed;
    // strtod takes its decimal point from the C locale, so this comparison needs one that uses
    // ".".
    ASSERT_EQ(reading.value.number, std::strtod(typed.c_str(), nullptr)) << typed;
  }
}

// Expected values are floats widened to double, because the reading is rounded to single first.
// 16777217 lies midway between 16777216 and 16777218 and goes to the even neighbour.
TEST(NumberReader, SingleRangeAndRounding) {
  expectReadings(EntryKind::Single, {
      {"0.1", None, static_cast<double>(0.1f)},   {"20", None, 20},
      {"16777217", None, 16777216},               {"16777219", None, 16777220},
      {"3.4e38", None, static_cast<double>(3.4e38f)}, {"3.5e38", Overflow, 0},
      {"-1e39", Overflow, 0},                     {"1e-50", None, 0},
      {"-1e-50", None, 0},                        {"7.5", None, 7.5},
      {"1e400", Overflow, 0},                     {"x", Redo, 0},
  });
  EXPECT_EQ(read("0.1", EntryKind::Single).value.asSingle(), 0.1f);
}

// The range is checked after rounding: 32767.5 ties to 32768 and overflows, while -32768.5 ties to
// -32768 and fits.
TEST(NumberReader, IntegerRoundsTiesToEvenWithinSixteenBits) {
  expectReadings(EntryKind::Integer, {
      {"2.5", None, 2},          {"3.5", None, 4},        {"-2.5", None, -2},
      {"0.5", None, 0},          {"-0.4", None, 0},       {"1.5", None, 2},
      {"32767", None, 32767},    {"32767.4", None, 32767}, {"32767.5", Overflow, 0},
      {"32768", Overflow, 0},    {"40000", Overflow, 0},  {"-32768", None, -32768},
      {"-32768.5", None, -32768}, {"-32769", Overflow, 0}, {"1e4", None, 10000},
      {"&HFFFF", None, -1},      {"40000abc", Overflow, 0}, {"12abc", Redo, 0},
      {"", None, 0},
  });
  EXPECT_EQ(read("-123", EntryKind::Integer).value.asInteger(), Integer{-123});
}

// An opening quote keeps commas and blanks literally, up to the closing quote or the end of the
// line. Only blanks may follow the closing quote. A quote further inside unquoted text is an
// ordinary character.
TEST(NumberReader, TextUpToACommaOrBetweenQuotes) {
  struct Case {
    const char* typed;
    EntryFailure failure;
    const char* text;
  };
  const Case cases[] = {
      {"", None, ""},
      {"   ", None, ""},
      {"hello", None, "hello"},
      {"  two words  ", None, "two words"},
      {"12abc", None, "12abc"},
      {"a,b", Redo, ""},
      {",", Redo, ""},
      {"\"a,b\"", None, "a,b"},
      {"  \"quoted\"  ", None, "quoted"},
      {"\"  kept  \"", None, "  kept  "},
      {"\"unterminated, too", None, "unterminated, too"},
      {"\"a\"b", Redo, ""},
      {"\"a\",b", Redo, ""},
      {"x\"y", None, "x\"y"},
      {"café ½", None, "café ½"},
  };
  for (const Case& c : cases) {
    const EntryReading reading = read(c.typed, EntryKind::Text);
    EXPECT_EQ(reading.failure, c.failure) << "«" << c.typed << "»";
    if (c.failure == None) {
      EXPECT_EQ(encodeUtf8(reading.value.text), c.text) << "«" << c.typed << "»";
    }
  }
}

}  // namespace
}  // namespace quorvel
