/*
 * Produces the mortgage comparison row by row: the entries become the first row's values, each
 * row's figures are computed from its values, and the values are then stepped for the next. Each
 * step builds on the already rounded result of the one before, so computing a row directly from
 * its number could change the last digits.
 */
#include "figures/comparison.h"

namespace quorvel {

ComparisonRowValues firstComparisonRow(const ComparisonEntries& entries) {
  ComparisonRowValues row;
  row.loanAmount = entries.loanAmount;
  row.interestPercent = entries.interestPercent;
  row.rateFraction = roundToDouble(Extended(entries.interestPercent) / 100);
  row.termYears = entries.termYears;
  return row;
}

// At 10% with a step of 0.5, the second row shows 10.5 and computes with about 0.105. Each sum is
// formed in extended precision and rounded once to its field's format.
ComparisonRowValues nextComparisonRow(ComparisonRowValues row, Integer varyChoice, float stepSize) {
  switch (varyChoice) {
    case VaryAmount:
      row.loanAmount = roundToDouble(Extended(stepSize) + row.loanAmount);
      break;
    case VaryRate:
      row.rateFraction = roundToDouble(Extended(stepSize) / 100 + row.rateFraction);
      row.interestPercent = roundToSingle(Extended(row.interestPercent) + stepSize);
      break;
    case VaryTerm:
      row.termYears = roundToSingle(Extended(row.termYears) + stepSize);
      break;
    default:
      break;
  }
  return row;
}

// The shown rate is tested before comparisonFigures looks at the term, so a row with both at zero
// reports ZeroRate. At -200% the half-year factor 1 + r/2 would be 0.
ComparisonFigures comparisonRowFigures(const ComparisonRowValues& row) {
  ComparisonFigures shownWithoutPayment;
  if (row.interestPercent <= -200) {
    shownWithoutPayment.gap = PaymentGap::RateAtOrBelowMinusTwoHundred;
    return shownWithoutPayment;
  }
  if (row.interestPercent == 0) {
    shownWithoutPayment.gap = PaymentGap::ZeroRate;
    return shownWithoutPayment;
  }
  return comparisonFigures(row.loanAmount, row.rateFraction, row.termYears);
}

void forEachComparisonRow(const ComparisonEntries& entries, const std::function<void(const ComparisonRow&)>& onRow) {
  ComparisonRowValues values = firstComparisonRow(entries);
  for (int number = 1; number <= RowsPerTable; ++number) {
    // The row is a temporary, so onRow must copy whatever it wants to keep.
    onRow({number, values, comparisonRowFigures(values)});
    values = nextComparisonRow(values, entries.varyChoice, entries.stepSize);
  }
}

// A row with a payment gets an empty text.
std::string_view paymentGapNotice(PaymentGap gap) {
  switch (gap) {
    case PaymentGap::ZeroTerm:
      return "    No payment over a term of zero years";
    case PaymentGap::ZeroRate:
      return "    No payment at a rate of zero";
    case PaymentGap::RateAtOrBelowMinusTwoHundred:
      return "    No payment at a rate of -200% or below";
    case PaymentGap::None:
      break;
  }
  return "";
}

}  // namespace quorvel
