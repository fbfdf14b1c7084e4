/*
 * Splits each payment by charging interest on the balance first and leaving the rest as principal.
 * The constructor or splitNextPayment prepares a split and payMonth books it, so the two must
 * alternate: paying twice without a new split would book the same figures again.
 */
#include "figures/schedule.h"

#include <cstdlib>

namespace quorvel {

ScheduleProblem scheduleProblem(const ScheduleEntries& entries) {
  // A term of 2731 years would need 32772 months, past the 16-bit limit of 32767.
  if (std::abs(entries.termYears) > MaxScheduleTermYears) return ScheduleProblem::TermBeyondSixteenBitMonths;
  if (halfYearFactor(scheduleRateFraction(entries.interestPercent)) <= 0) {
    return ScheduleProblem::RateAtOrBelowMinusTwoHundred;
  }
  return ScheduleProblem::None;
}

bool isYearEnd(Integer month) {
  const Extended years = Extended(month) / 12;
  // Month 18 gives 1.5, whose floor 1 differs; month 24 gives exactly 2.
  return floorOf(years) == years;
}

ScheduleMonths::ScheduleMonths(const ScheduleEntries& entries, const ScheduleTerms& terms)
    : terms_(terms), monthCount_(wrapInteger(12 * entries.termYears)), balance_(entries.loanAmount) {
  splitNextPayment();
}

ScheduleMonth ScheduleMonths::payMonth() {
  interestToDate_ = roundToDouble(Extended(interestToDate_) + monthInterest_);
  principalToDate_ = roundToDouble(Extended(principalToDate_) + monthPrincipal_);
  balance_ = roundToDouble(Extended(balance_) - monthPrincipal_);
  ++paid_;
  return {paid_, monthInterest_, monthPrincipal_, balance_, interestToDate_, principalToDate_, isYearEnd(paid_)};
}

void ScheduleMonths::splitNextPayment() {
  monthInterest_ = roundToDouble(Extended(terms_.monthlyFactor) * balance_);
  monthPrincipal_ = roundToDouble(Extended(terms_.monthlyPayment) - monthInterest_);
}

}  // namespace quorvel
