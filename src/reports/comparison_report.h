#pragma once
// What the mortgage comparison writes: an empty line and the column
// header, then a row per loan, to the screen or the printer.

#include "console/console.h"
#include "figures/comparison.h"

namespace quorvel {

void writeComparisonHeader(Console& console, Destination destination);

// The term, rate, amount and the three figures; for a loan without a
// payment the term, rate and amount, then the notice in place of the figures.
void writeComparisonRow(Console& console, Destination destination, const ComparisonRow& row);

}  // namespace quorvel
