#pragma once
// One case of `quorvel save`: a savings plan read from the options' texts,
// what it asks (the balance a deposit comes to, the deposit a target needs,
// or the periods until a deposit reaches it), then its periods, years or
// summary as a table, or as text for people.
//
//   --rate 4 --years 15 --target 100000  -> deposit 406.36, 180 periods
//   --rate 4 --deposit 500 --target 100000 -> 154 periods
//   --rate 4 --years 15 --deposit 500 --target 100000 -> refused: one of them with --years

#include <optional>
#include <span>
#include <string>

#include "cli/options.h"
#include "cli/table_output.h"
#include "figures/savings_plan.h"

namespace quorvel {

// What a case writes: a row a period, a row a year, or the summary alone.
enum class SaveLayout { Periods, Years, Summary };

SaveLayout saveLayout(const CommandRequest& request);

// The figure the plan is run for: the balance its deposit comes to, the
// deposit that reaches the target in its years, or the periods its deposit
// takes to reach the target.
enum class SaveQuestion { Balance, Deposit, Periods };

struct SaveCase {
  // Its deposit and periods as given; the one asked for is worked out when
  // the case is written, so a plan that has no answer fails as its case.
  SavingsPlan plan;
  SaveQuestion question = SaveQuestion::Balance;
  std::optional<Cents> target;
  std::optional<int> years;
  std::string rateText;                     // the rate's digits, plainly: "04.50" -> "4.5"
  std::optional<std::string> inflationText;  // the same, when given
  SaveLayout layout = SaveLayout::Periods;
};

// Each entry given stored into its field of SaveEntries, then checked
// against the others. Throws UsageError naming the options.
SaveCase saveCase(std::span<const EntryOption> options, std::span<const std::optional<std::string>> texts,
                  bool atBeginning, SaveLayout layout);

// The plan with its deposit and periods both known. Throws Failure saying
// why, for a target no deposit reaches, or one the deposit does not reach
// within MaxSavingsYears.
SavingsPlan answeredPlan(const SaveCase& saveCase);

TableShape saveTableShape(SaveLayout layout);

void writeSaveTable(const SaveCase& saveCase, const std::optional<Cell>& caseLabel, TableOutput& table);

// The entries, the summary, then the rows, one line each ending in LF.
void writeSaveText(const SaveCase& saveCase, OutputBuffer& out);

}  // namespace quorvel
