#pragma once
// JSON text for the command line's --format json.

#include <string>
#include <string_view>

#include "cli/table_output.h"

namespace quorvel {

// Appends `utf8` as a JSON string literal, quotes included: `"` and `\`
// escaped, \n \r \t \b \f by their letters, the other control characters
// (below 0x20, 0x7F, and C1 from 0x80 to 0x9F) as \u00XX; other characters
// pass through as UTF-8.
// A byte that begins no well-formed UTF-8 sequence becomes U+FFFD, as
// everywhere else in the program, so the document stays valid UTF-8.
//   say "hi"\n -> "say \"hi\"\n"   a\x01b -> "a\u0001b"   U+009B -> "\u009B"   café -> "café"
void appendJsonString(std::string& out, std::string_view utf8);

// The cases as one JSON document, or an array of them with many cases.
class JsonTable : public TableOutput {
 public:
  JsonTable(OutputBuffer& out, const TableShape& shape, bool manyCases);
  void start() override;
  std::string_view caseSeparator() const override { return ","; }
  bool writesTotals() const override { return true; }
  void beginCase(const std::optional<Cell>& caseLabel, std::span<const NamedCell> entries) override;
  void row(std::span<const Cell> cells) override;
  void endCase(std::span<const NamedCell> totals, std::span<const Cell> totalRow) override;
  // {"entries": {...}, "rows": [...the rows before...], "error": "Overflow"}
  bool failCase(const std::optional<Cell>& caseLabel, std::string_view message) override;
  void finish(bool anyCase) override;

 private:
  // The rows' array closed, where there is one, and the next member begun.
  void closeRows();
  // The case's object closed after its last member: "}", and with one case
  // the document's line end.
  void closeCase();

  OutputBuffer& out_;
  TableShape shape_;
  bool manyCases_;
  bool firstRow_ = true;
  bool inCase_ = false;  // between beginCase and the case's end
};

}  // namespace quorvel
