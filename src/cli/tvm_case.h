#pragma once
// One case of `quorvel tvm`: the figures given, which one is solved, and
// the answer, as a table or as text for people.
//
//   --n 360 --rate 6 --pv 100000        -> pmt -599.55 (fv left out is 0)
//   --n 360 --rate 6                    -> "--pv, --pmt and --fv are left out: ..."
//   --rate 6 --pv 100000 --pmt -400     -> refused, status 1: "the payment
//     -400.00 does not cover the interest of 500.00 a period"

#include <optional>
#include <span>
#include <string>

#include "cli/options.h"
#include "cli/table_output.h"
#include "figures/time_value.h"

namespace quorvel {

struct TvmCase {
  TimeValue entries;  // the solved figure's own field is 0
  TimeValueKey solved = TimeValueKey::Payment;
};

// The figures from their texts, and the key to solve from which are left
// out (or from --solve). Throws UsageError naming the options for a figure
// given wrong or a question that names no one figure to solve.
TvmCase tvmCase(std::span<const EntryOption> options, std::span<const std::optional<std::string>> texts,
                bool atBeginning);

TableShape tvmTableShape();

// The entries and the answer, solved here, so an arithmetic fault is the
// case's as any other figure's; a refused case throws Failure saying why, as
// "the payment -400.00 does not cover the interest of 500.00 a period".
void writeTvmTable(const TvmCase& tvmCase, const std::optional<Cell>& caseLabel, TableOutput& table);

// The five figures, the solved one marked, and the rates, a line each.
void writeTvmText(const TvmCase& tvmCase, OutputBuffer& out);

}  // namespace quorvel
