#include "figures/projection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/program_end.h"
#include "support/failure_checks.h"

namespace quorvel {
namespace {

// Runs the projection and keeps every row.
struct ProjectionRun {
  std::vector<ProjectionRow> rows;
  ProjectionTotals totals;
};

ProjectionRun runProjection(const ProjectionInputs& inputs) {
  ProjectionRun run;
  run.totals =
      forEachProjectionYear(beginProjection(inputs), [&](const ProjectionRow& row) { run.rows.push_back(row); });
  return run;
}

// The figures as the table shows them: to the cent.
constexpr double HalfCent = 0.005;

// The year counts from 1, so its row is found at index year - 1.
struct ExpectedRow {
  int year;
  double invested;
  double income;
  double value;
};

struct ExpectedTotals {
  int yearCount;
  double totalInvested;
  double totalWithdrawn;
  double finalValue;
};

struct ProjectionCase {
  const char* name;
  ProjectionInputs inputs;  // starting, added, rate %, inflation %, years, withdrawal %
  int rowCount;
  std::vector<ExpectedRow> rows;  // the rows worth checking, by year
  std::vector<ExpectedTotals> totals;  // zero or one
};

// The smallest positive single: its hundredth rounds to a zero fraction.
constexpr float Tiny = std::numeric_limits<float>::denorm_min();

// Some figures traced. Plain growth: 1200 * 1.1 = 1320, then (1320 + 1200) * 1.1 = 2772. A 14.5%
// withdrawal at 20% growth and 5% inflation: the income is 14500 * 0.95 = 13775 and the value
// (120000 - 14500) * 0.95 = 100225. With an addition and no withdrawal, positive inflation raises
// the addition and leaves the value alone: (1200 + 1050) * 1.2 = 2700. Negative inflation does the
// reverse: (1140 + 1000) * 1.2 * 0.95 = 2439.60.
const std::vector<ProjectionCase> Cases = {
    {"yearly addition, growth only",
     {1200, 1200, 10, 0, 25, 0},
     25,
     {{1, 1200, 0, 1320}, {2, 1200, 0, 2772}, {25, 1200, 0, 129818.12}},
     {{25, 30000, 0, 129818.12}}},
    {"lump sum with a 13% withdrawal",
     {129818.10, 0, 10, 0, 25, 13},
     25,
     {{1, 129818.10, 16876.35, 125923.56}, {25, 0, 8124.57, 60621.78}},
     {}},
    {"retirement, no inflation: income and value grow 5% a year",
     {100000, 0, 20, 0, 25, 15},
     25,
     {{1, 100000, 15000, 105000}, {2, 0, 15750, 110250}, {3, 0, 16537.50, 115762.50}},
     {}},
    {"retirement net of 5% inflation",
     {100000, 0, 20, 5, 25, 14.5f},
     25,
     {{1, 100000, 13775, 100225}, {2, 0, 13805.99, 100450.51}},
     {}},
    {"addition grown by inflation: future dollars",
     {1000, 1000, 20, 5, 25, 0},
     25,
     {{1, 1000, 0, 1200}, {2, 1050, 0, 2700}, {3, 1102.50, 0, 4563}},
     {}},
    {"negative inflation: current dollars, addition as entered",
     {1000, 1000, 20, -5, 25, 0},
     25,
     {{1, 1000, 0, 1140}, {2, 1000, 0, 2439.60}, {3, 1000, 0, 3921.14}},
     {}},
    {"negative inflation ignores the withdrawal",
     {1000, 1000, 20, -5, 25, 15},
     25,
     {{1, 1000, 0, 1140}, {2, 1000, 0, 2439.60}, {3, 1000, 0, 3921.14}},
     {}},
    {"no rate, no addition: grown by inflation only",
     {30000, 0, 0, 5, 25, 0},
     25,
     {{1, 30000, 0, 31500}, {2, 0, 0, 33075}, {3, 0, 0, 34728.75}},
     {}},
    {"no rate, negative inflation",
     {30000, 0, 0, -5, 25, 0},
     25,
     {{1, 30000, 0, 28500}, {2, 0, 0, 27075}, {3, 0, 0, 25721.25}},
     {}},
    {"lump sum less inflation",
     {1000, 0, 20, 5, 25, 0},
     25,
     {{1, 1000, 0, 1140}, {2, 0, 0, 1299.60}},
     {}},
    {"addition and withdrawal together",
     {100000, 1000, 20, 5, 25, 14.5f},
     25,
     {{1, 100000, 13775, 100225}, {2, 1050, 13950.63, 101502.87}, {25, 3225.10, 21110.50, 153597.12}},
     {}},
    {"starting amount 0: the first addition is invested in year 2, grown once",
     {0, 1000, 10, 5, 25, 0},
     25,
     {{1, 0, 0, 0}, {2, 1050, 0, 1155}},
     {}},
    {"starting amount 0, negative inflation: the addition as entered",
     {0, 1000, 10, -5, 25, 0},
     25,
     {{1, 0, 0, 0}, {2, 1000, 0, 1045}},
     {}},
    // The zero tests look at the stored fractions, the sign test at the stored inflation.
    {"a withdrawal whose fraction rounds to zero is no withdrawal",
     {1000, 0, 20, 5, 25, Tiny},
     25,
     {{1, 1000, 0, 1140}, {2, 0, 0, 1299.60}},
     {}},
    {"a rate whose fraction rounds to zero is no rate",
     {30000, 0, Tiny, 5, 25, 0},
     25,
     {{1, 30000, 0, 31500}, {2, 0, 0, 33075}},
     {}},
    {"an inflation whose fraction rounds to negative zero counts as zero",
     {100000, 0, 20, -Tiny, 25, 15},
     25,
     {{1, 100000, 15000, 105000}, {2, 0, 15750, 110250}},
     {}},
    // The number of rows: years rounded half to even.
    {"years 0", {1000, 1000, 20, 5, 0, 10}, 0, {}, {{0, 0, 0, 0}}},
    {"years 0.4", {1000, 1000, 20, 5, 0.4f, 10}, 0, {}, {{0, 0, 0, 0}}},
    {"years 0.5", {1000, 1000, 20, 5, 0.5f, 10}, 0, {}, {{0, 0, 0, 0}}},
    {"years negative", {1000, 1000, 20, 5, -3, 10}, 0, {}, {{0, 0, 0, 0}}},
    {"years -32768.5", {1000, 1000, 20, 5, -32768.5f, 10}, 0, {}, {{0, 0, 0, 0}}},
    {"years 2.5", {1000, 1000, 20, 5, 2.5f, 0}, 2, {}, {}},
    {"years 3.5", {1000, 1000, 20, 5, 3.5f, 0}, 4, {}, {}},
    {"years 12.5", {1000, 1000, 20, 5, 12.5f, 0}, 12, {}, {}},
    {"years 32767.4", {0, 0, 0, 0, 32767.4f, 0}, 32767, {{32767, 0, 0, 0}}, {{32767, 0, 0, 0}}},
};

TEST(Projection, ProducesTheWorkedRowsAndTotalsToTheCent) {
  for (const ProjectionCase& c : Cases) {
    SCOPED_TRACE(c.name);
    const ProjectionRun run = runProjection(c.inputs);
    // Stops the test on a wrong row count, before the lookups by year below could run past the
    // end.
    ASSERT_EQ(static_cast<int>(run.rows.size()), c.rowCount);

    for (const ExpectedRow& expected : c.rows) {
      SCOPED_TRACE("year " + std::to_string(expected.year));
      const ProjectionRow& row = run.rows.at(expected.year - 1);
      EXPECT_EQ(row.year, expected.year);
      EXPECT_NEAR(row.invested, expected.invested, HalfCent);
      EXPECT_NEAR(row.income, expected.income, HalfCent);
      EXPECT_NEAR(row.value, expected.value, HalfCent);
    }
    for (const ExpectedTotals& expected : c.totals) {
      EXPECT_EQ(run.totals.yearCount, expected.yearCount);
      EXPECT_NEAR(run.totals.totalInvested, expected.totalInvested, HalfCent);
      EXPECT_NEAR(run.totals.totalWithdrawn, expected.totalWithdrawn, HalfCent);
      EXPECT_NEAR(run.totals.finalValue, expected.finalValue, HalfCent);
    }
  }
}

// Every stored value comes from one rounding of an Extended result: the same
// formulas evaluated in double drift in the last bits within a few years.
// Expected values from an exact rational model of the Extended operations.
TEST(Projection, StoresEveryStepRoundedOnceFromExtended) {
  // The digits are those of the stored doubles, so they are compared for equality. They also show
  // the single precision fractions at work: 5% is held as slightly more than 0.05, and two years
  // of it turn 1000 into 1102.5000015646219 instead of 1102.50.
  const struct {
    ProjectionInputs inputs;
    ExpectedRow row;
  } exact[] = {
      {{1200, 1200, 10, 0, 25, 0}, {6, 1200, 0, 10184.605252102019}},
      {{100000, 1000, 20, 5, 25, 14.5f}, {3, 1102.5000015646219, 14133.889294634862, 102836.23266206506}},
      {{1000, 1000, 20, -5, 25, 0}, {19, 1000, 0, 90024.929732856472}},
      {{129818.10, 0, 10, 0, 25, 13}, {7, 0, 14057.529622871654, 104890.80247940542}},
      {{1000, 0, 20, 5, 25, 0}, {10, 0, 0, 3707.221377113719}},
  };
  for (const auto& e : exact) {
    SCOPED_TRACE("year " + std::to_string(e.row.year));
    // A copy, not a reference: the run is a temporary that is gone after this statement, and its
    // rows with it.
    const ProjectionRow row = runProjection(e.inputs).rows.at(e.row.year - 1);
    EXPECT_EQ(row.invested, e.row.invested);
    EXPECT_EQ(row.income, e.row.income);
    EXPECT_EQ(row.value, e.row.value);
  }
}

// The totals line is the number of rows, the sums of columns 2 and 3 and the
// last row's value, whatever the inputs.
TEST(Projection, TotalsSumTheRowsAndKeepTheLastValue) {
  for (const ProjectionCase& c : Cases) {
    SCOPED_TRACE(c.name);
    const ProjectionRun run = runProjection(c.inputs);
    // Summed in Extended so that the check adds next to no rounding of its own; the half cent
    // allows for the way the totals are stored.
    Extended invested = 0;
    Extended withdrawn = 0;
    for (const ProjectionRow& row : run.rows) {
      invested += row.invested;
      withdrawn += row.income;
    }
    EXPECT_EQ(run.totals.yearCount, c.rowCount);
    EXPECT_NEAR(run.totals.totalInvested, static_cast<double>(invested), HalfCent);
    EXPECT_NEAR(run.totals.totalWithdrawn, static_cast<double>(withdrawn), HalfCent);
    // Without rows the final value is 0, and back() must not be called on an empty vector.
    // Otherwise the match is exact, since the total repeats the last row's value.
    EXPECT_EQ(run.totals.finalValue, run.rows.empty() ? 0.0 : run.rows.back().value);
  }
}

TEST(Projection, NegativeInflationTakesNoWithdrawalInAnyYear) {
  // Two runs that differ only in the withdrawal, 25% against 0%. With inflation at -3% they must
  // agree exactly in every row, not just to the cent.
  const ProjectionRun withWithdrawal = runProjection({5000, 700, 8, -3, 40, 25});
  const ProjectionRun without = runProjection({5000, 700, 8, -3, 40, 0});
  ASSERT_EQ(withWithdrawal.rows.size(), 40u);
  ASSERT_EQ(without.rows.size(), 40u);
  for (size_t i = 0; i < withWithdrawal.rows.size(); ++i) {
    EXPECT_EQ(withWithdrawal.rows[i].income, 0.0);
    EXPECT_EQ(withWithdrawal.rows[i].value, without.rows[i].value);
    EXPECT_EQ(withWithdrawal.rows[i].invested, without.rows[i].invested);
  }
  EXPECT_EQ(withWithdrawal.totals.totalWithdrawn, 0.0);
}

TEST(Projection, FractionsAreSinglesOfThePercentages) {
  // A comparison with 0 cannot tell negative zero from zero, so the sign bit is read. The
  // hundredth of the smallest negative single rounds to negative zero, the value that the table
  // above expects to count as no inflation.
  EXPECT_TRUE(std::signbit(beginProjection({0, 0, 0, -Tiny, 0, 0}).inflation));
  const ProjectionState state = beginProjection({0, 0, 20, 13, 1, 10});
  // Widening a single to double is exact, so these digits show that the fraction was rounded to
  // single; 0.2 kept as a double would not match.
  EXPECT_EQ(static_cast<double>(state.rate), 0.20000000298023224);
  EXPECT_EQ(static_cast<double>(state.inflation), 0.12999999523162842);
  EXPECT_EQ(static_cast<double>(state.withdrawal), 0.10000000149011612);
}

// Out-of-range results end the program with the "Overflow" fault instead of
// showing an infinite value or a wrapped year count.
TEST(Projection, OutOfRangeFiguresAreTheOverflowFault) {
  // 32767.5 rounds to the even 32768, one past the 16-bit range, whereas -32768.5 in the table
  // above rounds to -32768 and merely gives no rows. 1e308 doubled in its first year exceeds the
  // largest double, about 1.8e308. At 1000% the value grows elevenfold a year, so 1e300 leaves the
  // range in year 8, long before year 400.
  const struct {
    const char* name;
    ProjectionInputs inputs;
  } faults[] = {
      {"years 32767.5", {1000, 0, 0, 0, 32767.5f, 0}},
      {"years 40000", {1000, 0, 0, 0, 40000, 0}},
      {"years -32769", {1000, 0, 0, 0, -32769, 0}},
      {"first year beyond the double range", {1e308, 0, 100, 0, 1, 0}},
      {"growth beyond the double range", {1e300, 0, 1000, 0, 400, 0}},
  };
  for (const auto& fault : faults) {
    SCOPED_TRACE(fault.name);
    EXPECT_TRUE(testing::endsInFailure([&] { runProjection(fault.inputs); }, "Overflow"));
  }
}

// A fault in the next year's figures comes after the row it follows, which
// stays shown, and before that year is done, where a screen would pause.
TEST(Projection, AFaultInTheNextYearComesAfterItsRowAndBeforeTheYearIsDone) {
  std::vector<std::string> calls;
  const ProjectionState projection = beginProjection({1e300, 0, 1000, 0, 400, 0});
  EXPECT_TRUE(testing::endsInFailure(
      [&] {
        forEachProjectionYear(
            projection, [&](const ProjectionRow& row) { calls.push_back("row " + std::to_string(row.year)); },
            [&](const ProjectionRow& row) { calls.push_back("done " + std::to_string(row.year)); });
      },
      "Overflow"));
  // 1e300 grown elevenfold a year passes the double range in year 8.
  std::vector<std::string> expected;
  for (int year = 1; year <= 7; ++year) {
    expected.push_back("row " + std::to_string(year));
    if (year < 7) expected.push_back("done " + std::to_string(year));
  }
  EXPECT_EQ(calls, expected);
}

}  // namespace
}  // namespace quorvel
