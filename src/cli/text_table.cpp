#include "cli/text_table.h"

namespace quorvel {

namespace {

constexpr TextColumn LabelColumn = {"Case", 0, TextColumn::Align::Left};

// The value in the column's width, after the one blank between columns.
void appendAligned(std::string& line, const TextColumn& column, std::string_view value) {
  if (!line.empty()) line += ' ';
  const std::size_t padding = value.size() < column.width ? column.width - value.size() : 0;
  if (column.align == TextColumn::Align::Right) line.append(padding, ' ');
  line += value;
  if (column.align == TextColumn::Align::Left) line.append(padding, ' ');
}

// A line without the blanks an empty last column leaves.
void appendLine(std::string& out, std::string& line) {
  line.erase(line.find_last_not_of(' ') + 1);
  out += line;
  out += '\n';
}

}  // namespace

void TextTable::start() {
  std::string line;
  for (const TextColumn& column : columns_) appendAligned(line, column, column.heading);
  appendAligned(line, LabelColumn, LabelColumn.heading);
  appendLine(out_.text(), line);
  out_.commit();
}

void TextTable::beginCase(const std::optional<Cell>& caseLabel, std::span<const NamedCell>) {
  label_ = caseLabel.value_or(Cell{});
}

void TextTable::endCase(std::span<const NamedCell>, std::span<const Cell> totalRow) {
  std::string line;
  for (std::size_t i = 0; i < columns_.size(); ++i) appendAligned(line, columns_[i], totalRow[i].text);
  appendAligned(line, LabelColumn, label_.text);
  appendLine(out_.text(), line);
  out_.rowDone();
}

}  // namespace quorvel
