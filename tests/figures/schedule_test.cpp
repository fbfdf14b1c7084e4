/*
 * Pins the monthly loan schedule: its unrounded ledger, its length and the entries it refuses.
 * ScheduleMonths is built from the entries and their terms, then driven by payMonth and
 * splitNextPayment in turn until done.
 */
#include "figures/schedule.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(ScheduleMonths, TheLedgerIsNeverRoundedToTheCent) {
  const ScheduleEntries entries{100000, 10.0f, 25};
  ScheduleMonths months(entries, scheduleTerms(entries.loanAmount, entries.interestPercent, entries.termYears));
  ScheduleMonth last;
  int paid = 0;
  // payMonth yields the row of the current month, and splitNextPayment then prepares the following
  // one, so the two have to alternate in this order.
  while (!months.done()) {
    last = months.payMonth();
    months.splitNextPayment();
    ++paid;
    if (paid == 1) {
      EXPECT_NEAR(last.interest, 816.48, 0.005);
      EXPECT_NEAR(last.balance, 99922.00, 0.005);
      EXPECT_EQ(last.interestToDate, last.interest);
    }
    if (paid == 12) {
      EXPECT_TRUE(last.yearEnd);
      EXPECT_NEAR(last.interestToDate, 9754.62, 0.005);
      EXPECT_NEAR(last.principalToDate, 979.23, 0.005);
    }
  }
  EXPECT_EQ(paid, 300);
  EXPECT_EQ(last.month, 300);
  // ONE_SIXTH_SINGLE is a little more than 1/6: 300 payments overpay.
  EXPECT_LT(last.balance, -0.00796);
  EXPECT_GT(last.balance, -0.00797);
}

TEST(ScheduleMonths, ANegativeTermHasNoMonthsAndTheLongestTermHasThemAll) {
  const ScheduleEntries backwards{100000, 10.0f, -5};
  // A negative term is no problem to report; it is simply done before the first month.
  EXPECT_TRUE(ScheduleMonths(backwards, scheduleTerms(100000, 10.0f, -5)).done());

  const ScheduleEntries longest{100000, 10.0f, MaxScheduleTermYears};
  ScheduleMonths months(longest, scheduleTerms(100000, 10.0f, MaxScheduleTermYears));
  Integer lastMonth = 0;
  while (!months.done()) {
    lastMonth = months.payMonth().month;
    months.splitNextPayment();
  }
  // The longest term is 2730 years, as 2730 * 12 = 32760 still fits 16 bits, while 2731 * 12 =
  // 32772 is past 32767.
  EXPECT_EQ(lastMonth, 32760);
}

TEST(ScheduleMonths, YearEndsAreTheMultiplesOfTwelve) {
  struct {
    Integer month;
    bool yearEnd;
  } const cases[] = {{1, false}, {11, false}, {12, true}, {13, false}, {24, true}, {300, true}, {32760, true}, {32759, false}};
  for (const auto& c : cases) EXPECT_EQ(isYearEnd(c.month), c.yearEnd) << c.month;
}

TEST(ScheduleProblems, TermsBeyondSixteenBitMonthsAndRatesAtOrBelowMinusTwoHundred) {
  // The term's limit holds in both directions, and -200 is itself refused while -199 passes.
  struct {
    float interestPercent;
    Integer termYears;
    ScheduleProblem problem;
  } const cases[] = {
      {10.0f, 2730, ScheduleProblem::None},
      {10.0f, -2730, ScheduleProblem::None},
      {-199.0f, 25, ScheduleProblem::None},
      {10.0f, 2731, ScheduleProblem::TermBeyondSixteenBitMonths},
      {10.0f, -2731, ScheduleProblem::TermBeyondSixteenBitMonths},
      {-200.0f, 25, ScheduleProblem::RateAtOrBelowMinusTwoHundred},
      {-250.0f, 25, ScheduleProblem::RateAtOrBelowMinusTwoHundred},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(scheduleProblem({100000, c.interestPercent, c.termYears}), c.problem)
        << c.interestPercent << " " << c.termYears;
  }
}

}  // namespace
}  // namespace quorvel
