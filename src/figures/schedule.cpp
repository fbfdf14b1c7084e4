/*
 * Pays a loan month by month from a ledger that already holds the coming payment's split. Paying
 * applies that split to the balance, and the next split is taken from what remains, so the two
 * steps must alternate. Sums are formed in Extended and narrowed to double at each step.
 */
#include "figures/schedule.h"

#include <cstdlib>

namespace quorvel {

ScheduleProblem scheduleProblem(const ScheduleEntries& entries) {
  // Negative terms are bounded too; 2731 years would be 32772 months, past 32767.
  if (std::abs(entries.termYears) > MaxScheduleTermYears) return ScheduleProblem::TermBeyondSixteenBitMonths;
  if (halfYearFactor(scheduleRateFraction(entries.interestPercent)) <= 0) {
    return ScheduleProblem::RateAtOrBelowMinusTwoHundred;
  }
  return ScheduleProblem::None;
}

bool isYearEnd(Integer month) {
  // Month 18 gives 1.5, whose floor is 1; month 24 gives exactly 2.
  const Extended years = Extended(month) / 12;
  return floorOf(years) == years;
}

namespace {

// The next payment's split, from the balance now owed.
void splitNextPayment(ScheduleLedger& ledger) {
  ledger.nextInterest = roundToDouble(Extended(ledger.terms.monthlyFactor) * ledger.paid.balance);
  // Takes the interest already narrowed to double, so this must follow it.
  ledger.nextPrincipal = roundToDouble(Extended(ledger.terms.monthlyPayment) - ledger.nextInterest);
}

// Pays the month whose split is held: the sums to date and the balance.
void payMonth(ScheduleLedger& ledger) {
  ScheduleMonth& month = ledger.paid;
  month.interestToDate = roundToDouble(Extended(month.interestToDate) + ledger.nextInterest);
  month.principalToDate = roundToDouble(Extended(month.principalToDate) + ledger.nextPrincipal);
  month.balance = roundToDouble(Extended(month.balance) - ledger.nextPrincipal);
  month.interest = ledger.nextInterest;
  month.principal = ledger.nextPrincipal;
  ++month.month;
}

}  // namespace

ScheduleLedger beginSchedule(const ScheduleEntries& entries, const ScheduleTerms& terms) {
  ScheduleLedger ledger;
  ledger.terms = terms;
  ledger.monthCount = wrapInteger(12 * entries.termYears);
  ledger.paid.balance = entries.loanAmount;
  splitNextPayment(ledger);
  return ledger;
}

// The ledger is a copy, so the caller's stays unpaid and can be run again.
ScheduleMonth forEachScheduleMonth(ScheduleLedger ledger, const std::function<void(const ScheduleMonth&)>& onMonth,
                                   const std::function<AfterYearEnd(const ScheduleMonth&)>& onYearEnd) {
  while (ledger.paid.month < ledger.monthCount) {
    payMonth(ledger);
    onMonth(ledger.paid);
    // Done after the last month too, though that split is never paid.
    splitNextPayment(ledger);
    if (isYearEnd(ledger.paid.month) && onYearEnd && onYearEnd(ledger.paid) == AfterYearEnd::End) break;
  }
  return ledger.paid;
}

}  // namespace quorvel
