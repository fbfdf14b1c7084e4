#pragma once
// Numeric pictures: every number shown or printed goes through one. A picture
// is literal text with fields ("#", "$$", ",", "."); values fill the fields in
// order and the literal text comes out around them.
//
//   1.005 (double) through PIC_MONEY  -> "         $1.01"
//   -5 (double) through PIC_MONEY     -> "        -$5.00"
//   123456789 (double) through PIC_MONEY -> "%$123,456,789.00"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/number.h"

namespace quorvel {

// The PictureTable.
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
};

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
std::string formatField(const PictureField& field, PictureValue value);

// One picture statement: literal text and fields through writeRaw, then the
// ending. More values than fields run through the picture again; fewer leave
// the remaining fields unwritten.
void printWithPicture(Console& console, Destination destination, std::string_view picture,
                      std::initializer_list<PictureValue> values, LineEnding ending);

}  // namespace quorvel
