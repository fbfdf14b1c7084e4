// The CSV reader on any bytes: it always comes to the end, each reading but
// End taking at least one character and starting on a later line; read a
// few bytes at a time it reads as it does whole; a malformed record names
// one of its faults; a text without quotes
// splits as plainly as it looks; and the records read, written back with
// appendCsvRecord, read again as the same fields on the lines they were
// written to.
//
// Input: the text itself. Its first byte also picks the line end the
// records are written back with.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cli/csv.h"

namespace quorvel {
namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// Lines `text` begins before its end: 1 and one per line end, CRLF once.
size_t linesIn(std::string_view text) {
  size_t lines = 1;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++lines;
  }
  return lines;
}

// The readings before End.
std::vector<CsvReading> readAll(std::string_view text) {
  CsvReader reader(text);
  std::vector<CsvReading> read;
  size_t lastLine = 0;
  const size_t lastPossibleLine = linesIn(text);
  for (;;) {
    CsvReading reading = reader.next();
    check(reading.line >= 1 && reading.line <= lastPossibleLine);
    if (reading.status == CsvReading::Status::End) {
      check(reader.next().status == CsvReading::Status::End);
      return read;
    }
    // Progress: a later line each time, so never more readings than lines.
    check(reading.line > lastLine);
    lastLine = reading.line;
    check(read.size() < text.size());
    if (reading.status == CsvReading::Status::Record) {
      check(!reading.fields.empty() && reading.problem.empty());
    } else {
      check(reading.fields.empty());
      check(reading.problem == "a quote inside an unquoted field" ||
            reading.problem == "text after a closing quote" ||
            reading.problem == "a quote left open at the end of text" ||
            reading.problem ==
                "a quote left open at the end of text, more than 1 MiB back: the lines after it are not read" ||
            reading.problem == "a record longer than 1 MiB");
    }
    read.push_back(std::move(reading));
  }
}

// The text in pieces of 1 to 7 bytes, so records, quotes and CR LF fall across them.
class Pieces : public TextSource {
 public:
  explicit Pieces(std::string_view text) : rest_(text) {}
  bool readMore(std::string& text) override {
    if (rest_.empty()) return false;
    const size_t piece = std::min<size_t>(rest_.size(), 1 + count_++ % 7);
    text += rest_.substr(0, piece);
    rest_.remove_prefix(piece);
    return true;
  }

 private:
  std::string_view rest_;
  size_t count_ = 0;
};

// Read in pieces, the text gives the readings it gives whole.
void checkPiecesReadAsWhole(std::string_view text, const std::vector<CsvReading>& read) {
  Pieces source(text);
  CsvReader reader(source);
  for (const CsvReading& whole : read) {
    const CsvReading piece = reader.next();
    check(piece.status == whole.status && piece.line == whole.line && piece.fields == whole.fields &&
          piece.problem == whole.problem);
  }
  check(reader.next().status == CsvReading::Status::End);
}

// With a bound on the fields, a record of more is refused where it stands
// and every other reading is the same: the records after it still read.
void checkFieldBound(std::string_view text, const std::vector<CsvReading>& read, size_t mostFields) {
  Pieces source(text);
  CsvReader reader(source, mostFields);
  for (const CsvReading& unbounded : read) {
    const CsvReading bounded = reader.next();
    check(bounded.line == unbounded.line);
    const std::string tooMany = "a record of more than " + std::to_string(mostFields) + " fields";
    if (unbounded.status == CsvReading::Status::Record && unbounded.fields.size() > mostFields) {
      check(bounded.status == CsvReading::Status::Malformed && bounded.fields.empty());
      check(bounded.problem == tooMany);
    } else if (unbounded.status == CsvReading::Status::Malformed) {
      // Too many fields may come before the fault of the record's end.
      check(bounded.status == CsvReading::Status::Malformed && bounded.fields.empty());
      check(bounded.problem == unbounded.problem || bounded.problem == tooMany);
    } else {
      check(bounded.status == unbounded.status && bounded.fields == unbounded.fields &&
            bounded.problem == unbounded.problem);
    }
  }
  check(reader.next().status == CsvReading::Status::End);
}

// Without a quote, records are the non-empty lines and fields what lies
// between the commas.
void checkPlainSplit(std::string_view text, const std::vector<CsvReading>& read) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<std::vector<std::string>> expected;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = start;
    while (end < text.size() && !isLineEnd(text[end])) ++end;
    if (end > start) {
      std::vector<std::string> fields(1);
      for (size_t i = start; i < end; ++i) {
        if (text[i] == ',') {
          fields.emplace_back();
        } else {
          fields.back() += text[i];
        }
      }
      expected.push_back(std::move(fields));
    }
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  check(read.size() == expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    check(read[i].status == CsvReading::Status::Record);
    check(read[i].fields == expected[i]);
  }
}

}  // namespace
}  // namespace quorvel

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorvel;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<CsvReading> read = readAll(text);
  checkPiecesReadAsWhole(text, read);
  if (size > 0) checkFieldBound(text, read, 1 + data[0] % 8);
  if (text.find('"') == std::string_view::npos) checkPlainSplit(text, read);

  const std::string_view lineEnds[] = {"\r\n", "\n", "\r"};
  const std::string_view lineEnd = size == 0 ? "\n" : lineEnds[data[0] % 3];
  std::string written;
  std::vector<const CsvReading*> records;
  std::vector<size_t> lines;
  for (const CsvReading& reading : read) {
    if (reading.status != CsvReading::Status::Record) continue;
    records.push_back(&reading);
    lines.push_back(linesIn(written));
    appendCsvRecord(written, reading.fields);
    written += lineEnd;
  }
  const std::vector<CsvReading> again = readAll(written);
  check(again.size() == records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    check(again[i].status == CsvReading::Status::Record);
    check(again[i].fields == records[i]->fields);
    check(again[i].line == lines[i]);
  }
  return 0;
}
