/*
 * Pins how a comparison row is stepped and when it has no payment. Each row carries the rate
 * twice, as a double fraction for the arithmetic and as a float percentage for display, and the
 * two may drift apart.
 */
#include "figures/comparison.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(ComparisonRows, RowStepsKeepTheRateUsedApartFromTheRateShown) {
  ComparisonRowValues row = firstComparisonRow({100000, 10.0f, 25.0f, VaryRate, 0.5f});
  EXPECT_EQ(row.rateFraction, 0.1);
  // Nine steps of 0.5 take the float from 10 to exactly 14.5, as halves are exact in binary, while
  // the fraction needs a tolerance.
  for (int step = 0; step < 9; ++step) row = nextComparisonRow(row, VaryRate, 0.5f);
  EXPECT_EQ(row.interestPercent, 14.5f);
  // Nine additions of 0.005 to the double 0.1, each stored: not 0.145.
  EXPECT_NE(row.rateFraction, 0.145);
  EXPECT_NEAR(row.rateFraction, 0.145, 1e-15);
  EXPECT_EQ(row.loanAmount, 100000);
  EXPECT_EQ(row.termYears, 25.0f);
}

TEST(ComparisonRows, ARateShownAsZeroOrAtMinusTwoHundredHasNoPayment) {
  struct {
    float interestPercent;
    PaymentGap gap;
  } const cases[] = {
      {0.0f, PaymentGap::ZeroRate},
      {-200.0f, PaymentGap::RateAtOrBelowMinusTwoHundred},
      {-250.0f, PaymentGap::RateAtOrBelowMinusTwoHundred},
      {10.0f, PaymentGap::None},
  };
  for (const auto& c : cases) {
    ComparisonRowValues row = firstComparisonRow({100000, c.interestPercent, 25.0f, VaryRate, 0});
    // The rate used keeps a residue the rate shown does not: the shown one decides.
    row.rateFraction = 0.05;
    const ComparisonFigures figures = comparisonRowFigures(row);
    EXPECT_EQ(figures.gap, c.gap) << c.interestPercent;
    // The payment is zero exactly when a gap is named; -200 itself already counts as one.
    EXPECT_EQ(figures.monthlyPayment == 0, c.gap != PaymentGap::None) << c.interestPercent;
  }
  EXPECT_EQ(paymentGapNotice(PaymentGap::ZeroRate), "    No payment at a rate of zero");
  EXPECT_EQ(paymentGapNotice(PaymentGap::None), "");
}

}  // namespace
}  // namespace quorvel
