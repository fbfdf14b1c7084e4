#include "core/number_reader.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace quorvel {

namespace {

// Digits beyond these are dropped, though they still move the point.
constexpr int MaxSignificantDigits = 18;
// An exponent this large already puts any non-zero number outside the double
// range (or below its smallest value); counting further would only risk overflow.
constexpr long ExponentLimit = 100000;
// Beyond these decimal exponents a mantissa of at most 18 digits is certainly
// above the double range, or certainly rounds to 0.
constexpr long LargestUsefulExponent = 400;
constexpr long SmallestUsefulExponent = -400;

bool isLeadingBlank(char32_t c) { return c == U' ' || c == U'\t' || c == U'\n'; }
// Inside a decimal number, between its parts and its digits.
bool isInnerBlank(char32_t c) { return isLeadingBlank(c) || c == U'\r'; }
// After the value, before the end of the line.
bool isTrailingBlank(char32_t c) { return c == U' ' || c == U'\t'; }
bool isDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

// The value of `c` as a digit of `base` (8 or 16), or -1.
int digitValue(char32_t c, int base) {
  int digit = -1;
  if (c >= U'0' && c <= U'9') digit = static_cast<int>(c - U'0');
  if (c >= U'A' && c <= U'F') digit = static_cast<int>(c - U'A') + 10;
  if (c >= U'a' && c <= U'f') digit = static_cast<int>(c - U'a') + 10;
  return digit < base ? digit : -1;
}

// What was read of a number, before its type suffix.
struct NumberScan {
  double value = 0;        // rounded to double; never negative zero
  bool overflow = false;   // beyond the double range (or, for "&H", 16 bits)
  bool anyDigit = false;
  bool fractionOrExponent = false;  // a point or an exponent was given
  std::size_t end = 0;     // just after the last character of the number
};

class LineScanner {
 public:
  explicit LineScanner(std::u32string_view line) : line_(line) {}

  char32_t at(std::size_t position) const { return position < line_.size() ? line_[position] : U'\0'; }
  bool atEnd(std::size_t position) const { return position >= line_.size(); }
  std::size_t skip(std::size_t position, bool (*blank)(char32_t)) const {
    while (position < line_.size() && blank(line_[position])) ++position;
    return position;
  }
  std::u32string_view slice(std::size_t from, std::size_t to) const { return line_.substr(from, to - from); }

 private:
  std::u32string_view line_;
};

// "&H1F", "&O17", "&17": digits straight after the prefix, taken as a 16-bit
// signed value ("&HFFFF" is -1); more than 16 bits is an overflow.
NumberScan scanBasedNumber(const LineScanner& scanner, std::size_t position) {
  ++position;  // the "&"
  int base = 8;
  const char32_t letter = scanner.at(position);
  if (letter == U'H' || letter == U'h') {
    base = 16;
    ++position;
  } else if (letter == U'O' || letter == U'o') {
    ++position;
  }
  NumberScan scan;
  constexpr std::uint32_t LargestPattern = std::numeric_limits<std::uint16_t>::max();
  std::uint32_t magnitude = 0;
  for (int digit; (digit = digitValue(scanner.at(position), base)) >= 0; ++position) {
    scan.anyDigit = true;
    if (magnitude <= LargestPattern) magnitude = magnitude * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
  }
  scan.overflow = magnitude > LargestPattern;
  scan.value = wrapInteger(static_cast<int>(magnitude));
  scan.end = position;
  return scan;
}

// mantissa x 10^exponent in Extended, rounded once to double.
void scaleToDouble(NumberScan& scan, std::uint64_t mantissa, long exponent, bool negative) {
  if (mantissa == 0 || exponent < SmallestUsefulExponent) return;  // 0, never -0
  if (exponent > LargestUsefulExponent) {
    scan.overflow = true;
    return;
  }
  const Extended scale = power(10, std::labs(exponent));
  const Extended magnitude = exponent >= 0 ? Extended(mantissa) * scale : Extended(mantissa) / scale;
  const double rounded = static_cast<double>(magnitude);
  if (std::isinf(rounded)) {
    scan.overflow = true;
    return;
  }
  if (rounded != 0) scan.value = negative ? -rounded : rounded;
}

// Sign, digits with at most one point, then "E" or "D", a sign and digits;
// blanks anywhere inside are ignored ("1 000", "- 5"). No digit at all reads as 0.
NumberScan scanDecimalNumber(const LineScanner& scanner, std::size_t position) {
  NumberScan scan;
  scan.end = position;
  bool negative = false;
  if (scanner.at(position) == U'+' || scanner.at(position) == U'-') {
    negative = scanner.at(position) == U'-';
    scan.end = ++position;
  }

  std::uint64_t mantissa = 0;
  int significantDigits = 0;
  long pointShift = 0;  // power of ten the mantissa's digits are scaled by
  bool point = false;
  for (;;) {
    position = scanner.skip(position, isInnerBlank);
    const char32_t c = scanner.at(position);
    if (isDigit(c)) {
      scan.anyDigit = true;
      const int digit = static_cast<int>(c - U'0');
      if (significantDigits == 0 && digit == 0) {
        if (point) --pointShift;  // a leading zero only places the point
      } else if (significantDigits < MaxSignificantDigits) {
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(digit);
        ++significantDigits;
        if (point) --pointShift;
      } else if (!point) {
        ++pointShift;  // a dropped digit before the point still counts
      }
    } else if (c == U'.' && !point) {
      point = true;
      scan.fractionOrExponent = true;
    } else {
      break;
    }
    scan.end = ++position;
  }

  long exponent = 0;
  const char32_t marker = scanner.at(position);
  if (scan.anyDigit && (marker == U'E' || marker == U'e' || marker == U'D' || marker == U'd')) {
    scan.fractionOrExponent = true;
    scan.end = ++position;
    position = scanner.skip(position, isInnerBlank);
    bool negativeExponent = false;
    if (scanner.at(position) == U'+' || scanner.at(position) == U'-') {
      negativeExponent = scanner.at(position) == U'-';
      scan.end = ++position;
    }
    for (;;) {
      position = scanner.skip(position, isInnerBlank);
      if (!isDigit(scanner.at(position))) break;
      if (exponent < ExponentLimit) exponent = exponent * 10 + static_cast<long>(scanner.at(position) - U'0');
      scan.end = ++position;
    }
    if (negativeExponent) exponent = -exponent;
  }

  scaleToDouble(scan, mantissa, exponent + pointShift, negative);
  return scan;
}

template <typename Whole>
bool wholeInRange(const NumberScan& scan) {
  return !scan.fractionOrExponent && !scan.overflow && scan.value >= std::numeric_limits<Whole>::min() &&
         scan.value <= std::numeric_limits<Whole>::max();
}

// "!" and "#" may follow any number; "%" only a whole number in the 16-bit
// range, "&" only one in the 32-bit range.
bool suffixAllowed(char32_t suffix, const NumberScan& scan) {
  switch (suffix) {
    case U'%':
      return scan.anyDigit && wholeInRange<Integer>(scan);
    case U'&':
      return wholeInRange<std::int32_t>(scan);
    default:
      return true;
  }
}

bool isTypeSuffix(char32_t c) { return c == U'%' || c == U'&' || c == U'!' || c == U'#'; }

// The double as the kind asked for; false when it does not fit.
bool convertToKind(double value, EntryKind kind, double& converted) {
  switch (kind) {
    case EntryKind::Single: {
      const float single = static_cast<float>(value);  // nearest, ties to even
      if (std::isinf(single)) return false;
      converted = single == 0 ? 0.0 : single;  // -1e-50 gives 0, not -0
      return true;
    }
    case EntryKind::Integer: {
      const double whole = std::nearbyint(value);  // ties to even: 2.5 -> 2, 3.5 -> 4
      if (whole < std::numeric_limits<Integer>::min() || whole > std::numeric_limits<Integer>::max()) return false;
      converted = whole == 0 ? 0.0 : whole;  // -0.4 gives 0, not -0
      return true;
    }
    default:
      converted = value;
      return true;
  }
}

EntryReading failed(EntryFailure failure) { return {failure, {}}; }

EntryReading readNumber(const LineScanner& scanner, EntryKind kind) {
  const std::size_t start = scanner.skip(0, isLeadingBlank);
  const NumberScan scan =
      scanner.at(start) == U'&' ? scanBasedNumber(scanner, start) : scanDecimalNumber(scanner, start);
  std::size_t position = scan.end;
  if (isTypeSuffix(scanner.at(position))) {
    if (!suffixAllowed(scanner.at(position), scan)) return failed(EntryFailure::TypeMismatch);
    ++position;
  }
  if (scan.overflow) return failed(EntryFailure::Overflow);
  EntryValue value;
  if (!convertToKind(scan.value, kind, value.number)) return failed(EntryFailure::Overflow);
  if (!scanner.atEnd(scanner.skip(position, isTrailingBlank))) return failed(EntryFailure::Redo);
  return {EntryFailure::None, value};
}

// A quoted text runs to the next double quote (or the end of the line); any
// other text to the first comma, without its trailing spaces.
EntryReading readText(const LineScanner& scanner, std::u32string_view line) {
  const std::size_t start = scanner.skip(0, isLeadingBlank);
  std::size_t position = start;
  EntryValue value;
  if (scanner.at(start) == U'"') {
    const std::size_t close = line.find(U'"', start + 1);
    const std::size_t end = close == std::u32string_view::npos ? line.size() : close;
    value.text = scanner.slice(start + 1, end);
    position = close == std::u32string_view::npos ? end : close + 1;
  } else {
    const std::size_t comma = line.find(U',', start);
    position = comma == std::u32string_view::npos ? line.size() : comma;
    std::size_t end = position;
    while (end > start && line[end - 1] == U' ') --end;
    value.text = scanner.slice(start, end);
  }
  if (!scanner.atEnd(scanner.skip(position, isTrailingBlank))) return failed(EntryFailure::Redo);
  return {EntryFailure::None, value};
}

}  // namespace

EntryReading readEntryLine(std::u32string_view line, EntryKind kind) {
  const LineScanner scanner(line);
  return kind == EntryKind::Text ? readText(scanner, line) : readNumber(scanner, kind);
}

}  // namespace quorvel
