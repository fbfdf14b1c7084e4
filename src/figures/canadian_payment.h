#pragma once
// The Canadian monthly payment: interest compounded half-yearly, paid monthly.
// The monthly factor is j = (1 + r/2)^ONE_SIXTH_SINGLE - 1 and the payment on
// an amount A over y years is A * j / (1 - (1 + r/2)^(-2y)).
//
// Two computation variants, one per mortgage screen, differ in operand
// formats, in the order of operations and in how the totals are formed; each
// screen's figures come only from its own variant:
//
//   comparisonFigures(100000, 0.1, 25) -> payment 894.487251699822,
//       total payments 268346.17 (truncated to the cent), interest 168346.17
//   scheduleTerms(100000, 10.0f, 25)   -> payment 894.4872617299103,
//       total interest 168346.1785189731 (not rounded)

#include "core/number.h"

namespace quorvel {

// The single nearest one sixth, 0.16666667163372039794921875: slightly more
// than 1/6, and every mortgage figure follows from exactly this exponent.
inline constexpr float ONE_SIXTH_SINGLE = 1.0f / 6.0f;

// Why a loan has no payment: a zero term (or one too short to discount
// anything), a zero rate (or one too close to zero for the monthly factor to
// differ from 1), or 1 + r/2 not positive (-200% or below).
enum class PaymentGap { None, ZeroTerm, ZeroRate, RateAtOrBelowMinusTwoHundred };

// The half-yearly factor b = 1 + r/2 of both variants; there is a payment
// only while it is positive.
Extended halfYearFactor(Extended rateFraction);

// One row of the comparison table. A loan without a payment never faults:
// `gap` says why, and the three figures are 0.
struct ComparisonFigures {
  PaymentGap gap = PaymentGap::None;
  Extended monthlyFactor = 0;  // j, never stored: kept in extended precision
  double monthlyPayment = 0;
  double totalInterest = 0;  // totalPayments - loanAmount
  double totalPayments = 0;  // 12 * termYears payments, rounded down to the cent
};

// A fractional term gives a fractional number of half-years (25.5 -> 51);
// a negative term gives a negative payment:
//   comparisonFigures(100000, 0.1, -5) -> -1298.29..., 77897.11, -22102.89
ComparisonFigures comparisonFigures(double loanAmount, double rateFraction, float termYears);

// The figures of one detailed schedule.
struct ScheduleTerms {
  float rateFraction = 0;     // interestPercent / 100: 10 -> 0.100000001490116...
  double monthlyFactor = 0;   // j, stored
  double discountFactor = 0;  // 1 / (1 + r/2)^(2 * termYears)
  double monthlyPayment = 0;
  double totalInterest = 0;  // 12 * termYears payments less the principal, unrounded
};

// The rate fraction the schedule works with: interestPercent / 100, a single.
float scheduleRateFraction(float interestPercent);

// Requires a rate above -200% (halfYearFactor(scheduleRateFraction(p)) > 0);
// a term of 0, like any rate so small that 1 - discountFactor is 0, is the
// "Division by zero" fault. 2 * termYears is 16-bit integer arithmetic.
ScheduleTerms scheduleTerms(double loanAmount, float interestPercent, Integer termYears);

}  // namespace quorvel
