#include "cli/csv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {
namespace {

// A reading as one line of text: "2 <a><b,c>" for a record of line 2,
// "3 ! what" for a malformed one.
std::string describe(const CsvReading& reading) {
  std::string text = std::to_string(reading.line) + " ";
  if (reading.status == CsvReading::Status::Malformed) return text + "! " + reading.problem;
  // The long fields of the tests are runs of one character.
  for (const std::string& field : reading.fields) {
    text += field.size() > 80 ? "<" + std::to_string(field.size()) + " characters>" : "<" + field + ">";
  }
  return text;
}

// A text given one byte at a time, so that every record, field, quote and
// line end falls across the pieces.
class ByteAtATime : public TextSource {
 public:
  explicit ByteAtATime(std::string_view text) : rest_(text) {}
  bool readMore(std::string& text) override {
    if (rest_.empty()) return false;
    text += rest_.front();
    rest_.remove_prefix(1);
    return true;
  }

 private:
  std::string_view rest_;
};

// Every reading up to End; the line numbers only grow, and End stays End.
std::vector<std::string> readAllOf(CsvReader& reader, std::string_view text) {
  std::vector<std::string> readings;
  size_t lastLine = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    const CsvReading reading = reader.next();
    if (reading.status == CsvReading::Status::End) {
      EXPECT_EQ(reader.next().status, CsvReading::Status::End) << text;
      return readings;
    }
    EXPECT_GT(reading.line, lastLine) << text;
    lastLine = reading.line;
    if (reading.status == CsvReading::Status::Malformed) {
      EXPECT_TRUE(reading.fields.empty()) << text;
    } else {
      EXPECT_TRUE(reading.problem.empty()) << text;
    }
    readings.push_back(describe(reading));
  }
  ADD_FAILURE() << "more readings than characters in " << testing::PrintToString(std::string(text));
  return readings;
}

// The readings of the text given whole, which those of the same text given
// byte by byte must equal.
std::vector<std::string> readAll(std::string_view text) {
  CsvReader whole(text);
  const std::vector<std::string> readings = readAllOf(whole, text);
  ByteAtATime source(text);
  CsvReader pieces(source);
  EXPECT_EQ(readAllOf(pieces, text), readings) << testing::PrintToString(std::string(text));
  return readings;
}

struct TextCase {
  std::string_view text;
  std::vector<std::string> readings;
};

TEST(CsvReader, ReadsRecordsAsRfc4180HasThem) {
  const TextCase cases[] = {
      {"", {}},
      {"a", {"1 <a>"}},
      {"a,b\n", {"1 <a><b>"}},
      {"a,b\r\nc,d\r\n", {"1 <a><b>", "2 <c><d>"}},
      {"a\rb\r", {"1 <a>", "2 <b>"}},
      {"a\n\r\n\rb", {"1 <a>", "4 <b>"}},
      {"\n\r\n\ra", {"4 <a>"}},
      {"\n\n", {}},
      {",\n", {"1 <><>"}},
      {"a,,b,", {"1 <a><><b><>"}},
      {"\"\"", {"1 <>"}},
      {"\"a,b\",\"c\"\"d\",\"\"\"\"\n", {"1 <a,b><c\"d><\">"}},
      // Line ends inside quotes are the field's, and count as lines.
      {"\"two\r\nlines\",x\ny", {"1 <two\r\nlines><x>", "3 <y>"}},
      {"\"cr\ronly\"\n\"lf\nonly\"\nz", {"1 <cr\ronly>", "3 <lf\nonly>", "5 <z>"}},
      // Spaces are the caller's to trim.
      {" a , b \n \n", {"1 < a >< b >", "2 < >"}},
      // A byte-order mark at the very start is the text's, anywhere else a field's.
      {"\xEF\xBB\xBF" "a,b", {"1 <a><b>"}},
      {"\xEF\xBB\xBF", {}},
      {"\xEF\xBB\xBF\n\xEF\xBB\xBF" "a", {"2 <\xEF\xBB\xBF" "a>"}},
      {"\xEF\xBB\xBF\"q\"", {"1 <q>"}},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(readAll(c.text), c.readings) << testing::PrintToString(std::string(c.text));
  }
}

TEST(CsvReader, MalformedRecordIsReportedAndTheNextOnesStillRead) {
  const std::string quoteInside = "1 ! a quote inside an unquoted field";
  const std::string afterClosing = "1 ! text after a closing quote";
  const std::string leftOpen = "1 ! a quote left open at the end of text";
  const TextCase cases[] = {
      {"ab\"c,d\nnext", {quoteInside, "2 <next>"}},
      {" \"ab\"\nnext", {quoteInside, "2 <next>"}},
      {"\"ab\"c,d\r\nnext", {afterClosing, "2 <next>"}},
      {"\"ab\" \nnext", {afterClosing, "2 <next>"}},
      {"x,\"ab\"\"\"c\"\nnext", {afterClosing, "2 <next>"}},
      {"a,\"open", {leftOpen}},
      // The open quote would swallow every line after it: they are read.
      {"a,\"open\nb,c\rd", {leftOpen, "2 <b><c>", "3 <d>"}},
      {"\"a\"\"\nb", {leftOpen, "2 <b>"}},
      // The first fault is the one named; a quoted field after it still
      // holds its line end, and the record ends at the next one outside quotes.
      {"x\"y,\"z\nw\"\nnext", {quoteInside, "3 <next>"}},
      {"ok\n\"bad\"x,\"\nok2\"\n\"ok3\"", {"1 <ok>", "2 ! text after a closing quote", "4 <ok3>"}},
      {"ok\n\"bad\"x\nok2\n", {"1 <ok>", "2 ! text after a closing quote", "3 <ok2>"}},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(readAll(c.text), c.readings) << testing::PrintToString(std::string(c.text));
  }
}

TEST(CsvReader, ARecordPastTheLongestIsRefusedAndTheNextOnesStillRead) {
  constexpr size_t longest = CsvReader::LongestRecord;
  const std::string longestRecord(longest, 'x');
  const std::string tooLong = "1 ! a record longer than 1 MiB";
  const std::string leftOpen = "1 ! a quote left open at the end of text";
  std::string commas;
  for (size_t i = 0; i < longest / 2; ++i) commas += "x,";
  // A stray quote, then good lines: half a record's worth, which are read
  // again as records, and more than a record's worth, which are not.
  const auto strayQuoteThen = [](size_t length, std::vector<std::string>& readings) {
    std::string text = "a,\"open\n";
    for (size_t line = 2; text.size() <= length; ++line) {
      text += "b,c\n";
      readings.push_back(std::to_string(line) + " <b><c>");
    }
    return text;
  };
  std::vector<std::string> afterStrayQuote = {leftOpen};
  const std::string strayQuote = strayQuoteThen(longest / 2, afterStrayQuote);
  std::vector<std::string> linesLost;
  const std::string strayQuoteFarBack = strayQuoteThen(longest + 8, linesLost);
  // The field's line ends are lines of their own: the next record is on line 104.
  const std::string quotedLines = "\"" + longestRecord + std::string(100, '\n') + "\",1,1\n";
  const struct {
    std::string text;
    std::vector<std::string> readings;
  } cases[] = {
      {"a\n" + longestRecord + "\r\nb", {"1 <a>", "2 <1048576 characters>", "3 <b>"}},
      {"a\n" + longestRecord + "x\nb", {"1 <a>", "2 ! a record longer than 1 MiB", "3 <b>"}},
      // Read on to its end by the quotes, a line end inside them counted.
      {"\"q\nq\"," + commas + "\"a\"\"\n,\"\r\nb", {tooLong, "4 <b>"}},
      {longestRecord + "x\"y\"\"\nb", {tooLong, "2 <b>"}},
      // A quoted field as long is read to its closing quote: its doubled
      // quotes, commas and line ends are text.
      {"\"" + longestRecord + "\"\",\r\n\",z\nb", {tooLong, "3 <b>"}},
      {"a\n1,2\n" + quotedLines + "3,4\n5,6\n", {"1 <a>", "2 <1><2>", "3 ! a record longer than 1 MiB", "104 <3><4>",
                                               "105 <5><6>"}},
      // A quote left open at the end goes back to its line end, in a record
      // too long too, and names that.
      {longestRecord + ",\"open\nb", {leftOpen, "2 <b>"}},
      {strayQuote, afterStrayQuote},
      // Too far back to be read again: what the quote holds is lost, and said to be.
      {strayQuoteFarBack, {"1 ! a quote left open at the end of text, more than 1 MiB back: the lines after it are not read"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(readAll(c.text), c.readings) << testing::PrintToString(c.text.substr(0, 40));
  }
}

TEST(CsvReader, ARecordOfMoreThanTheMostFieldsIsRefusedAndTheNextOnesStillRead) {
  constexpr size_t most = 3;
  const std::string tooMany = " ! a record of more than 3 fields";
  const TextCase cases[] = {
      {"a,b,c\nd,e,f,g\nh", {"1 <a><b><c>", "2" + tooMany, "3 <h>"}},
      {",,\n,,,\n,\"x\ny\",,,\nz", {"1 <><><>", "2" + tooMany, "3" + tooMany, "5 <z>"}},
      // The first thing wrong is the one named.
      {"a\"b,c,d,e\nf", {"1 ! a quote inside an unquoted field", "2 <f>"}},
  };
  for (const TextCase& c : cases) {
    CsvReader whole(c.text, most);
    EXPECT_EQ(readAllOf(whole, c.text), c.readings) << testing::PrintToString(std::string(c.text));
    ByteAtATime source(c.text);
    CsvReader pieces(source, most);
    EXPECT_EQ(readAllOf(pieces, c.text), c.readings) << testing::PrintToString(std::string(c.text));
  }
}

// A record of `length` characters of `filler` after `start`, made up as it
// is read, in pieces of 64 KiB; it keeps the most text a reader held.
class LongRecord : public TextSource {
 public:
  LongRecord(std::string start, size_t length, char filler) : start_(std::move(start)), left_(length), filler_(filler) {}
  bool readMore(std::string& text) override {
    mostHeld = std::max(mostHeld, text.size());
    if (!start_.empty()) {
      text += start_;
      start_.clear();
      return true;
    }
    if (left_ == 0) return false;
    const size_t piece = std::min<size_t>(left_, 64 * 1024);
    text.append(piece, filler_);
    left_ -= piece;
    return true;
  }
  size_t mostHeld = 0;

 private:
  std::string start_;
  size_t left_;
  char filler_;
};

TEST(CsvReader, HoldsNoMoreThanAboutTheLongestRecordOfAnyRecordFromASource) {
  const std::string lostToAnOpenQuote =
      "1 ! a quote left open at the end of text, more than 1 MiB back: the lines after it are not read";
  struct Case {
    std::string start;
    char filler;
    std::vector<std::string> readings;
  } const cases[] = {
      {"a\n", 'x', {"1 <a>", "2 ! a record longer than 1 MiB"}},
      {"a,\"", 'x', {lostToAnOpenQuote}},
      {"\"", '\n', {lostToAnOpenQuote}},
      {"a,", ',', {"1 ! a record longer than 1 MiB"}},
  };
  for (const Case& c : cases) {
    LongRecord source(c.start, 16 * CsvReader::LongestRecord, c.filler);
    CsvReader reader(source);
    std::vector<std::string> readings;
    for (CsvReading reading = reader.next(); reading.status != CsvReading::Status::End; reading = reader.next()) {
      readings.push_back(describe(reading));
    }
    EXPECT_EQ(readings, c.readings) << c.start;
    EXPECT_LT(source.mostHeld, CsvReader::LongestRecord + 256 * 1024) << c.start;
  }
}

TEST(CsvWriter, QuotesOnlyTheFieldsThatNeedIt) {
  struct Case {
    std::string_view field;
    std::string_view written;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"", ""},
      {"in side", "in side"},
      {"tab\t", "tab\t"},
      {"1234.57", "1234.57"},
      {"café", "café"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"\"", "\"\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\r", "\"cr\r\""},
      {" lead", "\" lead\""},
      {"trail ", "\"trail \""},
      {" ", "\" \""},
      {"\xEF\xBB\xBFx", "\"\xEF\xBB\xBFx\""},
      {"x\xEF\xBB\xBF", "x\xEF\xBB\xBF"},
  };
  for (const Case& c : cases) {
    std::string out = "<";
    appendCsvField(out, c.field);
    EXPECT_EQ(out, "<" + std::string(c.written)) << c.field;
  }

  struct RecordCase {
    std::vector<std::string> fields;
    std::string_view written;
  };
  const RecordCase records[] = {
      {{"a", "b c", "d,e"}, "a,b c,\"d,e\""},
      {{""}, "\"\""},
      {{"", ""}, ","},
      {{"x"}, "x"},
  };
  for (const RecordCase& r : records) {
    std::string out;
    appendCsvRecord(out, r.fields);
    EXPECT_EQ(out, r.written);
  }
}

// Lines before the end of `text`, a CRLF counted once.
size_t linesBefore(std::string_view text) {
  size_t lines = 1;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++lines;
  }
  return lines;
}

TEST(CsvWriter, WhatItWritesReadsBackAsTheSameFields) {
  std::mt19937_64 random(4180);
  const std::string_view pieces[] = {"a", "Z", "9", " ", ",", "\"", "\r", "\n", "\r\n", "\t",
                                     ".", "é", "\xEF\xBB\xBF", "\xFF", "'"};
  const std::string_view lineEnds[] = {"\r\n", "\n", "\r"};
  for (int round = 0; round < 200; ++round) {
    std::string text = random() % 4 == 0 ? "\xEF\xBB\xBF" : "";
    std::vector<std::vector<std::string>> records(1 + random() % 8);
    std::vector<size_t> lines;
    for (std::vector<std::string>& record : records) {
      record.resize(1 + random() % 5);
      for (std::string& field : record) {
        const size_t length = random() % 3 == 0 ? 0 : random() % 7;
        for (size_t k = 0; k < length; ++k) field += pieces[random() % std::size(pieces)];
      }
      lines.push_back(linesBefore(text));
      appendCsvRecord(text, record);
      if (&record != &records.back() || random() % 2 == 0) text += lineEnds[random() % std::size(lineEnds)];
    }

    CsvReader reader(text);
    for (size_t i = 0; i < records.size(); ++i) {
      const CsvReading reading = reader.next();
      ASSERT_EQ(reading.status, CsvReading::Status::Record) << reading.problem << " in "
                                                              << testing::PrintToString(text);
      EXPECT_EQ(reading.fields, records[i]) << testing::PrintToString(text);
      EXPECT_EQ(reading.line, lines[i]) << testing::PrintToString(text);
    }
    EXPECT_EQ(reader.next().status, CsvReading::Status::End) << testing::PrintToString(text);
  }
}

}  // namespace
}  // namespace quorvel
