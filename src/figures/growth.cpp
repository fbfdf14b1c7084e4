/*
 * Finds the annual compound rate by dividing the logarithm of the value ratio by the years and
 * raising e to the result.
 */
#include "figures/growth.h"

namespace quorvel {

AnnualGrowth findAnnualGrowth(const GrowthEntries& entries) {
  AnnualGrowth growth;
  const Extended reciprocalYears = divide(1, entries.yearsHeld);
  const Extended ratio = divide(entries.laterValue, entries.cost);
  const Extended logRatio = naturalLog(ratio);
  growth.logGrowth = roundToDouble(reciprocalYears * logRatio);
  // From the stored double, not from the extended product.
  const Extended growthFactor = exponential(growth.logGrowth);
  growth.growthFraction = roundToSingle(growthFactor - 1);
  // Works from the stored single, so its rounding carries into the percent.
  growth.growthPercent = roundToSingle(Extended(growth.growthFraction) * 100);
  return growth;
}

}  // namespace quorvel
