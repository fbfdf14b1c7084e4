/*
 * Turns a nominal annual percentage into a rate per payment or per year, and back, through the
 * growth of one compounding period.
 */
#include "figures/rates.h"

namespace quorvel {

namespace {
Extended compoundingFactor(Extended ratePercent, int compoundingsPerYear) {
  const Extended rateFraction = ratePercent / 100;
  return 1 + rateFraction / compoundingsPerYear;
}
}  // namespace

Extended periodicRate(Extended ratePercent, int compoundingsPerYear, int paymentsPerYear) {
  if (compoundingsPerYear == paymentsPerYear) return ratePercent / 100 / paymentsPerYear;
  // Divided as Extended: in int, 2 / 12 would be 0 and the rate would come out 0.
  const Extended exponent = Extended(compoundingsPerYear) / Extended(paymentsPerYear);
  return power(compoundingFactor(ratePercent, compoundingsPerYear), exponent) - 1;
}

Extended effectiveAnnualRate(Extended ratePercent, int compoundingsPerYear) {
  return power(compoundingFactor(ratePercent, compoundingsPerYear), Extended(compoundingsPerYear)) - 1;
}

// Undoes effectiveAnnualRate, but returns a fraction, not a percentage: 1.0609 ^ 0.5 = 1.03, less
// 1, times 2, is 0.06.
Extended nominalRate(Extended effectiveFraction, int compoundingsPerYear) {
  const Extended exponent = 1 / Extended(compoundingsPerYear);
  return (power(1 + effectiveFraction, exponent) - 1) * compoundingsPerYear;
}

}  // namespace quorvel
