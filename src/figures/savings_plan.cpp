#include "figures/savings_plan.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <variant>

#include "core/program_end.h"
#include "figures/rates.h"
#include "figures/time_value.h"

namespace quorvel {

namespace {

// The balance from period to period: while periods are left, next.
class SavingsPeriods {
 public:
  explicit SavingsPeriods(const SavingsPlan& plan)
      : plan_(plan), rate_(savingsPeriodicRate(plan)), balance_(plan.start) {}

  SavingsPeriod next() {
    SavingsPeriod period;
    period.number = ++done_;
    period.year = (done_ - 1) / plan_.paymentsPerYear + 1;
    period.deposit = plan_.deposit;
    if (plan_.atBeginning) balance_ += period.deposit;
    period.interest = roundToCent(Extended(balance_) * rate_);
    balance_ += period.interest;
    if (!plan_.atBeginning) balance_ += period.deposit;
    period.balance = balance_;
    return period;
  }

 private:
  const SavingsPlan& plan_;
  Extended rate_;
  Cents balance_;
  int done_ = 0;
};

// A balance, real or not, beyond MaxSavingsCents ends the plan.
[[noreturn]] void failBeyondRange(std::string_view what, int period) {
  static_assert(MaxSavingsCents == 999'999'999'999'99, "the message names the largest balance");
  throw Failure(std::string(what) + " passes $999,999,999,999.99 in period " + std::to_string(period) +
                ", more than is worked out");
}

// A period's balance stays within MaxSavingsCents. One period past it is
// still far below the 2^53 cents that roundToCent rounds exactly: a rate
// of at most 100% a period at most doubles it.
void requireWithinRange(const SavingsPeriod& period) {
  if (period.balance > MaxSavingsCents) failBeyondRange("the balance", period.number);
}

// The balance in today's dollars after `periods`: divided by the inflation
// of the years elapsed, periods / n of them.
std::optional<Cents> realBalanceOf(const SavingsPlan& plan, Cents balance, int periods) {
  if (!plan.inflationPercent) return std::nullopt;
  const Extended inflationFraction = *plan.inflationPercent / 100;
  const Extended yearlyGrowth = 1 + inflationFraction;
  const Extended yearsElapsed = Extended(periods) / Extended(plan.paymentsPerYear);
  const Extended priceLevel = power(yearlyGrowth, yearsElapsed);
  const Extended realCents = Extended(balance) / priceLevel;
  // Deflation over many years can multiply a balance beyond any figure.
  if (!(realCents <= Extended(MaxSavingsCents))) failBeyondRange("the balance in today's dollars", periods);
  return roundToCent(realCents);
}

void addTo(SavingsTotals& totals, const SavingsPeriod& period) {
  totals.periods = period.number;
  totals.deposited += period.deposit;
  totals.interest += period.interest;
  totals.balance = period.balance;
}

// Whether the plan's balance after its periods is at least `target`.
bool reaches(const SavingsPlan& plan, Cents target) {
  SavingsPeriods periods(plan);
  // At a rate of 0 or more no period lowers the balance, so once at the
  // target it stays there.
  const bool neverFalls = !(savingsPeriodicRate(plan) < 0);
  Cents balance = plan.start;
  for (int k = 0; k < plan.periods; ++k) {
    const SavingsPeriod period = periods.next();
    balance = period.balance;
    if (neverFalls && balance >= target) return true;
    // At any rate the balances run one way: a period is a non-decreasing map
    // of the balance (see depositForTarget), so once a period raises it, no
    // later one lowers it. A balance past MaxSavingsCents is above the start
    // (at most that), so it ends at least there, past the target (at most
    // that too): the deposit reaches it, and the balances beyond what is
    // worked out need not be.
    if (balance > MaxSavingsCents) return true;
  }
  return balance >= target;
}

}  // namespace

Extended savingsPeriodicRate(const SavingsPlan& plan) {
  return periodicRate(plan.ratePercent, plan.compoundingsPerYear, plan.paymentsPerYear);
}

SavingsTotals forEachSavingsPeriod(const SavingsPlan& plan, const std::function<void(const SavingsPeriod&)>& onPeriod) {
  SavingsTotals totals;
  totals.deposit = plan.deposit;
  totals.balance = plan.start;
  SavingsPeriods periods(plan);
  for (int k = 0; k < plan.periods; ++k) {
    SavingsPeriod period = periods.next();
    requireWithinRange(period);
    period.realBalance = realBalanceOf(plan, period.balance, period.number);
    addTo(totals, period);
    onPeriod(period);
  }
  totals.realBalance = realBalanceOf(plan, totals.balance, totals.periods);
  return totals;
}

SavingsTotals forEachSavingsYear(const SavingsPlan& plan, const std::function<void(const SavingsPeriod&)>& onYear) {
  SavingsPeriod year;
  return forEachSavingsPeriod(plan, [&](const SavingsPeriod& period) {
    year.number = period.number;
    year.year = period.year;
    year.deposit += period.deposit;
    year.interest += period.interest;
    year.balance = period.balance;
    year.realBalance = period.realBalance;
    if (period.number % plan.paymentsPerYear != 0 && period.number != plan.periods) return;
    onYear(year);
    year = {};
  });
}

SavingsTotals summarizeSavings(const SavingsPlan& plan) {
  return forEachSavingsPeriod(plan, [](const SavingsPeriod&) {});
}

std::optional<Cents> depositForTarget(const SavingsPlan& plan, Cents target) {
  // Why the search below finds the smallest deposit: the final balance never
  // falls as the deposit grows. A period takes a balance b >= 0 to
  // f(b) = b + round(b i) (plus the deposit, before or after), with i > -1.
  // For i >= 0, round(x) never falls as x grows, so f(b + 1) >= f(b) + 1.
  // For -1 < i < 0, b i <= 0, and on x <= 0 rounding halves away from zero
  // gives round(x - 1) = round(x) - 1, so round((b + 1) i) >= round(b i - 1)
  // = round(b i) - 1 and f(b + 1) >= f(b); f(b) >= 0 as round(b i) >=
  // round(-b) = -b. Each period is thus a non-decreasing map of a balance
  // that stays at 0 or more, a larger deposit adds at least as much in each,
  // and so by induction every balance, the last included, is non-decreasing
  // in the deposit. Then if `lacking` falls short and `enough` reaches the
  // target, every deposit up to `lacking` falls short, and the bisection
  // ends with enough = lacking + 1: the smallest that reaches it.
  SavingsPlan candidate = plan;
  candidate.inflationPercent.reset();
  const auto reachesWith = [&](Cents deposit) {
    candidate.deposit = deposit;
    return reaches(candidate, target);
  };
  // The annuity's deposit, without the rounding of each period's interest,
  // is within a few cents of the answer: the search starts there.
  // Money put in is negative to the solver, money taken out positive.
  TimeValue annuity;
  annuity.payments = plan.periods;
  annuity.ratePercent = plan.ratePercent;
  annuity.presentValue = -(Extended(plan.start) / 100);
  annuity.futureValue = Extended(target) / 100;
  annuity.paymentsPerYear = plan.paymentsPerYear;
  annuity.compoundingsPerYear = plan.compoundingsPerYear;
  annuity.atBeginning = plan.atBeginning;
  const TimeValueAnswer answer = solveTimeValue(annuity, TimeValueKey::Payment);
  Cents guess = 0;
  if (const auto* solved = std::get_if<TimeValueSolution>(&answer)) {
    guess = std::clamp<Cents>(-solved->rounded, 0, MaxSavingsCents);
  }
  // lacking falls short (-1 stands for below 0), enough reaches the target;
  // the steps double away from the guess until both are known.
  Cents lacking = guess;
  Cents enough = guess;
  Cents step = 1;
  if (reachesWith(guess)) {
    for (lacking = guess - step; lacking >= 0 && reachesWith(lacking); lacking = enough - step) {
      enough = lacking;
      step *= 2;
    }
    lacking = std::max<Cents>(lacking, -1);
  } else {
    for (enough = guess + step; enough < MaxSavingsCents && !reachesWith(enough); enough = lacking + step) {
      lacking = enough;
      step *= 2;
    }
    if (enough >= MaxSavingsCents) {
      enough = MaxSavingsCents;
      if (!reachesWith(enough)) return std::nullopt;
    }
  }
  while (enough - lacking > 1) {
    const Cents middle = lacking + (enough - lacking) / 2;
    (reachesWith(middle) ? enough : lacking) = middle;
  }
  return enough;
}

std::optional<int> periodPastMaxSavings(const SavingsPlan& plan) {
  SavingsPeriods periods(plan);
  for (int k = 0; k < plan.periods; ++k) {
    const SavingsPeriod period = periods.next();
    if (period.balance > MaxSavingsCents) return period.number;
  }
  return std::nullopt;
}

std::optional<int> periodsToTarget(const SavingsPlan& plan, Cents target, int mostPeriods) {
  if (plan.start >= target) return 0;
  SavingsPlan run = plan;
  run.periods = mostPeriods;
  SavingsPeriods periods(run);
  for (int k = 0; k < mostPeriods; ++k) {
    // A balance beyond MaxSavingsCents is past the target (at most that)
    // already, so the range is checked only after the target.
    const SavingsPeriod period = periods.next();
    if (period.balance >= target) return k + 1;
    requireWithinRange(period);
  }
  return std::nullopt;
}

}  // namespace quorvel
