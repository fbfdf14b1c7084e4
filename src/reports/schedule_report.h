#pragma once
// What the detailed schedule writes: the heading (the loan's terms, the
// payment, the total interest, the month columns), a row per month and the
// totals to date at each year end, to the screen or the printer.

#include "console/console.h"
#include "figures/schedule.h"

namespace quorvel {

// The heading down to the loan terms; the printer has an empty line more.
void writeLoanTerms(Console& console, Destination destination, const ScheduleEntries& entries);

// The rest of the heading: payment, interest summary, month columns.
void writePaymentSummary(Console& console, Destination destination, const ScheduleEntries& entries,
                         const ScheduleTerms& terms);

void writeMonth(Console& console, Destination destination, const ScheduleMonth& month);

// The rule and the totals to date; on the screen the totals line is left
// open, so that the twelfth row's block ends on row 24 without a scroll; on
// the printer an empty line follows.
void writeYearTotals(Console& console, Destination destination, const ScheduleMonth& month);

}  // namespace quorvel
