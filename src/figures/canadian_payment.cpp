#include "figures/canadian_payment.h"

namespace quorvel {

namespace {
// The comparison variant holds the exponent in a double; it is the very same
// value as the single, not the double nearest one sixth.
constexpr double ComparisonOneSixth = ONE_SIXTH_SINGLE;
static_assert(ComparisonOneSixth == 0.16666667163372039794921875);
}  // namespace

Extended halfYearFactor(Extended rateFraction) { return 1 + rateFraction / 2; }

ComparisonFigures comparisonFigures(double loanAmount, double rateFraction, float termYears) {
  ComparisonFigures figures;
  const Extended halfYear = halfYearFactor(rateFraction);
  if (halfYear <= 0) {
    figures.gap = PaymentGap::RateAtOrBelowMinusTwoHundred;
    return figures;
  }
  if (termYears == 0) {
    figures.gap = PaymentGap::ZeroTerm;
    return figures;
  }
  // j is never stored: it stays in extended precision to the payment.
  figures.monthlyFactor = power(halfYear, ComparisonOneSixth) - 1;
  if (figures.monthlyFactor == 0) {
    // A rate so close to zero that the extended format cannot tell its
    // monthly factor from 1 would give a payment of nothing.
    figures.gap = PaymentGap::ZeroRate;
    return figures;
  }
  const Extended halfYears = Extended(termYears) * 2;
  // The reciprocal first, then the power: the last bits of the payment
  // depend on this order.
  const Extended discount = power(1 / halfYear, halfYears);
  const Extended unpaidShare = 1 - discount;
  if (unpaidShare == 0) {
    // A term so short that it discounts nothing.
    figures.gap = PaymentGap::ZeroTerm;
    return figures;
  }
  figures.monthlyPayment = roundToDouble(figures.monthlyFactor / unpaidShare * loanAmount);
  // Twelve payments a year, truncated to the cent, never rounded up.
  figures.totalPayments =
      roundToDouble(floorOf(Extended(termYears) * figures.monthlyPayment * 1200) / 100);
  figures.totalInterest = roundToDouble(Extended(figures.totalPayments) - loanAmount);
  return figures;
}

float scheduleRateFraction(float interestPercent) {
  return roundToSingle(Extended(interestPercent) / 100);
}

ScheduleTerms scheduleTerms(double loanAmount, float interestPercent, Integer termYears) {
  ScheduleTerms terms;
  terms.rateFraction = scheduleRateFraction(interestPercent);
  const Extended halfYear = halfYearFactor(terms.rateFraction);
  terms.monthlyFactor = roundToDouble(power(halfYear, ONE_SIXTH_SINGLE) - 1);
  const Integer halfYears = wrapInteger(2 * termYears);
  // The power first, then the reciprocal, stored: the opposite order to the
  // comparison table's, and it shows in the last bits of the payment.
  terms.discountFactor = roundToDouble(divide(1, power(halfYear, halfYears)));
  terms.monthlyPayment =
      roundToDouble(divide(loanAmount, 1 - Extended(terms.discountFactor)) * terms.monthlyFactor);
  terms.totalInterest =
      roundToDouble(Extended(termYears) * terms.monthlyPayment * 12 - loanAmount);
  return terms;
}

}  // namespace quorvel
