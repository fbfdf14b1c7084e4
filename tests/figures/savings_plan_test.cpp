#include "figures/savings_plan.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/program_end.h"

namespace quorvel {
namespace {

SavingsPlan plan(Cents start, Cents deposit, Extended ratePercent, int periods, int perYear = 12, int compoundings = 12,
                 bool atBeginning = false) {
  SavingsPlan p;
  p.start = start;
  p.deposit = deposit;
  p.ratePercent = ratePercent;
  p.periods = periods;
  p.paymentsPerYear = perYear;
  p.compoundingsPerYear = compoundings;
  p.atBeginning = atBeginning;
  return p;
}

std::vector<SavingsPeriod> rows(const SavingsPlan& p) {
  std::vector<SavingsPeriod> all;
  forEachSavingsPeriod(p, [&](const SavingsPeriod& period) { all.push_back(period); });
  return all;
}

TEST(SavingsPlan, DepositsComeAtThePeriodsEndOrStart) {
  // 6% monthly is 0.005 a month: 200.50 earns 1.0025, rounded to 1.00.
  const std::vector<SavingsPeriod> end = rows(plan(0, 100'00, 6, 3));
  ASSERT_EQ(end.size(), 3u);
  EXPECT_EQ(end[0].interest, 0);
  EXPECT_EQ(end[0].balance, 100'00);
  EXPECT_EQ(end[1].interest, 50);
  EXPECT_EQ(end[1].balance, 200'50);
  EXPECT_EQ(end[2].interest, 1'00);
  EXPECT_EQ(end[2].balance, 301'50);
  const std::vector<SavingsPeriod> begin = rows(plan(0, 100'00, 6, 2, 12, 12, true));
  EXPECT_EQ(begin[0].interest, 50);
  EXPECT_EQ(begin[0].balance, 100'50);
  EXPECT_EQ(begin[1].interest, 1'00);
  EXPECT_EQ(begin[1].balance, 201'50);
  EXPECT_FALSE(begin[1].realBalance.has_value());
}

TEST(SavingsPlan, InterestHalvesRoundAwayFromZero) {
  // At 50% a year, paid and compounded yearly, i is exactly 0.5.
  struct {
    Cents start;
    int ratePercent;
    Cents interest;
  } const cases[] = {{1, 50, 1}, {3, 50, 2}, {1, -50, -1}, {3, -50, -2}, {2, -50, -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(rows(plan(c.start, 0, c.ratePercent, 1, 1, 1))[0].interest, c.interest) << c.start << " " << c.ratePercent;
  }
}

TEST(SavingsPlan, YearsSumTheirPeriodsAndTheLastMayBeShort) {
  const SavingsPlan quarterly = plan(1'000'00, 250'00, 5, 10, 4, 2, true);
  const std::vector<SavingsPeriod> periods = rows(quarterly);
  std::vector<SavingsPeriod> years;
  const SavingsTotals totals = forEachSavingsYear(quarterly, [&](const SavingsPeriod& y) { years.push_back(y); });
  ASSERT_EQ(years.size(), 3u);
  EXPECT_EQ(years[2].number, 10);
  EXPECT_EQ(years[2].year, 3);
  Cents interest = 0;
  for (const SavingsPeriod& y : years) interest += y.interest;
  EXPECT_EQ(interest, totals.interest);
  EXPECT_EQ(years[1].deposit, 4 * 250'00);
  EXPECT_EQ(years[2].deposit, 2 * 250'00);
  EXPECT_EQ(years[1].balance, periods[7].balance);
  EXPECT_EQ(totals.balance, periods.back().balance);
  EXPECT_EQ(totals.deposited, 10 * 250'00);
  EXPECT_EQ(totals.balance, quarterly.start + totals.deposited + totals.interest);
}

TEST(SavingsPlan, RealBalanceDividesByTheInflationOfTheYearsElapsed) {
  SavingsPlan flat = plan(102'00, 0, 0, 12);
  flat.inflationPercent = 2;
  const std::vector<SavingsPeriod> periods = rows(flat);
  // 102 / 1.02^0.5 = 100.99505; 102 / 1.02 = 100.
  EXPECT_EQ(periods[5].realBalance, 101'00);
  EXPECT_EQ(periods[11].realBalance, 100'00);
  EXPECT_EQ(summarizeSavings(flat).realBalance, 100'00);
}

TEST(SavingsPlan, BalanceBeyondTheLargestIsRefused) {
  EXPECT_THROW(summarizeSavings(plan(MaxSavingsCents, 0, 100, 1, 1, 1)), Failure);
  // Halving prices double what the balance buys.
  SavingsPlan deflated = plan(MaxSavingsCents / 2 + 1, 0, 0, 1, 1, 1);
  deflated.inflationPercent = -50;
  EXPECT_THROW(summarizeSavings(deflated), Failure);
  deflated.start = MaxSavingsCents / 2;
  EXPECT_EQ(summarizeSavings(deflated).realBalance, MaxSavingsCents - 1);
}

// The answer reaches the target and a cent less does not.
TEST(SavingsPlan, DepositForTargetIsTheSmallestThatReachesIt) {
  struct {
    SavingsPlan plan;
    Cents target;
  } const cases[] = {
      {plan(0, 0, 4, 180), 100'000'00},
      {plan(5'000'00, 0, 4, 180, 12, 12, true), 100'000'00},
      {plan(0, 0, 7, 26 * 10, 26, 2), 250'000'00},
      {plan(0, 0, 3, 52 * 5, 52, 365, true), 20'000'00},
      {plan(0, 0, 5, 24 * 3, 24, 4), 12'345'67},
      {plan(0, 0, 6, 4 * 20, 4, 1), 1'000'000'00},
      {plan(0, 0, 2, 30, 1, 1), 1'00},
      {plan(1'000'00, 0, -3, 12 * 10, 12, 12), 50'000'00},
      {plan(0, 0, 0, 7, 12, 12), 100'00},
      // Losing half a year, a target just below the largest balance.
      {plan(0, 0, -50, 12), MaxSavingsCents - 9},
  };
  for (const auto& c : cases) {
    const std::optional<Cents> deposit = depositForTarget(c.plan, c.target);
    ASSERT_TRUE(deposit.has_value()) << c.target;
    SavingsPlan reached = c.plan;
    reached.deposit = *deposit;
    EXPECT_GE(summarizeSavings(reached).balance, c.target) << c.target;
    ASSERT_GT(*deposit, 0);
    SavingsPlan short_ = reached;
    short_.deposit = *deposit - 1;
    EXPECT_LT(summarizeSavings(short_).balance, c.target) << c.target;
  }
  // 7 deposits of 14.28 are 99.96 and of 14.29 are 100.03.
  EXPECT_EQ(depositForTarget(plan(0, 0, 0, 7), 100'00), 14'29);
}

TEST(SavingsPlan, DepositForTargetAtTheEdges) {
  // The start grows to the target alone.
  EXPECT_EQ(depositForTarget(plan(100'000'00, 0, 4, 12), 100'000'00), 0);
  // Deposits at the start of a year that loses half: no deposit up to the
  // largest balance leaves the largest target at the end.
  EXPECT_EQ(depositForTarget(plan(0, 0, -50, 1, 1, 1, true), MaxSavingsCents), std::nullopt);
  // Monthly, the least deposit that reaches the largest target passes it in
  // the last period; a cent less falls short and stays within.
  SavingsPlan largest = plan(0, 0, -50, 12);
  largest.deposit = depositForTarget(largest, MaxSavingsCents).value();
  EXPECT_EQ(periodPastMaxSavings(largest), 12);
  largest.deposit -= 1;
  EXPECT_EQ(periodPastMaxSavings(largest), std::nullopt);
}

TEST(SavingsPlan, PeriodsToTarget) {
  struct {
    SavingsPlan plan;
    Cents target;
    std::optional<int> periods;
  } const cases[] = {
      {plan(500'00, 100'00, 0, 0), 500'00, 0},
      {plan(0, 100'00, 0, 0), 1'000'00, 10},
      {plan(0, 100'00, 0, 0), 1'000'01, 11},
      // 6% monthly, 100 a month: 1,000 after 10 months with the interest.
      {plan(0, 100'00, 6, 0), 1'000'00, 10},
      {plan(0, 100'00, 6, 0, 12, 12, true), 1'000'00, 10},
      // Losing 12% a year, 10 a month never gets past about 1,000.
      {plan(0, 10'00, -12, 0), 2'000'00, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(periodsToTarget(c.plan, c.target, 1200), c.periods) << c.target;
  }
  // The count found is where the plan's own rows first reach the target.
  SavingsPlan run = plan(0, 100'00, 6, 0);
  run.periods = *periodsToTarget(run, 1'000'00, 1200);
  std::vector<SavingsPeriod> all = rows(run);
  EXPECT_GE(all.back().balance, 1'000'00);
  EXPECT_LT(all[all.size() - 2].balance, 1'000'00);
}

}  // namespace
}  // namespace quorvel
