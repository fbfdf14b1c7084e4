#pragma once
// What the comparison's and the schedule's forms share: every figure is read
// at column 52, and both open with the loan amount on row 5 and the rate.

#include <cstdint>

#include "console/console.h"

namespace quorvel {

inline constexpr int16_t MortgageEntryColumn = 52;

struct LoanFigures {
  double loanAmount = 0;
  float interestPercent = 0;
};

// The amount (a double, shown back as money) on row 5, then the rate in
// percent (a single, shown back as a percentage) on `rateRow`.
LoanFigures readLoanFigures(Console& console, int16_t rateRow);

}  // namespace quorvel
