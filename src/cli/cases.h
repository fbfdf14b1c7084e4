#pragma once
// One case of a subcommand: its entries as the form stores them, checked as
// the form checks them, then its figures written as a table (CSV, JSON) or
// as the text of its printout.

#include <optional>
#include <span>
#include <string_view>
#include <variant>

#include "cli/options.h"
#include "cli/table_output.h"
#include "figures/comparison.h"
#include "figures/growth.h"
#include "figures/projection.h"
#include "figures/schedule.h"

namespace quorvel {

using CaseEntries = std::variant<ProjectionInputs, GrowthEntries, ComparisonEntries, ScheduleEntries>;

// The entries in the order of command.entries. Where the form would answer
// with an error notice (a zero amount, rate or term; a schedule it cannot
// run), throws UsageError with that meaning.
CaseEntries caseEntries(const SubcommandDefinition& command, std::span<const EntryValue> values);

// The table's columns, the header of its CSV.
std::span<const std::string_view> tableColumns(Subcommand subcommand);

// The case's figures, row by row. An arithmetic fault throws ProgramEnd
// with the fault's name, after the rows before it.
void writeCaseTable(const CaseEntries& entries, std::optional<int> caseNumber, TableOutput& table);

// The lines a printout of the case holds (CR LF after each), as a printout
// to a file receives them; the comparison table and the growth answer,
// which the screens never print, in the same kind of text.
void writeCaseText(const CaseEntries& entries, OutputBuffer& out);

}  // namespace quorvel
