#pragma once
// A savings plan as a bank's deposit account runs it: money in whole cents,
// exact; the periodic rate in Extended (figures/rates.h); each period's
// interest the balance times that rate, rounded to the cent halves away from
// zero, and the deposit made at the period's end (or, with atBeginning, at
// its start, so it earns that period's interest too).
//
//   $0 start, $100.00 a month at 6% compounded monthly, 1 month  -> $100.00
//   the same, 2 months: interest 0.50 on 100.00                    -> $200.50
//   --begin, 1 month: 100.00 deposited first, interest 0.50        -> $100.50
//
// Calling order: forEachSavingsPeriod or forEachSavingsYear give the rows in
// order and their totals; summarizeSavings runs it all for the totals alone.
// depositForTarget and periodsToTarget answer the plan asked the other way.

#include <functional>
#include <optional>

#include "core/number.h"
#include "figures/lender_mortgage.h"

namespace quorvel {

// The largest balance worked out: as a mortgage's amount, so every product
// of a balance and a rate stays exact in whole cents.
inline constexpr Cents MaxSavingsCents = MaxMortgageCents;
inline constexpr int MaxSavingsYears = 100;

struct SavingsPlan {
  Cents start = 0;    // in the account before the first period
  Cents deposit = 0;  // each period
  Extended ratePercent = 0;  // the nominal annual rate: 4 is 4%
  int paymentsPerYear = 12;      // deposits (and periods) a year
  int compoundingsPerYear = 12;  // how often the rate compounds
  bool atBeginning = false;      // the deposit at the start of each period
  int periods = 0;
  // The annual inflation rate in percent, for each balance in today's dollars.
  std::optional<Extended> inflationPercent;
};

// One period, or one year of them (number: the year's last period; deposit
// and interest: the year's sums).
struct SavingsPeriod {
  int number = 0;  // 1, 2, ...
  int year = 0;    // periods (year - 1) * n + 1 to year * n
  Cents deposit = 0;
  Cents interest = 0;
  Cents balance = 0;  // after the period's interest and deposit
  // The balance divided by (1 + I/100)^(number / n), to the cent; with inflation only.
  std::optional<Cents> realBalance;
};

struct SavingsTotals {
  Cents deposit = 0;  // each period's
  int periods = 0;
  Cents deposited = 0;  // the deposits alone, the start not among them
  Cents interest = 0;
  Cents balance = 0;  // start + deposited + interest
  std::optional<Cents> realBalance;
};

// The plan's i: periodicRate(R, compoundings, deposits a year).
Extended savingsPeriodicRate(const SavingsPlan& plan);

// The rows of the plan's periods in order. A balance beyond MaxSavingsCents
// throws Failure saying so, after the rows before it.
SavingsTotals forEachSavingsPeriod(const SavingsPlan& plan, const std::function<void(const SavingsPeriod&)>& onPeriod);
// Year k of periods (k - 1) * n + 1 to k * n; the last year may be short.
SavingsTotals forEachSavingsYear(const SavingsPlan& plan, const std::function<void(const SavingsPeriod&)>& onYear);
SavingsTotals summarizeSavings(const SavingsPlan& plan);

// The smallest deposit in whole cents (the plan's own is not read) whose
// final balance after plan.periods is at least `target`; nothing when no
// deposit up to MaxSavingsCents reaches it.
//   $100,000.00 in 15 years at 4% compounded monthly, deposits monthly -> $406.36
std::optional<Cents> depositForTarget(const SavingsPlan& plan, Cents target);

// The first number of periods (the plan's own count is not read) after which
// the balance is at least `target`: 0 when the start already is; nothing when
// it is not within `mostPeriods`.
std::optional<int> periodsToTarget(const SavingsPlan& plan, Cents target, int mostPeriods);

// The first period whose balance passes MaxSavingsCents; nothing when none
// does. The answer for a target at or just below MaxSavingsCents may reach
// it only by passing MaxSavingsCents.
std::optional<int> periodPastMaxSavings(const SavingsPlan& plan);

}  // namespace quorvel
