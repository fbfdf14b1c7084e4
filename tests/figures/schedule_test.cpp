/*
 * Runs loan schedules month by month and checks the figures and the order of the calls. The
 * entries are turned into terms, a ledger is begun from both, and forEachScheduleMonth walks that
 * ledger, handing each month to one callback and each year end to an optional second one, whose
 * answer can stop the run. The last month reached comes back as the result. Entries that cannot
 * make a schedule are classified by scheduleProblem, which is tested without running one.
 */
#include "figures/schedule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/failure_checks.h"

namespace quorvel {
namespace {

// The terms are worked out from the same entries the ledger starts from, so a test cannot pair one
// loan's ledger with another's terms.
ScheduleLedger begun(const ScheduleEntries& entries) {
  return beginSchedule(entries, scheduleTerms(entries.loanAmount, entries.interestPercent, entries.termYears));
}

TEST(ScheduleMonths, TheLedgerIsNeverRoundedToTheCent) {
  std::vector<ScheduleMonth> months;
  const ScheduleMonth last =
      forEachScheduleMonth(begun({100000, 10.0f, 25}), [&](const ScheduleMonth& month) { months.push_back(month); });
  ASSERT_EQ(months.size(), 300u);
  // 816.48 of interest and 78.00 off the balance make a payment of about 894.49. Twelve of those
  // are 10,733.85, which is the 9,754.62 and 979.23 expected after month 12.
  EXPECT_NEAR(months[0].interest, 816.48, 0.005);
  EXPECT_NEAR(months[0].balance, 99922.00, 0.005);
  EXPECT_EQ(months[0].interestToDate, months[0].interest);
  EXPECT_NEAR(months[11].interestToDate, 9754.62, 0.005);
  EXPECT_NEAR(months[11].principalToDate, 979.23, 0.005);
  for (size_t i = 0; i < months.size(); ++i) EXPECT_EQ(months[i].month, static_cast<Integer>(i + 1));
  EXPECT_EQ(last.month, 300);
  EXPECT_EQ(last.balance, months.back().balance);
  // ONE_SIXTH_SINGLE is a little more than 1/6: 300 payments overpay.
  EXPECT_LT(last.balance, -0.00796);
  // The two bounds lie 0.00001 apart. A ledger rounded to the cent would end on a multiple of 0.01
  // and miss them.
  EXPECT_GT(last.balance, -0.00797);
}

TEST(ScheduleMonths, ANegativeTermHasNoMonthsAndTheLongestTermHasThemAll) {
  int paid = 0;
  const ScheduleMonth none = forEachScheduleMonth(begun({100000, 10.0f, -5}), [&](const ScheduleMonth&) { ++paid; });
  EXPECT_EQ(paid, 0);
  EXPECT_EQ(none.month, 0);
  EXPECT_EQ(none.interestToDate, 0);

  Integer lastMonth = 0;
  forEachScheduleMonth(begun({100000, 10.0f, MaxScheduleTermYears}),
                       [&](const ScheduleMonth& month) { lastMonth = month.month; });
  // 2730 years of 12 months are 32,760, which a signed 16-bit count (at most 32,767) still holds;
  // 2731 years would be 32,772.
  EXPECT_EQ(lastMonth, 32760);
}

// Month 1's split is made before any month, even where none follows: a
// split beyond the double range is the fault of the begun schedule.
TEST(ScheduleMonths, TheFirstSplitComesBeforeAnyMonth) {
  EXPECT_TRUE(testing::endsInFailure([] { begun({1.7e308, 1e30f, -1}); }, "Overflow"));
}

// Each year end follows its twelfth month, with that month's sums to date;
// the year end's answer may end the run there.
TEST(ScheduleMonths, YearEndsFollowTheirMonthAndMayEndTheRun) {
  std::vector<std::string> calls;
  const ScheduleMonth last = forEachScheduleMonth(
      begun({100000, 10.0f, 25}), [&](const ScheduleMonth& month) { calls.push_back(std::to_string(month.month)); },
      [&](const ScheduleMonth& month) {
        calls.push_back("year end " + std::to_string(month.month));
        // Ending at month 24 of 300 must leave month 25 uncalled, and the returned month must be
        // the one the run stopped at.
        return month.month == 24 ? AfterYearEnd::End : AfterYearEnd::Continue;
      });
  std::vector<std::string> expected;
  for (int month = 1; month <= 24; ++month) {
    expected.push_back(std::to_string(month));
    if (month % 12 == 0) expected.push_back("year end " + std::to_string(month));
  }
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(last.month, 24);
}

TEST(ScheduleMonths, YearEndsAreTheMultiplesOfTwelve) {
  struct {
    Integer month;
    bool yearEnd;
  } const cases[] = {{1, false}, {11, false}, {12, true}, {13, false}, {24, true}, {300, true}, {32760, true}, {32759, false}};
  for (const auto& c : cases) EXPECT_EQ(isYearEnd(c.month), c.yearEnd) << c.month;
}

TEST(ScheduleProblems, TermsBeyondSixteenBitMonthsAndRatesAtOrBelowMinusTwoHundred) {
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
