#include "cli/text_table.h"

#include <algorithm>

#include "core/utf8.h"

namespace quorvel {

namespace {

constexpr TextColumn LabelColumn = {"Case", 0, TextColumn::Align::Left};

}  // namespace

// A label is the input's own text. One with a control character is refused
// as the input is read; a byte that is no UTF-8 shows as "?", so the line
// the terminal gets is UTF-8 through.
std::string shownLabel(std::string_view label) {
  std::string shown;
  while (!label.empty()) {
    const Utf8Character c = firstUtf8Character(label);
    shown += c.codePoint ? label.substr(0, c.length) : "?";
    label.remove_prefix(c.length);
  }
  return shown;
}

namespace {

// The values in their columns' widths, one blank between columns, and no
// blanks after the last; then LF.
void appendLine(std::string& out, std::span<const TextColumn> columns, const auto& valueOf) {
  const size_t begin = out.size();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const std::string_view value = valueOf(i);
    const std::size_t padding = value.size() < columns[i].width ? columns[i].width - value.size() : 0;
    if (i > 0) out += ' ';
    if (columns[i].align == TextColumn::Align::Right) out.append(padding, ' ');
    out += value;
    if (columns[i].align == TextColumn::Align::Left) out.append(padding, ' ');
  }
  out.erase(std::max(begin, out.find_last_not_of(' ') + 1));
  out += '\n';
}

}  // namespace

TextTable::TextTable(OutputBuffer& out, const TableShape& shape) : out_(out) {
  columns_.assign(shape.sideBySide.begin(), shape.sideBySide.end());
  columns_.push_back(LabelColumn);
}

void TextTable::start() {
  appendLine(out_.text(), columns_, [&](std::size_t i) { return columns_[i].heading; });
  out_.commit();
}

void TextTable::beginCase(const std::optional<Cell>& caseLabel, std::span<const NamedCell>) {
  label_ = caseLabel ? shownLabel(caseLabel->text) : std::string();
}

void TextTable::endCase(std::span<const NamedCell>, std::span<const Cell> totalRow) {
  appendLine(out_.text(), columns_, [&](std::size_t i) -> std::string_view {
    return i < totalRow.size() ? std::string_view(totalRow[i].text) : std::string_view(label_);
  });
  out_.rowDone();
}

}  // namespace quorvel
