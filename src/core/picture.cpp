#include "core/picture.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

namespace quorvel {

// ---------------------------------------------------------------------------
// Reading the fields of a picture
// ---------------------------------------------------------------------------

namespace {

// Where the next field of a picture lies: [begin, end), or begin == end ==
// picture.size() when no field is left.
struct FieldSpan {
  size_t begin = 0;
  size_t end = 0;
  PictureField field;
};

bool beginsField(std::string_view picture, size_t at) {
  const char c = picture[at];
  const bool hasNext = at + 1 < picture.size();
  if (c == '#') return true;
  if (c == '$') return hasNext && picture[at + 1] == '$';
  if (c == '.') return hasNext && picture[at + 1] == '#';
  return false;
}

// The field that begins at `at`: the "$$" or "#" beginning, the integer part
// over every "#" and ",", then a "." and the "#" after it.
FieldSpan fieldAt(std::string_view picture, size_t at) {
  FieldSpan span{at, at, {}};
  PictureField& field = span.field;
  size_t i = at;
  if (picture[i] == '$') {
    field.floatingDollar = true;
    field.integerPositions = 2;
    i += 2;
  }
  while (i < picture.size() && (picture[i] == '#' || picture[i] == ',') &&
         field.integerPositions < MaxFieldWidth) {
    field.thousandsSeparators |= picture[i] == ',';
    ++field.integerPositions;
    ++i;
  }
  if (i < picture.size() && picture[i] == '.' && field.integerPositions < MaxFieldWidth) {
    field.hasPoint = true;
    ++i;
    while (i < picture.size() && picture[i] == '#' && field.width() < MaxFieldWidth) {
      ++field.decimalPlaces;
      ++i;
    }
  }
  span.end = i;
  return span;
}

FieldSpan nextField(std::string_view picture, size_t from) {
  for (size_t at = from; at < picture.size(); ++at) {
    if (beginsField(picture, at)) return fieldAt(picture, at);
  }
  return {picture.size(), picture.size(), {}};
}

}  // namespace

NumericPicture parsePicture(std::string_view picture) {
  NumericPicture parsed;
  size_t position = 0;
  for (;;) {
    const FieldSpan span = nextField(picture, position);
    parsed.literals.emplace_back(picture.substr(position, span.begin - position));
    if (span.begin == picture.size()) break;
    parsed.fields.push_back(span.field);
    position = span.end;
  }
  return parsed;
}

// ---------------------------------------------------------------------------
// The decimal form of a value
// ---------------------------------------------------------------------------

namespace {

// Digits a double's decimal form keeps.
constexpr int SignificantDigits = 16;

// value = 0.d1 d2 ... d(count) x 10^pointPosition; no trailing zeros, and no
// digits at all for a zero magnitude (which keeps its sign).
struct DecimalForm {
  bool negative = false;
  int count = 0;
  int pointPosition = 0;
  std::array<char, SignificantDigits> digits{};

  bool isZero() const { return count == 0; }
  // Digit `index` counted from the first significant one; zeros stand in
  // before and after the significant digits.
  char digit(int index) const { return index >= 0 && index < count ? digits[index] : '0'; }
};

void dropTrailingZeros(DecimalForm& form) {
  while (form.count > 0 && form.digits[form.count - 1] == '0') --form.count;
  if (form.count == 0) form.pointPosition = 0;
}

// The fast integer path needs 128-bit integers, which GCC gives only on
// 64-bit targets; elsewhere (i386) every magnitude takes the to_chars path,
// which is as exact, only slower.
#ifdef __SIZEOF_INT128__
__extension__ typedef unsigned __int128 Wide;

// 10^0 to 10^22.
constexpr std::array<Wide, 23> PowersOfTen = [] {
  std::array<Wide, 23> powers{};
  powers[0] = 1;
  for (size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 10;
  return powers;
}();

// Sets the 16 significant digits of `magnitude` (1e-7 <= magnitude < 2^52)
// into `form`: magnitude = m x 2^-shift exactly, so m x 10^(15 - e) >> shift
// is the 16-digit value with the dropped bits to decide its rounding, all in
// 128-bit integers. Returns false, with `form` untouched, outside that range.
bool sixteenDigitsByIntegers(double magnitude, DecimalForm& form) {
  const auto bits = std::bit_cast<uint64_t>(magnitude);
  const int biasedExponent = static_cast<int>(bits >> 52);
  if (biasedExponent == 0) return false;  // subnormal
  const uint64_t significand = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
  const int shift = 1075 - biasedExponent;
  if (shift <= 0) return false;  // 2^52 and above
  // floor(log10(magnitude)), give or take one: log10(2) ~ 78913 / 2^18. The
  // 16 digits before rounding tell which way it was off.
  int decimalExponent = ((biasedExponent - 1023) * 78913) >> 18;
  for (;;) {
    const int scale = 15 - decimalExponent;
    if (scale < 0 || scale >= static_cast<int>(PowersOfTen.size())) return false;
    const Wide scaled = Wide{significand} * PowersOfTen[scale];  // below 2^127
    const Wide truncated = scaled >> shift;
    if (truncated >= PowersOfTen[16]) {
      ++decimalExponent;
      continue;
    }
    if (truncated < PowersOfTen[15]) {
      --decimalExponent;
      continue;
    }
    const Wide dropped = scaled - (truncated << shift);
    const Wide half = Wide{1} << (shift - 1);
    auto nearest = static_cast<uint64_t>(truncated);
    if (dropped > half || (dropped == half && (nearest & 1) != 0)) ++nearest;  // ties to even
    if (nearest == static_cast<uint64_t>(PowersOfTen[16])) {
      nearest /= 10;
      ++decimalExponent;
    }
    // Two halves of 8 digits, worked side by side.
    auto high = static_cast<uint32_t>(nearest / 100'000'000);
    auto low = static_cast<uint32_t>(nearest % 100'000'000);
    for (int i = 7; i >= 0; --i) {
      form.digits[i] = static_cast<char>('0' + high % 10);
      form.digits[8 + i] = static_cast<char>('0' + low % 10);
      high /= 10;
      low /= 10;
    }
    form.count = SignificantDigits;
    form.pointPosition = decimalExponent + 1;
    return true;
  }
}
#endif

// The same digits for any magnitude, by to_chars (with a precision it is
// exact, like glibc's printf).
void sixteenDigitsByToChars(double magnitude, DecimalForm& form) {
  // "d.ddddddddddddddde+ddd"
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, magnitude,
                                    std::chars_format::scientific, SignificantDigits - 1);
  form.digits[0] = text[0];
  for (int i = 1; i < SignificantDigits; ++i) form.digits[i] = text[i + 1];
  form.count = SignificantDigits;
  int exponent = 0;
  std::from_chars(text + SignificantDigits + 3, result.ptr, exponent);
  if (text[SignificantDigits + 2] == '-') exponent = -exponent;
  form.pointPosition = exponent + 1;
}

// The 16 leading significant digits of the exact binary value, rounded to
// nearest. A single arrives here widened exactly, so it gives the digits of
// its binary value; an integer has at most 5 digits, so these are its exact
// digits.
//   1.00499999999999989... -> 1.005; 1234.56494140625f -> 1234.56494140625
DecimalForm decimalFormOf(double value) {
  DecimalForm form;
  if (value == 0) return form;  // -0 too: an exact zero shows no minus
  form.negative = value < 0;
  // The integer path covers the amounts of every table and is several
  // times faster; to_chars takes the rest.
#ifdef __SIZEOF_INT128__
  const bool byIntegers = sixteenDigitsByIntegers(std::fabs(value), form);
#else
  const bool byIntegers = false;
#endif
  if (!byIntegers) sixteenDigitsByToChars(std::fabs(value), form);
  dropTrailingZeros(form);
  return form;
}

// Keeps the first `kept` significant digits, half away from zero: the first
// digit dropped decides, 5 to 9 increase the magnitude. `kept` counts from
// the first significant digit and may be 0 or less (everything is dropped).
// A magnitude that rounds to zero keeps the sign.
void roundToDigits(DecimalForm& form, int kept) {
  if (kept >= form.count) return;
  const bool up = kept >= 0 && form.digits[kept] >= '5';
  form.count = kept < 0 ? 0 : kept;
  if (up) {
    int last = kept - 1;
    while (last >= 0 && form.digits[last] == '9') --last;
    if (last < 0) {
      // All nines (or nothing kept): the next power of ten.
      form.digits[0] = '1';
      form.count = 1;
      ++form.pointPosition;
      return;
    }
    ++form.digits[last];
    form.count = last + 1;
  }
  dropTrailingZeros(form);
}

// The decimal form as shown with `decimalPlaces` after the point.
DecimalForm roundedToPlaces(DecimalForm form, int decimalPlaces) {
  roundToDigits(form, form.pointPosition + decimalPlaces);
  return form;
}

// Digits before the point once rounded: none for a magnitude below one.
int integerDigitsOf(const DecimalForm& rounded) {
  return rounded.isZero() ? 0 : std::max(rounded.pointPosition, 0);
}

// ---------------------------------------------------------------------------
// Writing a field
// ---------------------------------------------------------------------------

// A fixed buffer: one field never needs more than MaxFormattedWidth.
class FieldText {
 public:
  void put(char c) { characters_[length_++] = c; }
  void put(char c, int times) {
    for (int i = 0; i < times; ++i) put(c);
  }
  std::string_view view() const { return {characters_.data(), length_}; }

 private:
  std::array<char, MaxFormattedWidth> characters_;  // the first length_ are written
  size_t length_ = 0;
};

// "-" and "$" as the field asks, in that order.
void putSignAndDollar(FieldText& text, const PictureField& field, bool negative) {
  if (negative) text.put('-');
  if (field.floatingDollar) text.put('$');
}

char exponentLetter(ValueKind kind) { return kind == ValueKind::Double ? 'D' : 'E'; }

// A value five or more characters too wide for its field: "%", the leading
// spaces, the sign, "$", the digits the field shows before the point, the
// point and its decimal places, then the exponent: "D+03", "E-07", "D+%2"
// for 102.
void putExponentialForm(FieldText& text, const PictureField& field, DecimalForm form,
                        ValueKind kind) {
  const int dollar = field.floatingDollar ? 1 : 0;
  const int sign = form.negative ? 1 : 0;
  int shownBeforePoint = std::max(field.integerPositions - dollar - 1, 0);
  if (shownBeforePoint + field.decimalPlaces == 0) shownBeforePoint = 1;
  roundToDigits(form, shownBeforePoint + field.decimalPlaces);
  const int exponent = form.pointPosition - shownBeforePoint;

  text.put('%');
  text.put(' ', std::max(field.integerPositions - shownBeforePoint - dollar - sign, 0));
  putSignAndDollar(text, field, form.negative);
  for (int i = 0; i < shownBeforePoint; ++i) text.put(form.digit(i));
  if (field.hasPoint) {
    text.put('.');
    for (int i = 0; i < field.decimalPlaces; ++i) text.put(form.digit(shownBeforePoint + i));
  }
  text.put(exponentLetter(kind));
  text.put(exponent < 0 ? '-' : '+');
  const int magnitude = std::abs(exponent);
  text.put(magnitude >= 100 ? '%' : static_cast<char>('0' + magnitude / 10 % 10));
  text.put(static_cast<char>('0' + magnitude % 10));
}

// The field as wide as in the picture; a value 1 to 4 characters too wide
// is shown in full after a "%", a wider one in exponential form.
void putField(FieldText& text, const PictureField& field, const DecimalForm& exact,
              ValueKind kind) {
  const DecimalForm rounded = roundedToPlaces(exact, field.decimalPlaces);
  const int integerDigits = integerDigitsOf(rounded);
  const int separators =
      field.thousandsSeparators && integerDigits > 0 ? (integerDigits - 1) / 3 : 0;
  int needed = integerDigits + separators + (field.floatingDollar ? 1 : 0) +
               (rounded.negative ? 1 : 0);
  const bool leadingZero = needed < field.integerPositions && integerDigits == 0;
  if (leadingZero) ++needed;

  const int excess = needed - field.integerPositions;
  if (excess >= 5) {
    putExponentialForm(text, field, exact, kind);
    return;
  }
  if (excess > 0) {
    text.put('%');
  } else {
    text.put(' ', -excess);
  }
  putSignAndDollar(text, field, rounded.negative);
  for (int i = 0; i < integerDigits; ++i) {
    if (i > 0 && field.thousandsSeparators && (integerDigits - i) % 3 == 0) text.put(',');
    text.put(rounded.digit(i));
  }
  if (leadingZero) text.put('0');
  if (field.hasPoint) {
    text.put('.');
    for (int i = 0; i < field.decimalPlaces; ++i) {
      text.put(rounded.digit(rounded.pointPosition + i));
    }
  }
}

// The field text of one value, into a buffer of the caller's.
void formatInto(FieldText& text, const PictureField& field, PictureValue value) {
  if (field.integerPositions < 0 || field.decimalPlaces < 0 || field.width() > MaxFieldWidth) {
    throw std::invalid_argument("picture field wider than MaxFieldWidth");
  }
  if (!std::isfinite(value.value)) raiseFault(FaultOverflow);
  putField(text, field, decimalFormOf(value.value), value.kind);
}

}  // namespace

std::string formatField(const PictureField& field, PictureValue value) {
  FieldText text;
  formatInto(text, field, value);
  return std::string(text.view());
}

void appendPlainDecimal(std::string& out, PictureValue value, int decimalPlaces) {
  if (decimalPlaces < 0 || decimalPlaces > MaxFieldWidth) {
    throw std::invalid_argument("plain decimal places outside 0 to MaxFieldWidth");
  }
  if (!std::isfinite(value.value)) raiseFault(FaultOverflow);
  const DecimalForm rounded = roundedToPlaces(decimalFormOf(value.value), decimalPlaces);
  const int integerDigits = integerDigitsOf(rounded);

  // Sized once and written in place: the command line writes millions of
  // these, and the digits of a large magnitude (up to 309) must not go
  // through a buffer of their own.
  const size_t length = (rounded.negative ? 1 : 0) + static_cast<size_t>(std::max(integerDigits, 1)) +
                        (decimalPlaces > 0 ? 1 + static_cast<size_t>(decimalPlaces) : 0);
  const size_t start = out.size();
  out.resize(start + length);
  char* next = out.data() + start;
  if (rounded.negative) *next++ = '-';
  if (integerDigits == 0) *next++ = '0';
  for (int i = 0; i < integerDigits; ++i) *next++ = rounded.digit(i);
  if (decimalPlaces > 0) {
    *next++ = '.';
    for (int i = 0; i < decimalPlaces; ++i) *next++ = rounded.digit(rounded.pointPosition + i);
  }
}

// ---------------------------------------------------------------------------
// Picture statements
// ---------------------------------------------------------------------------

std::string formatStatement(std::string_view picture, std::span<const PictureValue> values) {
  std::string statement;
  const FieldSpan first = nextField(picture, 0);
  if (first.begin == picture.size()) {
    // Every PIC_ picture has a field; one without any is
    // written once as it stands and takes no value.
    statement = picture;
  } else {
    statement.reserve(picture.size() + 8);
    FieldSpan pending;
    bool hasPending = false;
    for (const PictureValue& value : values) {
      if (!hasPending) {
        // At the start, or after the end of the picture: the leading text.
        pending = first;
        statement.append(picture.substr(0, first.begin));
      }
      FieldText text;
      formatInto(text, pending.field, value);
      statement.append(text.view());

      const FieldSpan following = nextField(picture, pending.end);
      statement.append(picture.substr(pending.end, following.begin - pending.end));
      hasPending = following.begin != picture.size();
      pending = following;
    }
  }
  return statement;
}

}  // namespace quorvel
