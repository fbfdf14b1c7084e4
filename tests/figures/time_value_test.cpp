#include "figures/time_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <variant>

namespace quorvel {
namespace {

TimeValue loan(Extended n, Extended ratePercent, Extended pv, Extended pmt, Extended fv, int compoundings = 12) {
  TimeValue entries;
  entries.payments = n;
  entries.ratePercent = ratePercent;
  entries.presentValue = pv;
  entries.payment = pmt;
  entries.futureValue = fv;
  entries.compoundingsPerYear = compoundings;
  return entries;
}

TimeValueSolution solved(const TimeValue& entries, TimeValueKey key) {
  const TimeValueAnswer answer = solveTimeValue(entries, key);
  if (const auto* refusal = std::get_if<TimeValueRefusal>(&answer)) {
    ADD_FAILURE() << "refused: " << static_cast<int>(refusal->problem);
    return {};
  }
  return std::get<TimeValueSolution>(answer);
}

TimeValueProblem refused(const TimeValue& entries, TimeValueKey key) {
  const TimeValueAnswer answer = solveTimeValue(entries, key);
  EXPECT_TRUE(std::holds_alternative<TimeValueRefusal>(answer));
  return std::holds_alternative<TimeValueRefusal>(answer) ? std::get<TimeValueRefusal>(answer).problem
                                                          : TimeValueProblem::NoRate;
}

// The textbook figures, each solved forward to the cent and then n and the
// rate solved back from the figure in cents. The cent's rounding moves them
// off the textbook's own (-599.55 is a little short, so n is 360.000882 and
// a 361st payment is left), but only in the places past the second: to 2
// decimals, as a calculator shows them, they are the textbook's n and rate.
struct Textbook {
  int n;
  double ratePercent;
  int compoundings;
  double pv;
  double pmt;
  double fv;
  TimeValueKey key;
  std::int64_t cents;
  std::int64_t paymentsBack;  // in millionths, as the rate back
  std::int64_t wholePaymentsBack;
  std::int64_t rateBack;
};

const Textbook TextbookCases[] = {
    {360, 6, 12, 100000, 0, 0, TimeValueKey::Payment, -59955, 360'000'882, 361, 5'999'992},
    {360, 6.5, 12, 200000, 0, 0, TimeValueKey::Payment, -126414, 359'996'532, 360, 6'500'030},
    {300, 6, 2, 100000, 0, 0, TimeValueKey::Payment, -63981, 299'996'375, 300, 6'000'057},
    {120, 5, 12, 0, -100, 0, TimeValueKey::FutureValue, 1552823, 120'000'013, 121, 5'000'002},
};

// Millionths to hundredths, halves away from zero, as a 2-decimal display.
std::int64_t hundredths(std::int64_t millionths) { return (millionths + (millionths < 0 ? -5000 : 5000)) / 10'000; }

TEST(TimeValue, TextbookFiguresAndEachSolvedBack) {
  for (const Textbook& t : TextbookCases) {
    SCOPED_TRACE(t.cents);
    TimeValue entries = loan(t.n, t.ratePercent, t.pv, t.pmt, t.fv, t.compoundings);
    EXPECT_EQ(solved(entries, t.key).rounded, t.cents);
    (t.key == TimeValueKey::Payment ? entries.payment : entries.futureValue) = Extended(t.cents) / 100;

    const TimeValueSolution n = solved(entries, TimeValueKey::Payments);
    EXPECT_EQ(n.rounded, t.paymentsBack);
    EXPECT_EQ(n.wholePayments, t.wholePaymentsBack);
    EXPECT_EQ(hundredths(n.rounded), t.n * 100);
    const std::int64_t rate = solved(entries, TimeValueKey::Rate).rounded;
    EXPECT_EQ(rate, t.rateBack);
    EXPECT_EQ(hundredths(rate), std::llround(t.ratePercent * 100));

    // The present value back from the rounded payment, within its cent's worth.
    const TimeValueSolution pv = solved(entries, TimeValueKey::PresentValue);
    EXPECT_NEAR(static_cast<double>(pv.rounded) / 100, t.pv, t.pv == 0 ? 0.01 : 5);
  }
}

TEST(TimeValue, ZeroRateIsSimpleSums) {
  const TimeValue entries = loan(48, 0, 12000, 0, -2400);
  EXPECT_EQ(solved(entries, TimeValueKey::Payment).rounded, -20000);
  TimeValue paid = entries;
  paid.payment = -200;
  EXPECT_EQ(solved(paid, TimeValueKey::Payments).rounded, 48'000'000);
  EXPECT_EQ(solved(paid, TimeValueKey::Payments).wholePayments, 48);
  EXPECT_EQ(solved(paid, TimeValueKey::Rate).rounded, 0);
}

TEST(TimeValue, BeginningPaymentsEarnAPeriodMore) {
  TimeValue entries = loan(360, 6, 100000, 0, 0);
  entries.atBeginning = true;
  // -599.55 / 1.005
  EXPECT_EQ(solved(entries, TimeValueKey::Payment).rounded, -59657);
  entries.payment = Extended(-59657) / 100;
  EXPECT_NEAR(static_cast<double>(solved(entries, TimeValueKey::Rate).rounded) / 1e6, 6, 1e-4);
}

TEST(TimeValue, RatesWithTwoAnswersOrNoneAreRefused) {
  // -100 x^2 + 230 x - 132 = -100 (x - 1.1)(x - 1.2): 10% and 20% a year.
  TimeValue twoRates = loan(2, 0, -100, 230, -362, 1);
  twoRates.paymentsPerYear = 1;
  EXPECT_EQ(refused(twoRates, TimeValueKey::Rate), TimeValueProblem::ManyRates);
  // The same shape a little lower has no root at all.
  TimeValue noRate = twoRates;
  noRate.futureValue = -363;
  EXPECT_EQ(refused(noRate, TimeValueKey::Rate), TimeValueProblem::NoRate);
  // Roots at 10% and 14,900%: only the first lies in the range.
  TimeValue oneInRange = twoRates;
  oneInRange.payment = 15110;
  oneInRange.futureValue = -31610;
  EXPECT_EQ(solved(oneInRange, TimeValueKey::Rate).rounded, 10'000'000);
  // One payment at the start that hands the present value back, or at the
  // end with the future value: every rate balances them.
  TimeValue handedBack = loan(1, 0, -154874.36, 154874.36, 0, 24);
  handedBack.paymentsPerYear = 24;
  handedBack.atBeginning = true;
  EXPECT_EQ(refused(handedBack, TimeValueKey::Rate), TimeValueProblem::ManyRates);
  EXPECT_EQ(refused(loan(1, 0, 0, 250, -250), TimeValueKey::Rate), TimeValueProblem::ManyRates);
  // Everything received: nothing balances.
  EXPECT_EQ(refused(loan(12, 0, 100, 10, 10), TimeValueKey::Rate), TimeValueProblem::NoRate);
}

// Where a rate outside the range lies, when the balance's sign beyond an end
// of it tells: 1 above 10,000%, -1 below -100%, 0 when neither end tells.
TEST(TimeValue, RatesOutsideTheRangeAreTold) {
  const auto outside = [](const TimeValue& entries) {
    const TimeValueAnswer answer = solveTimeValue(entries, TimeValueKey::Rate);
    EXPECT_TRUE(std::holds_alternative<TimeValueRefusal>(answer));
    if (!std::holds_alternative<TimeValueRefusal>(answer)) return 99;
    EXPECT_EQ(std::get<TimeValueRefusal>(answer).problem, TimeValueProblem::NoRate);
    return std::get<TimeValueRefusal>(answer).outsideRange;
  };
  // 100000 repaid by 833333.34 a month: about 833% a month, 10,000% a year.
  EXPECT_EQ(outside(loan(360, 0, 100000, -833333.34, 0)), 1);
  EXPECT_EQ(outside(loan(12, 0, 100000, -1000000, 0)), 1);
  // Half of it back after a month: -50% a month is -600% a year.
  EXPECT_EQ(outside(loan(1, 0, 100, 0, -50)), -1);
  // Compounding once a year, -100% is the range's very end: nothing lies below.
  TimeValue yearly = loan(1, 0, 100, 0, -50, 1);
  yearly.paymentsPerYear = 1;
  EXPECT_EQ(solved(yearly, TimeValueKey::Rate).rounded, -50'000'000);
  // Two roots' shape just clear of the axis, and all received: the ends cannot tell.
  TimeValue noRate = loan(2, 0, -100, 230, -363, 1);
  noRate.paymentsPerYear = 1;
  EXPECT_EQ(outside(noRate), 0);
  EXPECT_EQ(outside(loan(12, 0, 100, 10, 10)), 0);
}

// Compounding once a year, the range's end is a periodic rate of -100%,
// where the balance is 0 with payments at the start and no future value, or
// at the end with the payment and the future value cancelling: the root
// still lies inside. Checked against the same equation in 50 digits.
TEST(TimeValue, RatesFoundWhereTheBalanceVanishesAtTheRangesEnd) {
  struct Case {
    int n;
    double pv, pmt, fv;
    bool atBeginning;
    std::int64_t millionths;
  };
  const Case cases[] = {
      {17, 520512.81, -49795.97, 0, true, 6'990'001},
      {5, 1000, -250, 0, true, 12'589'832},
      {5, 1000, -190, 0, true, -2'500'798},
      {10, -1000, 150, -150, false, 6'463'164},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pmt);
    TimeValue entries = loan(c.n, 0, c.pv, c.pmt, c.fv, 1);
    entries.paymentsPerYear = 1;
    entries.atBeginning = c.atBeginning;
    EXPECT_EQ(solved(entries, TimeValueKey::Rate).rounded, c.millionths);
  }
  // Everything received at the start of each period: still no rate.
  TimeValue received = loan(5, 0, 1000, 100, 0, 1);
  received.paymentsPerYear = 1;
  received.atBeginning = true;
  EXPECT_EQ(refused(received, TimeValueKey::Rate), TimeValueProblem::NoRate);
}

TEST(TimeValue, ImpossibleQuestionsAreRefused) {
  const TimeValueAnswer shortfall = solveTimeValue(loan(0, 6, 100000, -400, 0), TimeValueKey::Payments);
  ASSERT_TRUE(std::holds_alternative<TimeValueRefusal>(shortfall));
  const TimeValueRefusal refusal = std::get<TimeValueRefusal>(shortfall);
  EXPECT_EQ(refusal.problem, TimeValueProblem::PaymentShortOfInterest);
  EXPECT_EQ(refusal.payment, -40000);
  EXPECT_EQ(refusal.interest, 50000);

  EXPECT_EQ(refused(loan(0, 6, 100000, 0, 0), TimeValueKey::Payment), TimeValueProblem::NoPayments);
  TimeValue noPeriods = loan(360, 6, 100000, 0, 0);
  noPeriods.paymentsPerYear = 0;
  EXPECT_EQ(refused(noPeriods, TimeValueKey::Payment), TimeValueProblem::NoPaymentsPerYear);
  EXPECT_EQ(refused(loan(360, -1200, 100000, 0, 0), TimeValueKey::Payment), TimeValueProblem::RateAtOrBelowFloor);
  // Money received at both ends: no number of payments balances it.
  EXPECT_EQ(refused(loan(0, 6, 100000, 100, 0), TimeValueKey::Payments), TimeValueProblem::NoPaymentCount);
}

TEST(TimeValue, WholePaymentsCountANearWholeAsWhole) {
  EXPECT_EQ(wholePaymentsOf(Extended(359.9999999995)), 360);
  EXPECT_EQ(wholePaymentsOf(Extended(360.0000000005)), 360);
  EXPECT_EQ(wholePaymentsOf(Extended(360.00001)), 361);
  EXPECT_EQ(wholePaymentsOf(Extended(359.2)), 360);
}

}  // namespace
}  // namespace quorvel
