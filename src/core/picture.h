#pragma once
// Numeric pictures: every number shown or printed goes through one. A picture
// is literal text with fields ("#", "$$", ",", "."); values fill the fields in
// order and the literal text comes out around them.
//
//   1.005 (double) through PIC_MONEY  -> "         $1.01"
//   -5 (double) through PIC_MONEY     -> "        -$5.00"
//   123456789 (double) through PIC_MONEY -> "%$123,456,789.00"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/number.h"

namespace quorvel {

// The pictures every figure is shown through.
inline constexpr std::string_view PIC_PROJECTION_ROW =
    "###          #,###,###.##       ##,###,###.##         #,###,####.##";
inline constexpr std::string_view PIC_MONEY_ROW =
    "###        $$#,###,###.##     $$##,###,###.##       $$#,###,####.##";
inline constexpr std::string_view PIC_MONEY = "$$#,###,###.##";
inline constexpr std::string_view PIC_PERCENT = "         ##.##%";
inline constexpr std::string_view PIC_WHOLE = "            ##";
inline constexpr std::string_view PIC_GROWTH_RESULT =
    "$$###,###.## at ###.####% compounded annually for ##.## years = $$#,###,###.##";
inline constexpr std::string_view PIC_DECIMAL = "         ##.##";
inline constexpr std::string_view PIC_COMPARISON_ROW =
    " ###      ##.##%   $$#,###,###.##  $$###,###.##  $$#,###,###.##   $$#,###,###.##";
inline constexpr std::string_view PIC_INTEREST_SUMMARY =
    "Total Interest Paid over ##.## Years at ##.##%    =   $$#,###,##.##";
inline constexpr std::string_view PIC_YEAR_TOTALS = "Totals:    $$#,###,###.##      $$#,###,###.##";
inline constexpr std::string_view PIC_LOAN_TERMS =
    " $$#,###,###.##                   ##.##%                      ##.##";

struct PictureField {
  int integerPositions = 0;  // every "#", every "," and both characters of "$$"
  bool hasPoint = false;
  int decimalPlaces = 0;  // "#" after the point
  bool floatingDollar = false;
  bool thousandsSeparators = false;

  // Characters the field takes in the picture.
  int width() const { return integerPositions + (hasPoint ? 1 + decimalPlaces : 0); }
  friend bool operator==(const PictureField&, const PictureField&) = default;
};

// No field is wider than this: a longer run of field characters ends its
// field here, and what follows begins the next one. None of the PIC_
// pictures comes near it (the widest field has 15 characters).
inline constexpr int MaxFieldWidth = 24;
// The longest text formatField gives: a field of MaxFieldWidth written with
// "%" and four exponent characters, and one more where the sign has no
// position of its own (a field with one integer position or none).
inline constexpr int MaxFormattedWidth = MaxFieldWidth + 6;

// Literal text, field, literal text, ..., literal text.
struct NumericPicture {
  std::vector<std::string> literals;  // fields.size() + 1 parts, any may be empty
  std::vector<PictureField> fields;
};

NumericPicture parsePicture(std::string_view picture);

enum class ValueKind { Integer, Single, Double };

// One value of a picture statement, with its kind.
struct PictureValue {
  ValueKind kind;
  double value;  // exact for all three kinds

  PictureValue(Integer v) : kind(ValueKind::Integer), value(v) {}
  PictureValue(float v) : kind(ValueKind::Single), value(v) {}
  PictureValue(double v) : kind(ValueKind::Double), value(v) {}
};

// The characters of one formatted field, without the literal text around it.
// The value's decimal form (16 significant digits for a double, the exact
// digits of a single widened to double, those of an integer) is rounded half
// away from zero; a value too wide gets "%" and is written in full, or in
// exponential form ("D" for a double, "E" for a single or an integer) when it
// is 5 or more characters too wide. The result is never longer than
// MaxFormattedWidth.
//
//   1.005 (double) through "$$#,###,###.##"        -> "         $1.01"
//   -0.001 (double) through "$$#,###,###.##"       -> "        -$0.00"
//   -12345678.9 (double) through "$$#,###,###.##"  -> "%-$12,345,678.90"
//   123456789012 (double) through "$$#,###,###.##" -> "% $123456789.01D+03"
//   1.005f (single, 1.00499999523...) through "##.##" -> " 1.00"
//
// Infinities and NaN never reach a picture (storing one is the "Overflow"
// fault); formatField raises that fault for one, rather than show a figure.
// The field is one parsePicture read (at most MaxFieldWidth wide); any other
// is a programming error, refused with std::invalid_argument.
std::string formatField(const PictureField& field, PictureValue value);

// The value as a plain decimal, for text meant for other programs (CSV,
// JSON): "-" for a negative, "." before the decimal places (none for 0
// places), never "$", ",", "%" or an exponent, however large. The digits are
// those formatField shows in a field with as many decimal places that the
// value fits: the same decimal form, rounded half away from zero, and a
// magnitude that rounds to zero keeps its minus.
//
//   1.005 (double), 2                      -> "1.01"
//   -0.001 (double), 2                     -> "-0.00"
//   -0.0 (double), 2                       -> "0.00"
//   123456789012 (double), 2               -> "123456789012.00"
//   1e20 (double), 2                       -> "100000000000000000000.00"
//   14.869800567626953f (single), 4        -> "14.8698"
//   -2.5f (single), 0                      -> "-3"
//
// A non-finite value raises the "Overflow" fault, as formatField does.
// decimalPlaces outside 0 to MaxFieldWidth is a programming error, refused
// with std::invalid_argument.
void appendPlainDecimal(std::string& out, PictureValue value, int decimalPlaces);

// The text of one picture statement: the literal text around each field and
// the fields filled in order. More values than fields run through the picture
// again; fewer leave the text after the last filled field out. A picture
// without a field comes out once as it stands and takes no value.
//
//   "Totals: $$#,###.##" with 12.5          -> "Totals:     $12.50"
//   "## and ##" with 1, 2, 3                -> " 1 and  2 3 and"
std::string formatStatement(std::string_view picture, std::span<const PictureValue> values);

}  // namespace quorvel
