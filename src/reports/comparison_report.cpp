/*
 * Writes the column header and the loan rows of the mortgage comparison to whichever destination
 * the caller passes. A row is laid out by one picture, with the figures filled in or, for a loan
 * without a payment, a notice in their place.
 */
#include "reports/comparison_report.h"

#include <array>
#include <string_view>

#include "console/print_picture.h"

namespace quorvel {

namespace {

constexpr std::array<std::string_view, 3> TableHeader{{
    "Number   Interest       Mortgage       Monthly          Total            Total",
    "Years      Rate          Amount         P + I          Interest         Payments",
    "------   -------        ---------    ----------       ---------       ----------",
}};

}  // namespace

void writeComparisonHeader(Console& console, Destination destination) {
  console.printLine(destination, "");
  console.printLines(destination, TableHeader);
}

void writeComparisonRow(Console& console, Destination destination, const ComparisonRow& row) {
  const ComparisonRowValues& values = row.values;
  const ComparisonFigures& figures = row.figures;
  if (figures.gap == PaymentGap::None) {
    printWithPicture(console, destination, PIC_COMPARISON_ROW,
                     {values.termYears, values.interestPercent, values.loanAmount, figures.monthlyPayment,
                      figures.totalInterest, figures.totalPayments},
                     LineEnding::NewLine);
    return;
  }
  // Three values where the full row has six, and the line is left open, so that the notice goes on
  // the same row and its printLine ends it.
  printWithPicture(console, destination, PIC_COMPARISON_ROW,
                   {values.termYears, values.interestPercent, values.loanAmount}, LineEnding::Stay);
  console.printLine(destination, paymentGapNotice(figures.gap));
}

}  // namespace quorvel
