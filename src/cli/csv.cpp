#include "cli/csv.h"

#include <algorithm>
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

// Made once per reader, not per record.
std::string tooManyFieldsProblem(size_t mostFields) {
  return "a record of more than " + std::to_string(mostFields) + " fields";
}

}  // namespace

// What has been read is dropped once this much of it lies behind the
// reading (or behind an open quote, which may be read again), so memory
// stays that of a piece and, at most, about the longest record.
constexpr size_t KeptBehind = 64 * 1024;

CsvReader::CsvReader(std::string_view text, size_t mostFields)
    : text_(text), mostFields_(mostFields), tooManyFields_(tooManyFieldsProblem(mostFields)) {}

CsvReader::CsvReader(TextSource& source, size_t mostFields)
    : source_(&source), mostFields_(mostFields), tooManyFields_(tooManyFieldsProblem(mostFields)) {}

bool CsvReader::available(size_t count) {
  while (base_ + text_.size() - position_ < count) {
    if (source_ == nullptr) return false;
    const size_t behind = std::min(keptFrom_, position_) - base_;
    if (behind >= KeptBehind) {
      text_.erase(0, behind);
      base_ += behind;
    }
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
  // Moves past the line end at position_ (CRLF, LF or CR alone), which
  // begins the next line; returns its characters.
  const auto passLineEnd = [&] {
    const bool crlf = available(2) && at(position_) == '\r' && at(position_ + 1) == '\n';
    const std::string_view ending = crlf ? "\r\n" : at(position_) == '\r' ? "\r" : "\n";
    position_ += ending.size();
    ++line_;
    return ending;
  };

  while (available(1) && isLineEnd(at(position_))) passLineEnd();
  CsvReading reading;
  reading.line = line_;
  if (!available(1)) {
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
  // Past the longest record, or past the most fields, the rest is read only
  // to find its end, by the same rules: a quoted field too, to its closing
  // quote. Nothing more of it is kept, so its memory stays that of a record.
  const size_t recordStart = position_;
  bool refused = false;
  const auto refuse = [&](const char* why) {
    if (refused) return;
    refused = true;
    noteProblem(why);
    fields = {};
  };
  const auto more = [&] {
    if (position_ - recordStart > LongestRecord) refuse("a record longer than 1 MiB");
    return available(1);
  };
  const auto keep = [&](std::string& field, auto characters) {
    if (!refused) field += characters;
  };
  for (;;) {
    std::string field;
    if (more() && at(position_) == '"') {
      const size_t quoteAt = position_;
      const size_t quoteLine = line_;
      // The text from the quote on is kept while it may be read again, up
      // to the longest record past it; no further, so memory stays flat.
      keptFrom_ = quoteAt;
      ++position_;
      bool closed = false;
      while (!closed && more()) {
        if (position_ - quoteAt > LongestRecord) keptFrom_ = NoRewind;
        const char c = at(position_);
        if (c == '"') {
          if (available(2) && at(position_ + 1) == '"') {
            keep(field, '"');
            position_ += 2;
          } else {
            ++position_;
            closed = true;
          }
        } else if (isLineEnd(c)) {
          keep(field, passLineEnd());
        } else {
          keep(field, c);
          ++position_;
        }
      }
      if (!closed) {
        // The text ends inside the quotes: most likely a stray quote rather
        // than a field running to the end. Where the text after it is still
        // at hand, go on at the first line end after it, so the lines it
        // would have swallowed are read as records of their own. This is
        // named whatever else is wrong with the record, since it says where
        // the records after it went.
        if (keptFrom_ == NoRewind) {
          problem = "a quote left open at the end of text, more than 1 MiB back: the lines after it are not read";
          break;
        }
        position_ = quoteAt;
        line_ = quoteLine;
        keptFrom_ = NoRewind;
        while (more() && !isLineEnd(at(position_))) ++position_;
        if (more()) passLineEnd();
        problem = "a quote left open at the end of text";
        break;
      }
      keptFrom_ = NoRewind;
      while (more() && !endsField(at(position_))) {
        noteProblem("text after a closing quote");
        keep(field, at(position_++));
      }
    } else {
      while (more() && !endsField(at(position_))) {
        if (at(position_) == '"') noteProblem("a quote inside an unquoted field");
        keep(field, at(position_++));
      }
    }
    if (!refused && fields.size() == mostFields_) refuse(tooManyFields_.c_str());
    if (!refused) fields.push_back(std::move(field));
    if (more() && at(position_) == ',') {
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
