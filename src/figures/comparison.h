#pragma once
// The ten rows of the mortgage comparison: Canadian monthly payments with
// the amount, the rate or the term stepped from row to row.
//   100000, 10%, 25 years, vary 2 by 0.5 -> rates 10.00% to 14.50%,
//       payments 894.49 to 1,209.92
//
// forEachComparisonRow runs the steps below in their one order.

#include <functional>
#include <string_view>

#include "figures/canadian_payment.h"

namespace quorvel {

// The vary choice: which entry is stepped from row to row.
inline constexpr Integer VaryAmount = 1;
inline constexpr Integer VaryRate = 2;
inline constexpr Integer VaryTerm = 3;

inline constexpr int RowsPerTable = 10;

// The five figures as the form stores them.
struct ComparisonEntries {
  double loanAmount = 0;
  float interestPercent = 0;
  float termYears = 0;
  Integer varyChoice = 0;
  float stepSize = 0;
};

// The values a table row is computed from, stepped after every row.
struct ComparisonRowValues {
  double loanAmount = 0;
  float interestPercent = 0;  // the rate shown
  double rateFraction = 0;    // the rate used, stepped on its own
  float termYears = 0;
};

// The first row's values: rateFraction = interestPercent / 100, a double.
ComparisonRowValues firstComparisonRow(const ComparisonEntries& entries);

// The chosen value increased once by the step. The rate used and the rate
// shown are stepped separately and never recomputed from each other; any
// choice other than 1 to 3 changes nothing.
ComparisonRowValues nextComparisonRow(ComparisonRowValues row, Integer varyChoice, float stepSize);

// The figures of one row. The rate shown and the rate used drift apart by
// the residues of their separate steps, so a row that shows a rate without a
// payment (0 or -200% and below) gets none, whatever the rate used holds.
ComparisonFigures comparisonRowFigures(const ComparisonRowValues& row);

// One row of the table as it is shown.
struct ComparisonRow {
  int number = 0;  // 1 to RowsPerTable
  ComparisonRowValues values;
  ComparisonFigures figures;
};

// The RowsPerTable rows in their order: from firstComparisonRow on, each
// row's figures are worked out and the row handed to onRow, then its values
// are stepped for the next row, after the last row too. So a fault in a
// row's figures comes before it is shown, one in the step after it.
void forEachComparisonRow(const ComparisonEntries& entries, const std::function<void(const ComparisonRow&)>& onRow);

// What a row without a payment shows in place of its figures.
std::string_view paymentGapNotice(PaymentGap gap);

}  // namespace quorvel
