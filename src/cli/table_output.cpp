/*
 * Turns figures into CSV or JSON text, row by row. Both tables append to the text of an
 * OutputBuffer they do not own, and nothing reaches the streams until that buffer commits. The
 * calls run start, then beginCase, row and endCase for each case, then finish. endCase leaves its
 * text in the buffer, so the caller has to commit it, or discard it when the case failed.
 */
#include "cli/table_output.h"

#include <charconv>
#include <iterator>

#include "cli/csv.h"
#include "cli/json.h"

namespace quorvel {

namespace {

// Output is passed on in pieces of about this size.
constexpr size_t OutputPieceSize = 64 * 1024;

void appendJsonCell(std::string& out, const Cell& cell) {
  switch (cell.kind) {
    case Cell::Kind::Empty:
      out += "null";
      return;
    case Cell::Kind::Number:
      out += cell.text;
      return;
    case Cell::Kind::Text:
      appendJsonString(out, cell.text);
      return;
  }
}

void appendJsonObject(std::string& out, std::span<const NamedCell> fields) {
  out += '{';
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ", ";
    appendJsonString(out, fields[i].name);
    out += ": ";
    appendJsonCell(out, fields[i].cell);
  }
  out += '}';
}

void appendCsvRow(std::string& out, std::string_view prefix, std::span<const Cell> cells) {
  out += prefix;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) out += ',';
    // A number never needs quotes; only texts are looked through.
    if (cells[i].kind == Cell::Kind::Number) {
      out += cells[i].text;
    } else {
      appendCsvField(out, cells[i].text);
    }
  }
  out += "\r\n";
}

}  // namespace

Cell Cell::number(PictureValue value, const PictureField& field) {
  Cell cell{Kind::Number, {}};
  appendPlainDecimal(cell.text, value, field.decimalPlaces);
  return cell;
}

Cell Cell::cents(std::int64_t cents) {
  // Written backwards from the last digit: a cell for every figure of every
  // payment, so no string is built twice.
  char digits[24];
  char* first = std::end(digits);
  // Negating in unsigned arithmetic also works for the smallest int64, whose positive counterpart
  // does not fit the signed type.
  std::uint64_t magnitude = cents < 0 ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
  // At least three digits are written, so small amounts get their leading zeros: 5 gives '5', then
  // '0', then '.' and '0', which reads 0.05.
  for (int place = 0; place < 3 || magnitude > 0; ++place) {
    if (place == 2) *--first = '.';
    *--first = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  }
  if (cents < 0) *--first = '-';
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

void OutputBuffer::rowDone() {
  if (!holdEachCase_ && text_.size() >= OutputPieceSize) commit();
}

void OutputBuffer::commit() {
  if (text_.empty()) return;
  streams_.write(text_);
  text_.clear();
}

CsvTable::CsvTable(OutputBuffer& out, const TableShape& shape, bool manyCases)
    : out_(out), columns_(shape.columns), manyCases_(manyCases) {}

void CsvTable::start() {
  std::string& text = out_.text();
  if (manyCases_) text += "case,";
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (i > 0) text += ',';
    text += columns_[i];
  }
  text += "\r\n";
  // Committed at once, so that discarding a failed first case cannot take the header with it.
  out_.commit();
}

void CsvTable::beginCase(std::optional<int> caseNumber, std::span<const NamedCell>) {
  casePrefix_ = caseNumber ? std::to_string(*caseNumber) + "," : "";
}

void CsvTable::row(std::span<const Cell> cells) {
  appendCsvRow(out_.text(), casePrefix_, cells);
  out_.rowDone();
}

void CsvTable::endCase(std::span<const NamedCell>, std::span<const Cell> totalRow) {
  if (!totalRow.empty()) appendCsvRow(out_.text(), casePrefix_, totalRow);
}

JsonTable::JsonTable(OutputBuffer& out, const TableShape& shape, bool manyCases)
    : out_(out), shape_(shape), manyCases_(manyCases) {}

void JsonTable::start() {
  if (manyCases_) {
    out_.text() += "[";
    out_.commit();
  }
}

void JsonTable::beginCase(std::optional<int> caseNumber, std::span<const NamedCell> entries) {
  std::string& text = out_.text();
  if (manyCases_) text += "\n";
  text += '{';
  if (caseNumber) text += "\"case\": " + std::to_string(*caseNumber) + ", ";
  text += "\"entries\": ";
  appendJsonObject(text, entries);
  if (shape_.rows) text += ", \"rows\": [";
  // Reset for each case; otherwise the first row of the next case would open with a comma.
  firstRow_ = true;
}

void JsonTable::row(std::span<const Cell> cells) {
  std::string& text = out_.text();
  text += firstRow_ ? "\n  {" : ",\n  {";
  firstRow_ = false;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) text += ", ";
    // A cell is named by its position, so a row must not have more cells than the shape has
    // columns.
    appendJsonString(text, shape_.columns[i]);
    text += ": ";
    appendJsonCell(text, cells[i]);
  }
  text += '}';
  out_.rowDone();
}

void JsonTable::endCase(std::span<const NamedCell> totals, std::span<const Cell>) {
  std::string& text = out_.text();
  // Without any row the bracket closes on the same line, giving [].
  if (shape_.rows) text += firstRow_ ? "]" : "\n]";
  text += ", ";
  appendJsonString(text, shape_.totalsName);
  text += ": ";
  appendJsonObject(text, totals);
  // With many cases the line end is left to what follows, the next case or finish.
  text += manyCases_ ? "}" : "}\n";
}

void JsonTable::finish(bool anyCase) {
  if (manyCases_) {
    // With no case written, the opening bracket and this one give [] on one line.
    out_.text() += anyCase ? "\n]\n" : "]\n";
    out_.commit();
  }
}

}  // namespace quorvel
