/*
 * Writes cells, rows and whole cases as JSON text appended to an output buffer. The calls run
 * start, then for each case beginCase, its rows and endCase, then finish; failCase can end a case
 * early or stand for one that never began. An object stays open between these calls, so firstRow_
 * and inCase_ record which brackets and commas are still due. Every string value and member name
 * goes through one escaping routine.
 */
#include "cli/json.h"

#include <algorithm>

#include "core/utf8.h"

namespace quorvel {

namespace {

// Declared ahead because cells and objects call each other: a Records cell holds objects, whose
// members are cells.
void appendJsonObject(std::string& out, std::span<const NamedCell> fields);

void appendJsonCell(std::string& out, const Cell& cell) {
  switch (cell.kind) {
    case Cell::Kind::Records: {
      out += '[';
      std::vector<NamedCell> record(cell.fields.size());
      // The items lie end to end, one record after another: with 9 fields, items 0 to 8 make the
      // first record and item 9 begins the second.
      for (size_t begin = 0; begin + cell.fields.size() <= cell.items.size(); begin += cell.fields.size()) {
        if (begin > 0) out += ", ";
        for (size_t i = 0; i < cell.fields.size(); ++i) record[i] = {cell.fields[i], cell.items[begin + i]};
        appendJsonObject(out, record);
      }
      out += ']';
      return;
    }
    case Cell::Kind::Empty:
      out += "null";
      return;
    case Cell::Kind::Number:
      // Written without quotes or checks, so the text must already be a valid JSON number.
      out += cell.text;
      return;
    case Cell::Kind::Text:
      appendJsonString(out, cell.text);
      return;
    case Cell::Kind::List: {
      out += '[';
      for (size_t begin = 0; begin < cell.text.size();) {
        // The last item has no space after it, so npos is cut to the size; begin then lands past
        // the end and the loop stops. "a b" gives ["a", "b"], and empty text gives [].
        const size_t end = std::min(cell.text.find(' ', begin), cell.text.size());
        if (begin > 0) out += ", ";
        appendJsonString(out, std::string_view(cell.text).substr(begin, end - begin));
        begin = end + 1;
      }
      out += ']';
      return;
    }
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

}  // namespace

void appendJsonString(std::string& out, std::string_view utf8) {
  constexpr char Hex[] = "0123456789ABCDEF";
  out += '"';
  // Decoded and encoded again: well-formed UTF-8 comes out byte for byte,
  // and the one decoder decides what is malformed.
  for (char32_t c : decodeUtf8(utf8)) {
    switch (c) {
      case U'"': out += "\\\""; break;
      case U'\\': out += "\\\\"; break;
      case U'\n': out += "\\n"; break;
      case U'\r': out += "\\r"; break;
      case U'\t': out += "\\t"; break;
      case U'\b': out += "\\b"; break;
      case U'\f': out += "\\f"; break;
      default:
        // C1 too: a terminal shown the document must not act on it.
        if (isControlCharacter(c)) {
          out += "\\u00";
          // Two digits are enough because control characters end at 0x9F: U+009B gives 9, then B.
          out += Hex[c >> 4];
          out += Hex[c & 0xF];
        } else {
          appendUtf8(out, c);
        }
    }
  }
  out += '"';
}

// The buffer is held by reference and must outlive the table; the shape is a copy.
JsonTable::JsonTable(OutputBuffer& out, const TableShape& shape, bool manyCases)
    : out_(out), shape_(shape), manyCases_(manyCases) {}

void JsonTable::start() {
  if (manyCases_) {
    out_.text() += "[";
    out_.commit();
  }
}

namespace {

// A case's object up to its first member: "{", and "\"case\": 7, " with a label.
void openCase(std::string& text, const std::optional<Cell>& caseLabel, bool manyCases) {
  if (manyCases) text += "\n";
  text += '{';
  if (caseLabel) {
    text += "\"case\": ";
    appendJsonCell(text, *caseLabel);
    // Safe to write at once, since "entries" or "error" always follows.
    text += ", ";
  }
}

}  // namespace

void JsonTable::beginCase(const std::optional<Cell>& caseLabel, std::span<const NamedCell> entries) {
  std::string& text = out_.text();
  openCase(text, caseLabel, manyCases_);
  text += "\"entries\": ";
  appendJsonObject(text, entries);
  // Left open for the rows; closeRows writes the bracket.
  if (shape_.rows) text += ", \"rows\": [";
  firstRow_ = true;
  inCase_ = true;
}

void JsonTable::row(std::span<const Cell> cells) {
  std::string& text = out_.text();
  // The comma goes before each later row, so none trails after the last.
  text += firstRow_ ? "\n  {" : ",\n  {";
  firstRow_ = false;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) text += ", ";
    appendJsonString(text, shape_.columns[i]);
    text += ": ";
    appendJsonCell(text, cells[i]);
  }
  text += '}';
  out_.rowDone();
}

void JsonTable::endCase(std::span<const NamedCell> totals, std::span<const Cell>) {
  std::string& text = out_.text();
  closeRows();
  appendJsonString(text, shape_.totalsName);
  text += ": ";
  appendJsonObject(text, totals);
  closeCase();
}

bool JsonTable::failCase(const std::optional<Cell>& caseLabel, std::string_view message) {
  std::string& text = out_.text();
  // A case that failed before beginCase still needs its opening brace and label, giving {"case":
  // 7, "error": "..."}.
  if (!inCase_) {
    openCase(text, caseLabel, manyCases_);
  } else {
    closeRows();
  }
  text += "\"error\": ";
  appendJsonString(text, message);
  closeCase();
  return true;
}

void JsonTable::closeRows() {
  if (shape_.rows) out_.text() += firstRow_ ? "]" : "\n]";
  // Needed without rows too, to part "entries" from the next member.
  out_.text() += ", ";
}

void JsonTable::closeCase() {
  // With many cases the line end is left to the next openCase or to finish, so a comma can follow
  // the brace directly.
  out_.text() += manyCases_ ? "}" : "}\n";
  inCase_ = false;
}

void JsonTable::finish(bool anyCase) {
  if (manyCases_) {
    // With no case the bracket from start closes on its own line: "[]".
    out_.text() += anyCase ? "\n]\n" : "]\n";
    out_.commit();
  }
}

}  // namespace quorvel
