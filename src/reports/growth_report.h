#pragma once
// What the growth finder writes: an empty line, then the answer in one
// sentence through PIC_GROWTH_RESULT.
//   1000, 2000, 5 years ->
//   "   $1,000.00 at  14.8698% compounded annually for  5.00 years =      $2,000.00"

#include "console/console.h"
#include "figures/growth.h"

namespace quorvel {

void writeGrowthAnswer(Console& console, Destination destination, const GrowthEntries& entries,
                       const AnnualGrowth& growth);

}  // namespace quorvel
