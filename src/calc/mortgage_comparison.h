#pragma once
// Menu entry 3: ten rows of Canadian monthly payments, the amount, the rate
// or the term stepped from row to row. Screen only; nothing is printed.
//   100000, 10%, 25 years, vary 2 by 0.5 -> rates 10.00% to 14.50%,
//       payments 894.49 to 1,209.92

#include <string_view>

#include "calc/canadian_payment.h"
#include "forms/session.h"

namespace quorvel {

// The vary choice: which entry is stepped from row to row.
inline constexpr Integer VaryAmount = 1;
inline constexpr Integer VaryRate = 2;
inline constexpr Integer VaryTerm = 3;

// The values a table row is computed from, stepped after every row.
struct ComparisonRowValues {
  double loanAmount = 0;
  float interestPercent = 0;  // the rate shown
  double rateFraction = 0;    // the rate used, stepped on its own
  float termYears = 0;
};

// The first row's values: rateFraction = interestPercent / 100, a double.
ComparisonRowValues firstComparisonRow(double loanAmount, float interestPercent, float termYears);

// The chosen value increased once by the step. The rate used and the rate
// shown are stepped separately and never recomputed from each other; any
// choice other than 1 to 3 changes nothing.
ComparisonRowValues nextComparisonRow(ComparisonRowValues row, Integer varyChoice, float stepSize);

// The figures of one row. The rate shown and the rate used drift apart by
// the residues of their separate steps, so a row that shows a rate without a
// payment (0 or -200% and below) gets none, whatever the rate used holds.
ComparisonFigures comparisonRowFigures(const ComparisonRowValues& row);

// What a row without a payment shows in place of its figures.
std::string_view paymentGapNotice(PaymentGap gap);

void MortgageComparison(Session& session);

}  // namespace quorvel
