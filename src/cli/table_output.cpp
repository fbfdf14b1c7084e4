#include "cli/table_output.h"

#include <charconv>
#include <iterator>

#include "core/program_end.h"

namespace quorvel {

namespace {

// Output is passed on in pieces of about this size.
constexpr size_t OutputPieceSize = 64 * 1024;

}  // namespace

Cell Cell::number(PictureValue value, const PictureField& field) {
  Cell cell{Kind::Number, {}};
  appendPlainDecimal(cell.text, value, field.decimalPlaces);
  return cell;
}

Cell Cell::list(std::span<const std::string> items) {
  Cell cell{Kind::List, {}};
  for (const std::string& item : items) {
    if (!cell.text.empty()) cell.text += ' ';
    cell.text += item;
  }
  return cell;
}

Cell Cell::cents(std::int64_t cents) { return fixed(cents, 2); }

Cell Cell::fixed(std::int64_t scaled, int places) {
  // Written backwards from the last digit: a cell for every figure of every
  // payment, so no string is built twice.
  char digits[24];
  char* first = std::end(digits);
  std::uint64_t magnitude = scaled < 0 ? 0 - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
  for (int place = 0; place <= places || magnitude > 0; ++place) {
    if (place == places && places > 0) *--first = '.';
    *--first = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  }
  if (scaled < 0) *--first = '-';
  return {Kind::Number, std::string(first, std::end(digits))};
}

Cell Cell::stored(PictureValue value) {
  // Fixed notation: the largest double has 309 digits before the point.
  char digits[400];
  constexpr auto Plain = std::chars_format::fixed;
  // A Single is narrowed first because the shortest digits depend on the type: 7.3f kept as a
  // double would come out as 7.300000190734863.
  const auto end = value.kind == ValueKind::Single
                       ? std::to_chars(digits, digits + sizeof digits, static_cast<float>(value.value), Plain).ptr
                       : std::to_chars(digits, digits + sizeof digits, value.value, Plain).ptr;
  return {Kind::Number, std::string(digits, end)};
}

Cell Cell::percent(const Extended& fraction) {
  // The rate in millionths of a percent: the fraction times 10^8, rounded once.
  constexpr std::int64_t PerFraction = 100'000'000;
  constexpr std::int64_t PerPercent = 1'000'000;
  // Whole millionths below 2^53 are exact in a double, and so in Extended.
  constexpr double MostMillionths = 9'000'000'000'000'000.0;
  const Extended scaled = fraction * PerFraction;
  const bool negative = scaled < 0;
  const Extended magnitude = negative ? -scaled : scaled;
  if (!(magnitude < MostMillionths)) throw Failure("a rate of 9,000,000,000% or more cannot be shown");
  // Adding a half is exact below 2^62, so only the floor rounds.
  const auto millionths = static_cast<std::int64_t>(roundToDouble(floorOf(magnitude + Extended(0.5))));
  // The leading 1 keeps the zeros after the point: 1000123 -> ".000123".
  const std::string places = std::to_string(PerPercent + millionths % PerPercent);
  const std::string sign = negative && millionths != 0 ? "-" : "";
  return {Kind::Number, sign + std::to_string(millionths / PerPercent) + "." + places.substr(1)};
}

void OutputBuffer::rowDone() {
  if (!holdEachCase_ && text_.size() >= OutputPieceSize) commit();
}

void OutputBuffer::commit() {
  if (text_.empty()) return;
  streams_.write(text_);
  text_.clear();
}

}  // namespace quorvel
