/*
 * Checks two ways of computing a loan's payment, comparisonFigures and scheduleTerms, against
 * worked figures. They differ in the rate fraction, a double in the first and a single in the
 * second, and in the total, which the first cuts to whole cents. Some tests compare the figures as
 * printed through the money picture, others compare the unrounded doubles exactly. The last ones
 * cover loans that have no payment and the limit at a rate of -200%.
 */
#include "figures/canadian_payment.h"

#include <gtest/gtest.h>

#include <string>

#include "core/picture.h"

namespace quorvel {
namespace {

// A money figure as the tables show it, without the leading blanks.
std::string shown(double money) {
  // The field pads the figure with blanks on the left; they are cut so that the tables can list
  // "$894.49". The cents are therefore rounded by the picture, not by the code under test.
  const std::string field = formatField(parsePicture(PIC_MONEY).fields.front(), money);
  return field.substr(field.find_first_not_of(' '));
}

// Both interest columns are needed because the variants can differ by a cent. For 100,000 at 10%
// over 25 years, one total is cut to 268,346.17 before the loan is subtracted; the other stays at
// 268,346.1785..., so its interest shows as 168,346.18.
struct WorkedLoan {
  double loanAmount;
  float interestPercent;
  int termYears;
  const char* comparisonPayment;
  const char* totalPayments;
  const char* comparisonInterest;
  const char* schedulePayment;
  const char* scheduleInterest;
};

// Both variants agree on the payment to the cent; their totals need not.
const WorkedLoan WorkedLoans[] = {
    {100000, 10.0f, 25, "$894.49", "$268,346.17", "$168,346.17", "$894.49", "$168,346.18"},
    {150000, 7.25f, 20, "$1,175.85", "$282,203.03", "$132,203.03", "$1,175.85", "$132,203.03"},
    {50000, 12.5f, 15, "$606.09", "$109,096.68", "$59,096.68", "$606.09", "$59,096.69"},
    {200000, 5.0f, 30, "$1,067.38", "$384,257.30", "$184,257.30", "$1,067.38", "$184,257.30"},
    {80000, 9.75f, 10, "$1,037.71", "$124,524.90", "$44,524.90", "$1,037.71", "$44,524.91"},
    {100000, 10.0f, 1, "$8,782.19", "$105,386.25", "$5,386.25", "$8,782.19", "$5,386.26"},
};

TEST(CanadianPayment, WorkedLoansComeOutToTheCentInBothVariants) {
  for (const WorkedLoan& loan : WorkedLoans) {
    SCOPED_TRACE(testing::Message() << loan.loanAmount << " at " << loan.interestPercent << "% over "
                                    << loan.termYears << " years");
    // The comparison table forms its rate fraction as a double.
    const double rateFraction = roundToDouble(Extended(loan.interestPercent) / 100);
    // This variant takes the rate as a fraction and the term as a float, since fractional years
    // are allowed here.
    const ComparisonFigures comparison =
        comparisonFigures(loan.loanAmount, rateFraction, static_cast<float>(loan.termYears));
    EXPECT_EQ(comparison.gap, PaymentGap::None);
    EXPECT_EQ(shown(comparison.monthlyPayment), loan.comparisonPayment);
    EXPECT_EQ(shown(comparison.totalPayments), loan.totalPayments);
    EXPECT_EQ(shown(comparison.totalInterest), loan.comparisonInterest);

    // This variant takes the rate in percent and forms the single fraction itself; its term is a
    // whole number of years.
    const ScheduleTerms schedule =
        scheduleTerms(loan.loanAmount, loan.interestPercent, static_cast<Integer>(loan.termYears));
    EXPECT_EQ(shown(schedule.monthlyPayment), loan.schedulePayment);
    EXPECT_EQ(shown(schedule.totalInterest), loan.scheduleInterest);
  }
}

// The figures hang together: the monthly factor is about 1.05^(1/6) - 1, the discount factor about
// 1.05^-50, and the payment is the loan times the first over 1 minus the second, 816.48 / 0.9128 =
// 894.49. Exact equality means that a change in the order or precision of the steps shows up here.
TEST(CanadianPayment, UnroundedFiguresOfTheTwentyFiveYearLoanMatchToTheLastDigit) {
  const ComparisonFigures comparison = comparisonFigures(100000, 0.1, 25);
  const ScheduleTerms schedule = scheduleTerms(100000, 10.0f, 25);
  struct {
    const char* name;
    double value;
    double expected;
  } const cases[] = {
      {"comparison payment", comparison.monthlyPayment, 894.487251699822},
      {"comparison monthly factor", roundToDouble(comparison.monthlyFactor), 0.008164846296223155},
      {"comparison total payments", comparison.totalPayments, 268346.17},
      {"schedule payment", schedule.monthlyPayment, 894.4872617299103},
      {"schedule monthly factor", schedule.monthlyFactor, 0.008164846415451944},
      {"schedule discount factor", schedule.discountFactor, 0.08720372387848359},
      {"schedule total interest", schedule.totalInterest, 168346.1785189731},
      {"schedule rate fraction", schedule.rateFraction, 0.10000000149011612},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value, c.expected) << c.name;
}

TEST(CanadianPayment, TotalPaymentsAreTruncatedToTheCentNeverRoundedUp) {
  // 12 x 8,782.188333... = 105,386.2599...; 300 x 894.4872... = 268,346.1755...
  EXPECT_EQ(comparisonFigures(100000, 0.1, 1).totalPayments, 105386.25);
  // Rounding would give .18 here and .26 in the one-year case, so both lines tell the two rules
  // apart.
  EXPECT_EQ(comparisonFigures(100000, 0.1, 25).totalPayments, 268346.17);
}

TEST(CanadianPayment, ComparisonTakesFractionalAndNegativeTerms) {
  struct {
    float termYears;
    const char* payment;
    const char* totalPayments;
    const char* totalInterest;
  } const cases[] = {
      {25.5f, "$890.44", "$272,473.54", "$172,473.54"},  // 51 half-years
      {-5.0f, "-$1,298.29", "$77,897.11", "-$22,102.89"},
  };
  // A negative term makes the payment negative, but multiplied by a negative number of months the
  // total is positive again: -1,298.29 a month over -60 months is about 77,897. Less the loan of
  // 100,000, the interest is -22,102.89.
  for (const auto& c : cases) {
    const ComparisonFigures figures = comparisonFigures(100000, 0.1, c.termYears);
    EXPECT_EQ(figures.gap, PaymentGap::None) << c.termYears;
    EXPECT_EQ(shown(figures.monthlyPayment), c.payment) << c.termYears;
    EXPECT_EQ(shown(figures.totalPayments), c.totalPayments) << c.termYears;
    EXPECT_EQ(shown(figures.totalInterest), c.totalInterest) << c.termYears;
  }
}

// 0.125 is a power of two, so single and double hold the same fraction and the one remaining
// difference in the inputs disappears.
TEST(CanadianPayment, RateFractionsExactInBothFormatsGiveTheSameUnroundedPayment) {
  EXPECT_EQ(comparisonFigures(50000, 0.125, 15).monthlyPayment, 606.0927098894119);
  EXPECT_EQ(scheduleTerms(50000, 12.5f, 15).monthlyPayment, 606.0927098894119);
  // 10% is not exact as a single: the payments differ below the cent.
  EXPECT_NE(comparisonFigures(100000, 0.1, 25).monthlyPayment, scheduleTerms(100000, 10.0f, 25).monthlyPayment);
}

TEST(CanadianPayment, ComparisonReportsLoansWithoutAPaymentInsteadOfFaulting) {
  struct {
    double rateFraction;
    float termYears;
    PaymentGap gap;
  } const cases[] = {
      {0.1, 0.0f, PaymentGap::ZeroTerm},
      {0.0, 25.0f, PaymentGap::ZeroRate},
      {0.0, 0.0f, PaymentGap::ZeroTerm},
      {1e-20, 25.0f, PaymentGap::ZeroRate},  // 1 + r/2 rounds to 1
      // A residue of repeated additions: 1 + r/2 is 1 + 2^-63, j rounds to 0.
      {2.0816681711721685e-19, 25.0f, PaymentGap::ZeroRate},
      {0.1, 1e-30f, PaymentGap::ZeroTerm},   // too short to discount anything
      {-2.0, 25.0f, PaymentGap::RateAtOrBelowMinusTwoHundred},
      {-2.5, 25.0f, PaymentGap::RateAtOrBelowMinusTwoHundred},
      {-2.5, 0.0f, PaymentGap::RateAtOrBelowMinusTwoHundred},
  };
  // Where several gaps apply, the rows fix which is reported: a rate at or below -200% comes
  // before a zero term, and a zero term before a zero rate. The figures must be 0 in each case, so
  // a caller has to look at the gap to tell them from real amounts.
  for (const auto& c : cases) {
    const ComparisonFigures figures = comparisonFigures(100000, c.rateFraction, c.termYears);
    EXPECT_EQ(figures.gap, c.gap) << c.rateFraction << " over " << c.termYears;
    EXPECT_EQ(figures.monthlyPayment, 0);
    EXPECT_EQ(figures.totalPayments, 0);
    EXPECT_EQ(figures.totalInterest, 0);
  }
  // Just above -200% there is a payment again.
  EXPECT_EQ(comparisonFigures(100000, -1.99, 25).gap, PaymentGap::None);
}

TEST(CanadianPayment, ScheduleRateFractionIsASingle) {
  EXPECT_EQ(scheduleRateFraction(10.0f), 0.10000000149011612f);
  EXPECT_EQ(scheduleRateFraction(13.0f), 0.12999999523162842f);
  EXPECT_GT(halfYearFactor(scheduleRateFraction(-199.0f)), 0);
  // The half-year factor is 1 + r/2. At -200% the fraction is exactly -2, even as a single, so the
  // factor is exactly 0; at -199% it is still about 0.005.
  EXPECT_EQ(halfYearFactor(scheduleRateFraction(-200.0f)), 0);
}

}  // namespace
}  // namespace quorvel
