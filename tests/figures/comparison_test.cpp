#include "figures/comparison.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/failure_checks.h"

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

TEST(ComparisonRows, TenRowsEachNumberedAndSteppedFromTheLast) {
  std::vector<ComparisonRow> rows;
  forEachComparisonRow({100000, 10.0f, 25.0f, VaryAmount, 1000},
                       [&](const ComparisonRow& row) { rows.push_back(row); });
  ASSERT_EQ(rows.size(), static_cast<size_t>(RowsPerTable));
  for (int i = 0; i < RowsPerTable; ++i) {
    EXPECT_EQ(rows[i].number, i + 1);
    EXPECT_EQ(rows[i].values.loanAmount, 100000 + 1000 * i);
    EXPECT_EQ(rows[i].figures.gap, PaymentGap::None);
  }
  EXPECT_NEAR(rows[0].figures.monthlyPayment, 894.49, 0.005);
}

// The step to the next row comes after the row it follows: a term stepped
// beyond the single range shows row 1, then is the "Overflow" fault.
TEST(ComparisonRows, AFaultInTheStepComesAfterTheRowItFollows) {
  std::vector<int> shown;
  EXPECT_TRUE(testing::endsInFailure(
      [&] {
        forEachComparisonRow({1000, 10.0f, 2e38f, VaryTerm, 2e38f},
                             [&](const ComparisonRow& row) { shown.push_back(row.number); });
      },
      "Overflow"));
  EXPECT_EQ(shown, std::vector<int>{1});
}

}  // namespace
}  // namespace quorvel
