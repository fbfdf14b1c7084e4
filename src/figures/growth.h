#pragma once
// The annual compound rate that turns a cost into a later value over a
// number of years, found through the logarithm:
//   1000 -> 2000 over 5 years   -> 14.8698 %
//   1000 -> 500 over 5 years    -> -12.9449 %
//   1000 -> 2000 over -5 years  -> -12.9449 % (negative years are accepted)

#include "core/number.h"

namespace quorvel {

// The three figures as the form stores them.
struct GrowthEntries {
  double cost = 0;
  double laterValue = 0;
  float yearsHeld = 0;
};

struct AnnualGrowth {
  double logGrowth = 0;      // ln(laterValue / cost) / yearsHeld
  float growthFraction = 0;  // e^logGrowth - 1
  float growthPercent = 0;   // the rate shown; only about seven digits mean anything
};

// A zero cost or zero years is a "Division by zero" fault, cost and value
// of opposite signs the "Illegal function call" of the logarithm.
AnnualGrowth findAnnualGrowth(const GrowthEntries& entries);

}  // namespace quorvel
