#include "cli/csv.h"

#include <utility>

namespace quorvel {

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }
bool endsField(char c) { return c == ',' || isLineEnd(c); }

void appendCsvCell(std::string& out, const Cell& cell) {
  // A number never needs quotes; only texts are looked through.
  if (cell.kind == Cell::Kind::Number) {
    out += cell.text;
  } else {
    appendCsvField(out, cell.text);
  }
}

void appendCsvRow(std::string& out, std::string_view prefix, std::span<const Cell> cells) {
  out += prefix;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) out += ',';
    appendCsvCell(out, cells[i]);
  }
  out += "\r\n";
}

}  // namespace

// What is read is dropped once this much of it lies behind the record
// being read, so memory stays that of a piece and a record.
constexpr size_t KeptBehind = 64 * 1024;

CsvReader::CsvReader(std::string_view text) : text_(text) {}

CsvReader::CsvReader(TextSource& source) : source_(&source) {}

bool CsvReader::available(size_t count) {
  while (text_.size() - position_ < count) {
    if (source_ == nullptr) return false;
    if (!source_->readMore(text_)) source_ = nullptr;
  }
  return true;
}

CsvReading CsvReader::next() {
  if (!started_) {
    started_ = true;
    if (available(ByteOrderMark.size()) && text_.compare(0, ByteOrderMark.size(), ByteOrderMark) == 0) {
      position_ = ByteOrderMark.size();
    }
  }
  if (position_ >= KeptBehind) {
    text_.erase(0, position_);
    position_ = 0;
  }
  // Moves past the line end at position_ (CRLF, LF or CR alone), which
  // begins the next line; returns its characters.
  const auto passLineEnd = [&] {
    const size_t length = available(2) && text_.compare(position_, 2, "\r\n") == 0 ? 2 : 1;
    const std::string ending = text_.substr(position_, length);
    position_ += length;
    ++line_;
    return ending;
  };
  const auto more = [&] { return available(1); };

  while (more() && isLineEnd(text_[position_])) passLineEnd();
  CsvReading reading;
  reading.line = line_;
  if (!more()) {
    reading.status = CsvReading::Status::End;
    return reading;
  }

  // The first thing wrong is the one reported; the rest of the record is
  // still read by the same rules (a stray quote taken as text), so that it
  // ends where a reader of the file would see it end.
  const char* problem = nullptr;
  const auto noteProblem = [&](const char* what) {
    if (problem == nullptr) problem = what;
  };
  std::vector<std::string> fields;
  for (;;) {
    std::string field;
    if (more() && text_[position_] == '"') {
      const size_t quoteAt = position_;
      const size_t quoteLine = line_;
      ++position_;
      bool closed = false;
      while (more() && !closed) {
        const char c = text_[position_];
        if (c == '"') {
          if (available(2) && text_[position_ + 1] == '"') {
            field += '"';
            position_ += 2;
          } else {
            ++position_;
            closed = true;
          }
        } else if (isLineEnd(c)) {
          field += passLineEnd();
        } else {
          field += c;
          ++position_;
        }
      }
      if (!closed) {
        // Most likely a stray quote rather than a field running to the end:
        // go on at the first line end after it, so the lines it would have
        // swallowed are read as records of their own.
        noteProblem("a quote left open at the end of text");
        position_ = quoteAt;
        line_ = quoteLine;
        while (more() && !isLineEnd(text_[position_])) ++position_;
        if (more()) passLineEnd();
        break;
      }
      while (more() && !endsField(text_[position_])) {
        noteProblem("text after a closing quote");
        field += text_[position_++];
      }
    } else {
      while (more() && !endsField(text_[position_])) {
        if (text_[position_] == '"') noteProblem("a quote inside an unquoted field");
        field += text_[position_++];
      }
    }
    fields.push_back(std::move(field));
    if (more() && text_[position_] == ',') {
      ++position_;
      continue;
    }
    if (more()) passLineEnd();
    break;
  }

  if (problem != nullptr) {
    reading.status = CsvReading::Status::Malformed;
    reading.problem = problem;
  } else {
    reading.status = CsvReading::Status::Record;
    reading.fields = std::move(fields);
  }
  return reading;
}

std::string_view withoutSurroundingSpaces(std::string_view field) {
  const size_t begin = field.find_first_not_of(' ');
  if (begin == std::string_view::npos) return {};
  return field.substr(begin, field.find_last_not_of(' ') + 1 - begin);
}

void appendCsvField(std::string& out, std::string_view field) {
  const bool quoted = field.find_first_of(",\"\r\n") != std::string_view::npos ||
                      field.starts_with(' ') || field.ends_with(' ') ||
                      field.starts_with(ByteOrderMark);
  if (!quoted) {
    out.append(field);
    return;
  }
  out += '"';
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void appendCsvRecord(std::string& out, std::span<const std::string> fields) {
  if (fields.size() == 1 && fields[0].empty()) {
    out += "\"\"";
    return;
  }
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ',';
    appendCsvField(out, fields[i]);
  }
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
  out_.commit();
}

void CsvTable::beginCase(const std::optional<Cell>& caseLabel, std::span<const NamedCell>) {
  casePrefix_.clear();
  if (caseLabel) {
    appendCsvCell(casePrefix_, *caseLabel);
    casePrefix_ += ',';
  }
}

void CsvTable::row(std::span<const Cell> cells) {
  appendCsvRow(out_.text(), casePrefix_, cells);
  out_.rowDone();
}

void CsvTable::endCase(std::span<const NamedCell>, std::span<const Cell> totalRow) {
  if (!totalRow.empty()) appendCsvRow(out_.text(), casePrefix_, totalRow);
}

}  // namespace quorvel
