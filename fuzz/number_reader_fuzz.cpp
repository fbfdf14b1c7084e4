// The line reader on fuzzed lines: it never crashes nor throws; a value it
// gives fits its kind (finite, never negative zero, a whole 16-bit number for
// Integer, a single for Single); blanks before a line, or after a number,
// never change what it reads; and a plain decimal of at most 15 digits lands
// within one unit in the last place of the nearest double (rounding to
// Extended and then to double may differ from one exact rounding there).
//
// Input: byte 0 chooses the kind (mod 4); the rest is the line, UTF-8.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/number_reader.h"
#include "core/utf8.h"

namespace quorvel {
namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

bool sameReading(const EntryReading& a, const EntryReading& b) {
  if (a.failure != b.failure) return false;
  if (a.failure != EntryFailure::None) return true;
  return a.value.text == b.value.text && std::signbit(a.value.number) == std::signbit(b.value.number) &&
         a.value.number == b.value.number;
}

// "-12.5", "007", ".25": sign, digits and one point, nothing else.
bool isPlainDecimal(const std::string& text, int& significantDigits) {
  size_t i = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
  bool point = false, digit = false;
  significantDigits = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      if (c != '0' || significantDigits > 0) ++significantDigits;
      digit = true;
    } else {
      return false;
    }
  }
  return digit;
}

void checkValue(const EntryReading& reading, EntryKind kind) {
  if (reading.failure != EntryFailure::None || kind == EntryKind::Text) return;
  const double value = reading.value.number;
  check(std::isfinite(value));
  check(!(value == 0 && std::signbit(value)));
  if (kind == EntryKind::Integer) check(value == std::floor(value) && value >= -32768 && value <= 32767);
  if (kind == EntryKind::Single) check(static_cast<double>(static_cast<float>(value)) == value);
}

}  // namespace
}  // namespace quorvel

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorvel;
  if (size == 0) return 0;
  const auto kind = static_cast<EntryKind>(data[0] % 4);
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::u32string line = decodeUtf8(text);

  const EntryReading reading = readEntryLine(line, kind);
  checkValue(reading, kind);
  check(sameReading(reading, readEntryLine(U"  " + line, kind)));
  // (An unterminated quoted text runs to the end of the line, spaces and all.)
  if (kind != EntryKind::Text) check(sameReading(reading, readEntryLine(line + U"   ", kind)));

  int significantDigits = 0;
  if (kind == EntryKind::Double && isPlainDecimal(text, significantDigits) && significantDigits <= 15) {
    const double nearest = std::strtod(text.c_str(), nullptr);
    check(reading.failure == EntryFailure::None);
    const double value = reading.value.number;
    check(value == nearest || std::nextafter(nearest, value) == value || (nearest == 0 && value == 0));
  }
  return 0;
}
