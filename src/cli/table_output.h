#pragma once
// The figures of one or many cases as CSV (RFC 4180, a header row) or as
// one JSON document, written as they come, one row at a time.
//
//   CSV:  month,payment,interest,...      JSON: {"entries": {...},
//         1,894.49,816.48,...                    "rows": [{"month": 1, ...}, ...],
//                                                "totals": {...}}
// With many cases CSV gains a first column "case" and JSON is an array of
// such documents, each with its "case".

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_streams.h"
#include "core/number.h"
#include "core/picture.h"
#include "documents/chart.h"

namespace quorvel {

// A figure of a row: a number as the picture rounds it, a text, a list of
// texts, a list of records, or nothing.
struct Cell {
  enum class Kind { Empty, Number, Text, List, Records } kind = Kind::Empty;
  std::string text;
  // Records: each `fields.size()` of the items, the figures of those fields.
  // Only JSON has a place for them (an array of objects); elsewhere they
  // are left out.
  std::span<const std::string_view> fields = {};
  std::vector<Cell> items = {};

  // The value with the decimal places of `field`, exactly as the screen
  // rounds it: 1.005 (double), 2 places -> "1.01".
  static Cell number(PictureValue value, const PictureField& field);
  // An entry as stored, in the fewest digits that read back to it:
  // 7.3f -> "7.3".
  static Cell stored(PictureValue value);
  static Cell words(std::string_view text) { return {Kind::Text, std::string(text)}; }
  // Items without spaces, held joined by one space, as CSV writes them; JSON
  // writes an array, [] when there are none: {"5000.00@12", "250.00@24"}.
  static Cell list(std::span<const std::string> items);
  static Cell records(std::span<const std::string_view> fields, std::vector<Cell> items) {
    return {Kind::Records, {}, fields, std::move(items)};
  }
  // Whole cents as dollars: 123456 -> "1234.56", 5 -> "0.05".
  static Cell cents(std::int64_t cents);
  // A whole number of 10^-places: 1234567, 6 -> "1.234567"; -5, 2 -> "-0.05".
  static Cell fixed(std::int64_t scaled, int places);
  static Cell whole(std::int64_t number) { return {Kind::Number, std::to_string(number)}; }
  // A rate (a fraction) in percent to 6 decimals, halves away from zero:
  // 0.0609 -> "6.090000", -0.00001234567 -> "-0.001235", -1e-12 -> "0.000000".
  // A rate of 9,000,000,000%
  // or more throws Failure, as no rate is shown in other digits.
  static Cell percent(const Extended& fraction);
};

// A column of the text that sets cases side by side: its heading, and the
// width it gives each line's value (a wider one pushes the rest along).
struct TextColumn {
  std::string_view heading;
  std::size_t width = 0;
  enum class Align { Left, Right } align = Align::Right;
};

// What a case's table holds: its rows' columns (the CSV header), the name
// JSON gives the totals, and whether there are rows at all (a summary alone
// is the one CSV row of its case). A table whose case is one line can say how
// people read many of them side by side: `sideBySide`, the columns of that
// line. `chart` is what a report draws of the rows.
struct TableShape {
  std::span<const std::string_view> columns;
  std::string_view totalsName = "totals";
  bool rows = true;
  std::span<const TextColumn> sideBySide = {};
  ChartPlan chart = {};
};

struct NamedCell {
  std::string_view name;
  Cell cell;
};

// What a buffer of output does when it is written: passed on once large
// (one case), or kept whole until the case is known to be good (many
// cases, where a bad case's output is left out).
class OutputBuffer {
 public:
  OutputBuffer(CommandStreams& streams, bool holdEachCase) : streams_(streams), holdEachCase_(holdEachCase) {}

  std::string& text() { return text_; }
  // Passes the text on when it is large, unless cases are held.
  void rowDone();
  // The case's output is good: pass it on.
  void commit();
  // The case failed: what it wrote since the last commit is dropped.
  void discard() { text_.clear(); }

 private:
  CommandStreams& streams_;
  bool holdEachCase_;
  std::string text_;
};

class TableOutput {
 public:
  virtual ~TableOutput() = default;
  // Before the first case: the CSV header, the JSON array's opening.
  virtual void start() = 0;
  // What stands between two cases written one after the other.
  virtual std::string_view caseSeparator() const = 0;
  // Whether endCase writes its named totals (CSV writes only the total row).
  virtual bool writesTotals() const = 0;
  // Whether endCase's total row is read by people: the shape's sideBySide
  // cells in place of the CSV's.
  virtual bool forPeople() const { return false; }
  // A table that shows what the rows come to before them (a report's
  // summary and chart) reads each case through this first.
  virtual TableOutput* firstPass() { return nullptr; }
  // Whether a case of one line wants the balance at each year's end, given
  // before its endCase through yearBalance.
  virtual bool drawsBalances() const { return false; }
  virtual void yearBalance(const Cell& /*year*/, const Cell& /*balance*/) {}
  // A case begins; with many cases, its label: its number, or the
  // text of its input's "case" column.
  virtual void beginCase(const std::optional<Cell>& caseLabel, std::span<const NamedCell> entries) = 0;
  // One row, its cells in the order of the columns.
  virtual void row(std::span<const Cell> cells) = 0;
  // The case ends with its totals; `totalRow` is the last row CSV gets for
  // them, if any.
  virtual void endCase(std::span<const NamedCell> totals, std::span<const Cell> totalRow) = 0;
  // The case ends early, after what it wrote: an arithmetic fault, or (with
  // many cases, before it began) an entry it cannot run with; `message` says
  // which, `caseLabel` names the case with many. Gives whether the output
  // records the fault, and so the case stands as written: JSON ends the
  // case's object with an "error" member, so the document stays whole. CSV
  // and text have nowhere to say it, so the message goes to stderr alone,
  // and a case of many is left out whole, where a part of it would pass for
  // the whole of it.
  virtual bool failCase(const std::optional<Cell>& /*caseLabel*/, std::string_view /*message*/) { return false; }
  // After the last case; `anyCase` when one was written.
  virtual void finish(bool anyCase) = 0;
};

}  // namespace quorvel
