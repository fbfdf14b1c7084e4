#pragma once
// One case of a subcommand: its entries as the form stores them, checked as
// the form checks them, then its figures written as a table (CSV, JSON) or
// as the text of its printout.

#include <optional>
#include <span>
#include <string_view>
#include <variant>

#include "cli/mortgage_case.h"
#include "cli/options.h"
#include "cli/rate_case.h"
#include "cli/save_case.h"
#include "cli/table_output.h"
#include "cli/tvm_case.h"
#include "figures/comparison.h"
#include "figures/growth.h"
#include "figures/projection.h"
#include "figures/schedule.h"

namespace quorvel {

using CaseEntries = std::variant<ProjectionInputs, GrowthEntries, ComparisonEntries, ScheduleEntries, MortgageCase,
                               TvmCase, RateEntries, SaveCase>;

// The entries from their texts, in the order of command.entries, each
// stored into the field its option is bound to; the request's flags choose
// what a mortgage writes. A figure is read as its form reads it; where the
// form would answer with an error notice (a zero amount, rate or term; a
// schedule it cannot run), for a case given none of its entries or
// without one it needs, and for a text holding a control character, throws
// UsageError with that meaning.
CaseEntries caseEntries(const SubcommandDefinition& command, const CommandRequest& request,
                        std::span<const std::optional<std::string>> texts);

// Refuses a text named `name` ("--amount", or a column of --input) that
// holds a control character: UsageError "NAME: "TEXT" holds a control character".
void requireNoControlCharacter(std::string_view name, std::string_view text);

// The table's columns (the header of its CSV) and its JSON shape.
TableShape tableShape(const SubcommandDefinition& command, const CommandRequest& request);

// The case's figures, row by row. An arithmetic fault throws Failure with
// the fault's name, after the rows before it.
void writeCaseTable(const CaseEntries& entries, const std::optional<Cell>& caseLabel, TableOutput& table);

// The lines a printout of the case holds, as text for a terminal (LF after
// each, no empty line after a row that fills 80 columns, where paper has
// one); the comparison table and the growth answer, which the screens never
// print, in the same kind of text; the lender's mortgage in text of its own.
// With many cases the rate's text, which has no heading of its own, begins
// with `caseLabel`.
void writeCaseText(const CaseEntries& entries, const std::optional<Cell>& caseLabel, OutputBuffer& out);

}  // namespace quorvel
