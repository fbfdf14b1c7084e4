#pragma once
// The time value of money, as a financial calculator's five keys: the
// number of payments n, the nominal annual rate, the present value, the
// payment and the future value, any one solved from the other four. Money
// received is positive, money paid negative; the figures balance when
//
//   pv (1+i)^n + pmt (1 + i b) ((1+i)^n - 1) / i + fv = 0
//
// (with i = 0: pv + pmt n + fv = 0), i the periodic rate of figures/rates.h
// and b = 1 when payments come at the start of each period. Every step is
// one correctly rounded Extended operation, in the order written.
//
//   n 360, rate 6, pv 100000, fv 0, solve pmt           -> -599.55
//   n 300, rate 6 compounded twice a year, pv 100000     -> -639.81
//   rate 6, pv 100000, pmt -400, fv 0, solve n           -> refused: the
//     payment -400.00 does not cover the interest of 500.00 a period

#include <cstdint>
#include <optional>
#include <variant>

#include "core/number.h"

namespace quorvel {

enum class TimeValueKey { Payments, Rate, PresentValue, Payment, FutureValue };

struct TimeValue {
  Extended payments = 0;     // n, which may be fractional
  Extended ratePercent = 0;  // the nominal annual rate
  Extended presentValue = 0;
  Extended payment = 0;
  Extended futureValue = 0;
  int paymentsPerYear = 12;
  int compoundingsPerYear = 12;
  bool atBeginning = false;  // payments at the start of each period
};

// A question as asked: the figures given, nothing for those left out, and
// the key to solve if named.
struct TimeValueQuestion {
  std::optional<Extended> payments;
  std::optional<Extended> ratePercent;
  std::optional<Extended> presentValue;
  std::optional<Extended> payment;
  std::optional<Extended> futureValue;
  std::optional<TimeValueKey> solve;
  int paymentsPerYear = 12;
  std::optional<int> compoundingsPerYear;  // as often as paid when left out
  std::optional<bool> atBeginning;         // the command line's when left out
};

// A solved figure, rounded as it is shown: money in whole cents (halves
// away from zero), n and the rate in millionths (the rate's of a percent).
struct TimeValueSolution {
  std::int64_t rounded = 0;
  // For n: the whole number of payments, the smallest not below n (n within
  // 1e-9 of a whole number counts as that number).
  std::int64_t wholePayments = 0;
};

// Why a question has no answer.
enum class TimeValueProblem {
  NoPaymentsPerYear,      // P is 0 or less
  NoCompounding,          // C is 0 or less
  NoPayments,             // n is 0 or less, and it is not the figure solved
  RateAtOrBelowFloor,     // 1 + R / (100 C) is 0 or less: no periodic rate
  PaymentShortOfInterest, // solving n: the payment never repays the balance
  NoPaymentCount,         // solving n: no positive n balances the figures
  NoRate,                 // no rate in (-100%, 10,000%] balances them
  ManyRates,              // more than one does
  BeyondRange,            // the figure solved is 10^15 or more in size
};

struct TimeValueRefusal {
  TimeValueProblem problem;
  // For PaymentShortOfInterest, in cents: the payment, and the interest of
  // a period on the present value (on what is left of it after a payment
  // at the start of the period).
  std::int64_t payment = 0;
  std::int64_t interest = 0;
  // For NoRate, where a rate that balances the figures lies when the
  // balance's sign beyond an end of the range tells: 1 above 10,000%, -1
  // below -100%; 0 when neither end tells.
  int outsideRange = 0;
};

using TimeValueAnswer = std::variant<TimeValueSolution, TimeValueRefusal>;

// The periodic rate of the entries' rate, compounding and payments a year.
Extended timeValuePeriodicRate(const TimeValue& entries);

// Solves `key` from the other four figures (the entries' own value of
// `key` is not read); a question without one answer is refused with the
// reason.
TimeValueAnswer solveTimeValue(const TimeValue& entries, TimeValueKey key);

// value * scale to the nearest whole number, halves away from zero: money in
// cents with 100, n and rates in millionths with 1000000. Beyond 10^17 is
// the "Overflow" fault.
std::int64_t scaledWhole(Extended value, int scale);

// The smallest whole number not below n, n within 1e-9 of a whole number
// counting as that number: 359.9999999995 -> 360, 359.2 -> 360.
std::int64_t wholePaymentsOf(Extended payments);

}  // namespace quorvel
