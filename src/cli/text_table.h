#pragma once
// Cases side by side as text for people: a heading line, then one line a
// case, each value in its column's width (numbers to the right, words to the
// left), the case's label last so a long one never pushes the figures out of
// line (a byte in it that is no UTF-8 shown as "?"); LF line ends.
//
//       Amount   Rate Years Paid/yr ... Case
//    400000.00  4.89%    30 12      ... 1

#include <string>
#include <vector>

#include "cli/table_output.h"

namespace quorvel {

// A case's label as text shows it: each control character, and each byte
// that is no UTF-8, as "?".
std::string shownLabel(std::string_view label);

class TextTable : public TableOutput {
 public:
  TextTable(OutputBuffer& out, const TableShape& shape);
  void start() override;
  std::string_view caseSeparator() const override { return ""; }
  bool writesTotals() const override { return false; }
  bool forPeople() const override { return true; }
  void beginCase(const std::optional<Cell>& caseLabel, std::span<const NamedCell> entries) override;
  // A case of one line has no rows of its own.
  void row(std::span<const Cell>) override {}
  // `totalRow`: the line's cells, in the order of the columns.
  void endCase(std::span<const NamedCell> totals, std::span<const Cell> totalRow) override;
  void finish(bool) override {}

 private:
  OutputBuffer& out_;
  std::vector<TextColumn> columns_;  // the shape's, then the label's
  std::string label_;                // the case's, as shown
};

}  // namespace quorvel
