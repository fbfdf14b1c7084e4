#pragma once
// The cases as one HTML report to look at, print or send: a section a case
// with its entries, its summary, a chart of its years and the table of its
// rows in the CSV's digits; for offers of one line each, one table of them
// side by side, a small chart of each offer's balance beside it.
//
// Each case is read twice: first for what its rows come to (the summary,
// the years the chart draws, at most 100 of them), then for the page, whose
// rows are written as they come; nothing more is held of a case of any
// length. A table of more than one row a year running longer than five
// years shows the last row of each year unless every row is asked for.

#include <optional>
#include <string>
#include <vector>

#include "cli/table_output.h"
#include "documents/chart.h"
#include "documents/year_reader.h"

namespace quorvel {

class HtmlTable : public TableOutput {
 public:
  // With many cases each has a section of its own (or a line of the table
  // of offers), its label its heading.
  HtmlTable(OutputBuffer& out, const TableShape& shape, std::string_view title, bool allRows, bool manyCases);
  void start() override;
  std::string_view caseSeparator() const override { return ""; }
  bool writesTotals() const override { return true; }
  bool forPeople() const override { return sideBySide(); }
  TableOutput* firstPass() override { return sideBySide() ? nullptr : &reading_; }
  bool drawsBalances() const override { return sideBySide(); }
  void yearBalance(const Cell& year, const Cell& balance) override;
  void beginCase(const std::optional<Cell>& caseLabel, std::span<const NamedCell> entries) override;
  void row(std::span<const Cell> cells) override;
  void endCase(std::span<const NamedCell> totals, std::span<const Cell> totalRow) override;
  // The case's section ends with the rows before the fault and the message;
  // a single case's page ends there too, as nothing follows it.
  bool failCase(const std::optional<Cell>& caseLabel, std::string_view message) override;
  void finish(bool anyCase) override;

 private:
  // What the first reading of a case keeps: its totals and its years.
  class Reading : public TableOutput {
   public:
    explicit Reading(const TableShape& shape) : shape_(shape) {}
    void start() override {}
    std::string_view caseSeparator() const override { return ""; }
    bool writesTotals() const override { return true; }
    void beginCase(const std::optional<Cell>&, std::span<const NamedCell> entries) override;
    void row(std::span<const Cell> cells) override;
    void endCase(std::span<const NamedCell> totals, std::span<const Cell>) override;
    void finish(bool) override {}
    // The year under way when a fault ended the rows joins the years.
    void endYears();

    std::vector<NamedCell> totals;
    std::vector<std::string> starts;  // each line's entry at the start, empty for none
    YearSamples years;
    long rows = 0;
    long yearsBegun = 0;  // those the rows reach, the one under way at a fault included

   private:
    const TableShape& shape_;
    std::optional<YearReader> reader_;
  };

  bool sideBySide() const { return manyCases_ && !shape_.rows && !shape_.sideBySide.empty(); }
  // Whether the table shows the last row of each year alone.
  bool yearly() const;
  void writeRow(std::span<const Cell> cells);
  // The rows' table (its year under way first), then the section, as far
  // as they are open.
  void endRows();
  void endSection();

  OutputBuffer& out_;
  TableShape shape_;
  std::string title_;
  bool allRows_;
  bool manyCases_;
  Reading reading_;
  std::optional<YearReader> years_;          // the rows' years, where the table shows one a year
  std::vector<Cell> pending_;                 // the latest row of the year under way, not yet written
  YearSamples balances_;                      // an offer's balance by year
  std::optional<Cell> label_;                 // the case's
  bool inCase_ = false;                       // a section is open
  bool inTable_ = false;                      // its table of rows is open
};

}  // namespace quorvel
