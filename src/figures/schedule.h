#pragma once
// The month-by-month Canadian mortgage schedule: each payment split into
// interest and principal with the balance left, and the totals to date.
//   100000, 10%, 25 years -> month 1: 816.48, 78.00, 99,922.00;
//       totals after year 1: 9,754.62 and 979.23; month 300 balance -0.0079...
//
// Calling order: scheduleProblem (none), scheduleTerms, beginSchedule, then
// forEachScheduleMonth.

#include <functional>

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
};

// month / 12 is a whole number: 12, 24, ... (and 0).
bool isYearEnd(Integer month);

// One schedule's ledger between two months.
struct ScheduleLedger {
  ScheduleTerms terms;
  Integer monthCount = 0;    // 12 * termYears: at most 32760, so the count of months paid cannot wrap
  ScheduleMonth paid;        // the last month paid; month 0, the whole amount owed, before month 1
  double nextInterest = 0;   // the next payment's interest part
  double nextPrincipal = 0;  // the next payment's principal part
};

// Before month 1: the whole amount owed and month 1's split. The start of
// forEachScheduleMonth, apart so that a fault in that split comes before a
// screen sets out the months.
ScheduleLedger beginSchedule(const ScheduleEntries& entries, const ScheduleTerms& terms);

// What a year end's callback asks of the run.
enum class AfterYearEnd { Continue, End };

// The months of a begun schedule in their order, monthCount of them (none for
// a negative term): each month is paid (the sums to date and the balance) and
// handed to onMonth, then the next payment is split from the balance now
// owed, then at a year end onYearEnd gets the same month and may end the run
// there. So a fault in the split comes after its month's row and before the
// year's totals. Gives the last month paid (month 0 when none was).
ScheduleMonth forEachScheduleMonth(ScheduleLedger ledger, const std::function<void(const ScheduleMonth&)>& onMonth,
                                   const std::function<AfterYearEnd(const ScheduleMonth&)>& onYearEnd = {});

}  // namespace quorvel
