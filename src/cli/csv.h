#pragma once
// CSV as RFC 4180 has it: records of comma-separated fields, a field in
// double quotes may hold commas, line ends and "" for one quote. Read a
// piece at a time (the --input file, so its size never matters) or from a
// whole text, and written into a string.
//
//   a,"b,c",""""      -> record {"a", "b,c", "\""}
//   x,"two\nlines"    -> one record of line 1, {"x", "two\nlines"}
//   ab"c,d            -> Malformed "a quote inside an unquoted field"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/table_output.h"
#include "cli/text_source.h"

namespace quorvel {

// One step of a CsvReader.
struct CsvReading {
  enum class Status { Record, End, Malformed } status = Status::End;
  // The 1-based line the record starts on (at End, the line the text ends
  // on); a line end inside quotes counts, so this is the line an editor
  // shows.
  std::size_t line = 0;
  // The record's fields, spaces around them kept; empty unless Record.
  std::vector<std::string> fields;
  // For Malformed, what is wrong, in a few plain words.
  std::string problem;
};

// Reads the records of a text one at a time. A record ends at CRLF, LF, CR
// or the end of the text; a final line end makes no empty record, and an
// empty line is skipped. A UTF-8 byte-order mark at the very start is
// skipped. A malformed record is reported once and reading goes on with the
// next record, so one bad line never loses those after it:
//   a quote inside an unquoted field   ab"c        the record ends at the next
//   text after a closing quote         "ab"c        line end outside quotes
//   a record longer than 1 MiB         (the same)  and nothing more of it is kept
//   more fields than the reader's most  (the same)
//   a quote left open at the end of text  "ab...   the record ends at the
//                                                  first line end after that quote
// A quoted field is read by its quotes however long, so a record too long
// ends where a reader of the file sees it end. The reader holds no more than
// about 1 MiB of a record: of a quote left open at the end of text more than
// 1 MiB back, the lines after it can no longer be read again, and the record
// is the last, with the problem "a quote left open at the end of text, more
// than 1 MiB back: the lines after it are not read".
// Every call to next() but the End ones consumes at least one character;
// End is returned from then on.
class CsvReader {
 public:
  // The longest record read, and the furthest a quote may be from its close.
  static constexpr std::size_t LongestRecord = 1024 * 1024;
  static constexpr std::size_t NoMostFields = static_cast<std::size_t>(-1);

  // No record is kept with more than `mostFields` fields: a line of a
  // million commas is refused as one too long is, its fields never held.
  explicit CsvReader(std::string_view text, std::size_t mostFields = NoMostFields);
  // The source must outlive the reader.
  explicit CsvReader(TextSource& source, std::size_t mostFields = NoMostFields);

  CsvReading next();

 private:
  // Whether `count` characters from position_ on are at hand, reading more
  // of the source as needed.
  bool available(std::size_t count);
  char at(std::size_t offset) const { return text_[offset - base_]; }

  // No character read may be read again.
  static constexpr std::size_t NoRewind = static_cast<std::size_t>(-1);

  TextSource* source_ = nullptr;  // none once the whole text is at hand
  // Offsets count the characters of the whole text from its start.
  std::string text_;                // the text from offset base_ on
  std::size_t base_ = 0;            // the offset of text_'s first character
  std::size_t position_ = 0;        // the offset of the first character not yet read
  std::size_t keptFrom_ = NoRewind;  // an open quote's offset, which may be read again
  std::size_t line_ = 1;            // the line `position_` is on
  std::size_t mostFields_;          // the most fields a record may have
  std::string tooManyFields_;       // the problem of a record with more
  bool started_ = false;            // the byte-order mark has been looked for
};

// A field without the spaces around it, as a header's names and a case's
// values are read: "  rate " -> "rate", "   " -> "".
std::string_view withoutSurroundingSpaces(std::string_view field);

// Appends one field, in double quotes (and each quote doubled) when it holds
// a comma, a quote, CR or LF, begins or ends with a space, or begins with a
// UTF-8 byte-order mark (which a reader would take for the text's own);
// otherwise as it stands.
//   plain -> plain   a,b -> "a,b"   say "hi" -> "say ""hi"""   " x" -> "\" x\""
void appendCsvField(std::string& out, std::string_view field);

// Appends the fields of one record separated by commas, without a line end.
// A record of one empty field is written "" since an empty line is no record.
//   {"a", "b c"} -> a,b c   {""} -> ""   {"", ""} -> ,
void appendCsvRecord(std::string& out, std::span<const std::string> fields);

// The cases' rows as CSV: a header row of the columns, then the rows.
class CsvTable : public TableOutput {
 public:
  CsvTable(OutputBuffer& out, const TableShape& shape, bool manyCases);
  void start() override;
  std::string_view caseSeparator() const override { return ""; }
  bool writesTotals() const override { return false; }
  void beginCase(const std::optional<Cell>& caseLabel, std::span<const NamedCell> entries) override;
  void row(std::span<const Cell> cells) override;
  void endCase(std::span<const NamedCell> totals, std::span<const Cell> totalRow) override;
  void finish(bool) override {}

 private:
  OutputBuffer& out_;
  std::span<const std::string_view> columns_;
  bool manyCases_;
  std::string casePrefix_;  // "7," with many cases
};

}  // namespace quorvel
