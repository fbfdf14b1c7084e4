#pragma once
// The month-by-month Canadian mortgage schedule: each payment split into
// interest and principal with the balance left, and the totals to date.
//   100000, 10%, 25 years -> month 1: 816.48, 78.00, 99,922.00;
//       totals after year 1: 9,754.62 and 979.23; month 300 balance -0.0079...
//
// Calling order: scheduleProblem (none), scheduleTerms, then a
// ScheduleMonths: while not done, payMonth, show the row, splitNextPayment.

#include "figures/canadian_payment.h"

namespace quorvel {

// The longest term, either way, whose 12 * termYears months fit 16 bits.
inline constexpr Integer MaxScheduleTermYears = 2730;

// The three figures as the form stores them.
struct ScheduleEntries {
  double loanAmount = 0;
  float interestPercent = 0;
  Integer termYears = 0;
};

// Why entries none of which is zero still cannot make a schedule.
enum class ScheduleProblem { None, TermBeyondSixteenBitMonths, RateAtOrBelowMinusTwoHundred };

ScheduleProblem scheduleProblem(const ScheduleEntries& entries);

// One paid month. None of the figures is ever rounded to the cent.
struct ScheduleMonth {
  Integer month = 0;
  double interest = 0;         // the payment's interest part
  double principal = 0;        // the payment's principal part
  double balance = 0;          // still owed after it
  double interestToDate = 0;   // from month 1, never reset at a year end
  double principalToDate = 0;  // from month 1, never reset at a year end
  bool yearEnd = false;        // month 12, 24, ...: the totals to date follow
};

// month / 12 is a whole number: 12, 24, ... (and 0).
bool isYearEnd(Integer month);

// The months of one schedule, 12 * termYears of them (none for a negative
// term), produced one at a time.
class ScheduleMonths {
 public:
  // Before month 1: the whole amount owed and month 1's split.
  ScheduleMonths(const ScheduleEntries& entries, const ScheduleTerms& terms);

  bool done() const { return paid_ >= monthCount_; }
  // Pays the month whose split is held: the sums to date and the balance.
  ScheduleMonth payMonth();
  // The next payment's split, from the balance now owed.
  void splitNextPayment();

 private:
  ScheduleTerms terms_;
  Integer monthCount_ = 0;  // at most 32760, so the count of months paid cannot wrap
  Integer paid_ = 0;
  double balance_ = 0;
  double monthInterest_ = 0;   // the next payment's interest part
  double monthPrincipal_ = 0;  // the next payment's principal part
  double interestToDate_ = 0;
  double principalToDate_ = 0;
};

}  // namespace quorvel
