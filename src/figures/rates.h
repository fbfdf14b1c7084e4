#pragma once
// What an annual rate comes to: a nominal rate R% compounded C times a year,
// as the rate of each of P payments a year and as the effective annual rate.
// Each step is one correctly rounded Extended operation, in the order written.
//
//   periodicRate(6, 2, 12)      -> 0.004938622031...  (Canadian fixed rates)
//   periodicRate(6, 12, 12)     -> 0.005, exactly 6 / 100 / 12
//   effectiveAnnualRate(6, 2)   -> 0.0609
//   nominalRate(0.0609, 2)      -> 0.06

#include "core/number.h"

namespace quorvel {

// i = (1 + (R / 100) / C) ^ (C / P) - 1; when C = P, (R / 100) / P with no
// power, so a monthly rate compounded monthly is exactly its twelfth.
// C and P are positive.
Extended periodicRate(Extended ratePercent, int compoundingsPerYear, int paymentsPerYear);

// (1 + (R / 100) / C) ^ C - 1, as a fraction: 0.0609 is 6.09%.
Extended effectiveAnnualRate(Extended ratePercent, int compoundingsPerYear);

// The nominal annual rate, as a fraction, that compounded C times a year
// gives the effective annual rate E (a fraction): C ((1 + E) ^ (1 / C) - 1).
Extended nominalRate(Extended effectiveFraction, int compoundingsPerYear);

}  // namespace quorvel
