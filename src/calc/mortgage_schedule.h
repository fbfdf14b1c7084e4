#pragma once
// Menu entry 4: the month-by-month Canadian mortgage schedule: each payment
// split into interest and principal with the balance left, a year per
// screen closed by the totals to date, and on request the same on paper.
//   100000, 10%, 25 years -> month 1: 816.48, 78.00, 99,922.00;
//       totals after year 1: 9,754.62 and 979.23; month 300 balance -0.0079...

#include <string_view>

#include "calc/canadian_payment.h"
#include "forms/session.h"

namespace quorvel {

// The longest term, either way, whose 12 * termYears months fit 16 bits.
inline constexpr Integer MaxScheduleTermYears = 2730;

// The running figures of the schedule. None is ever rounded to the cent.
struct ScheduleLedger {
  double balance = 0;          // still owed after the month last paid
  double monthInterest = 0;    // the next payment's interest part
  double monthPrincipal = 0;   // the next payment's principal part
  double interestToDate = 0;   // from month 1, never reset at a year end
  double principalToDate = 0;  // from month 1, never reset at a year end
};

// Before month 1: the whole amount owed and month 1's split.
ScheduleLedger openLedger(double loanAmount, const ScheduleTerms& terms);
// Pays the month whose split the ledger holds: the sums to date and the balance.
void payMonth(ScheduleLedger& ledger);
// The next payment's split, from the balance now owed.
void splitNextPayment(ScheduleLedger& ledger, const ScheduleTerms& terms);

// month / 12 is a whole number: 12, 24, ... (and 0).
bool isYearEnd(Integer month);

// Why the form's figures cannot make a schedule even though none is zero,
// or an empty text when they can.
std::string_view scheduleRefusal(float interestPercent, Integer termYears);

void MortgageSchedule(Session& session);

}  // namespace quorvel
