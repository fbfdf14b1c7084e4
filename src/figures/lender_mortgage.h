#pragma once
// The mortgage as a Canadian lender runs it: money in whole cents, exact;
// the periodic rate and the payment in Extended, each step one correctly
// rounded operation; every cent rounded halves away from zero.
//
//   $100,000.00 at 6%, 25 years, monthly, compounded semi-annually -> $639.81
//   $200,000.00 at 7.5%, 15 years: monthly $1,841.03, bi-weekly $848.30
//
// Calling order: lenderTerms (check its problem), then forEachMortgagePeriod
// or forEachMortgageYear, which give the rows in order and their tally;
// summarizeMortgage runs it all for the summary alone. largestAmountFor
// answers the other way round: the amount a payment carries.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/number.h"

namespace quorvel {

using Cents = std::int64_t;

// The largest amount a mortgage or a prepayment may have: every figure,
// interest and payment included, then stays well inside the 2^53 cents that
// convert exactly between Extended and whole numbers.
inline constexpr Cents MaxMortgageCents = 999'999'999'999'99;
inline constexpr int MaxAmortizationYears = 100;

// Accelerated payments come 26 or 52 times a year, each a half or a quarter
// of the monthly payment, so a year pays what 13 months would.
enum class PaymentFrequency { Monthly, SemiMonthly, BiWeekly, Weekly, AcceleratedBiWeekly, AcceleratedWeekly };
// Fixed-rate mortgages in Canada compound semi-annually; variable ones often monthly.
enum class Compounding { SemiAnnual, Monthly };

// A prepayment made once, right after payment `afterPayment` (1 or later).
struct LumpSum {
  Cents amount = 0;
  int afterPayment = 0;
};

// At the end of a term the balance renews at a new rate for `years` more
// years (as many as the first term's if left out).
struct Renewal {
  Extended ratePercent = 0;
  std::optional<int> years;
};

struct LenderMortgage {
  Cents amount = 0;
  Extended ratePercent = 0;  // the annual rate as given: 7.5
  // 0 with a chosen payment: it is paid until the loan is paid off.
  int amortizationYears = 0;
  PaymentFrequency frequency = PaymentFrequency::Monthly;
  Compounding compounding = Compounding::SemiAnnual;
  std::optional<int> termYears;  // the figures a renewal is made on, when asked for
  Cents extraEachPayment = 0;
  Cents annualLumpSum = 0;       // after payments n, 2n, ...
  std::vector<LumpSum> lumpSums;  // in any order; two at one payment add up
  // The borrower's regular payment in place of the lender's, where the
  // amortization is 0; 0 for the lender's.
  Cents chosenPayment = 0;
  std::vector<Renewal> renewals;  // one after another, from the first term's end
  // The rate a borrower is tested at: the greater of the rate plus the
  // buffer and the floor.
  Extended qualifyingFloorPercent = 5.25;
  Extended qualifyingBufferPercent = 2;

  bool hasPrepayments() const { return extraEachPayment > 0 || annualLumpSum > 0 || !lumpSums.empty(); }
};

// A half or a quarter of the monthly payment.
bool isAccelerated(PaymentFrequency frequency);
// 12, 24, 26 or 52.
int paymentsPerYear(PaymentFrequency frequency);

// The value in cents rounded to a whole cent, halves away from zero:
// 12.5 -> 13, -12.5 -> -13, 12.49999 -> 12.
Cents roundToCent(Extended cents);

// The periodic rate of figures/rates.h with C = 2 or 12: semi-annual,
// ((1 + (R / 100) / 2) ^ (2 / n)) - 1; monthly and paid monthly, exactly
// (R / 100) / 12. 6%, semi-annual, n = 12 -> 0.00493862...
Extended periodicRate(Extended ratePercent, Compounding compounding, int paymentsPerYear);

// The lender's regular payment on one rate, frequency, compounding and
// amortization, for any amount: (L * i) / (1 - (1 + i) ^ -N) rounded to a
// cent, N = n * years (L / N at 0%); accelerated, the monthly payment
// divided by 2 or 4, rounded. The power is worked out once, so many amounts
// cost a multiplication and a division each.
class LenderPayment {
 public:
  LenderPayment(Extended ratePercent, Compounding compounding, PaymentFrequency frequency, int years);
  Cents of(Cents amount) const;

 private:
  Extended rate_;          // i of the payments levelled over: monthly for the accelerated
  Extended annuityShare_;  // 1 - (1 + i) ^ -N
  int count_;              // N
  int share_;              // 1, or 2 or 4 for the accelerated
};

// Why a mortgage cannot be run: its regular payment (a chosen one with the
// extra paid with each payment) does not exceed the first period's interest,
// so the balance would never come down; or a chosen payment takes more than
// MaxAmortizationYears to pay it off.
enum class MortgageProblem { None, PaymentNeverPaysOff, PaymentTooSlow };

struct MortgageTerms {
  int paymentsPerYear = 0;  // n
  Extended periodicRate;    // i
  Cents payment = 0;        // the regular payment
  Cents firstInterest = 0;  // the interest of payment 1
  MortgageProblem problem = MortgageProblem::None;
};

// The lender's payment of the amount over the amortization, or the chosen one.
MortgageTerms lenderTerms(const LenderMortgage& mortgage);

// Why no amount answers a payment: no loan of a cent or more has a lender's
// payment that is at most it and pays the loan off; none has among the
// payments searched, down to lowestPaymentSearched; or even the largest
// amount's payment is less than it.
enum class AffordabilityProblem { None, NoLoan, NoLoanNear, BeyondLargestAmount };

// How many payments, a cent apart, the search for a loan that is paid off
// goes down from the one given: $100.00 of them, a few milliseconds at
// most. Past a few hundred the rate and amortization leave a fraction of a
// cent to principal so rarely that a shorter amortization is the answer.
inline constexpr int MaxPaymentBandsSearched = 10'000;

struct Affordability {
  Cents amount = 0;  // the largest amount whose lender's payment is at most the one given
  AffordabilityProblem problem = AffordabilityProblem::None;
  Cents largestPayment = 0;         // the payment of MaxMortgageCents, for BeyondLargestAmount
  Cents lowestPaymentSearched = 0;  // for NoLoanNear: every payment from it up is all interest
};

// The largest amount in whole cents whose lender's payment on the offer's
// rate, frequency, compounding and amortization (its amount is not read)
// is at most `payment` and more than its first interest, so that it is paid off:
//   $2,000.00 a month at 5%, 25 years, compounded semi-annually -> $343,876.86
//   $4,803.50 at 20%, 100 years -> $299,994.67, whose payment is $4,803.48:
//     every larger amount's payment is all interest
Affordability largestAmountFor(const LenderMortgage& offer, Cents payment);

// One payment, with the prepayment made after it.
struct MortgagePeriod {
  int number = 0;  // 1, 2, ...
  int year = 0;    // payments (year - 1) * n + 1 to year * n
  int term = 1;    // one more at each term's end
  Cents regularPayment = 0;  // the term's, which `payment` is but where it clears the balance
  Cents payment = 0;
  Cents interest = 0;
  Cents principal = 0;   // payment - interest
  Cents prepayment = 0;  // never more than was left
  Cents balance = 0;     // after the payment and the prepayment
};

// The sums of one year of payments.
struct MortgageYear {
  int year = 0;
  int payments = 0;
  Cents interest = 0;
  Cents principal = 0;
  Cents prepayment = 0;
  Cents balance = 0;  // at the year's end
};

// The sums of one term: the first, each renewal, and with the renewals
// over, the rest of the amortization at the last rate and payment.
struct MortgageTermSummary {
  int term = 0;          // 1, 2, ...
  int firstPayment = 0;  // its first payment's number
  int years = 0;         // as asked, cut at the end of the amortization; the rest: what is left of it
  Cents payment = 0;     // its regular payment
  Cents interest = 0;
  Cents principal = 0;
  Cents prepayment = 0;
  Cents balance = 0;  // at its end
};

// What a whole mortgage comes to.
struct MortgageSummary {
  Cents payment = 0;      // the regular payment
  Cents lastPayment = 0;  // the one that clears the balance
  int payments = 0;
  int payoffYears = 0;    // payments / n
  int payoffPeriods = 0;  // payments % n, beyond the whole years
  // The amortization, or paid until paid off, the payoff years with a part
  // year counted as a year.
  int amortizationYears = 0;
  Cents totalInterest = 0;
  Cents totalPaid = 0;  // payments and prepayments: amount + total interest
  // With a term: the balance after n * term payments and the interest paid until then.
  std::optional<Cents> termBalance;
  std::optional<Cents> termInterest;
  // With a term: one entry a term that began.
  std::vector<MortgageTermSummary> terms;
  // With prepayments: against the same mortgage without them.
  std::optional<Cents> interestSaved;
  std::optional<int> paymentsSaved;
};

// The summary of the payments as they come. summary() adds the savings,
// which take a second run, of the mortgage without its prepayments: it is
// worked out only where the summary is shown.
class MortgageTally {
 public:
  MortgageTally(const LenderMortgage& mortgage, const MortgageTerms& terms);
  void add(const MortgagePeriod& period);
  // After the last payment.
  MortgageSummary summary() const;

 private:
  void addToTerm(const MortgagePeriod& period);
  int yearsOf(const MortgageTermSummary& term, int amortizationYears) const;

  const LenderMortgage& mortgage_;
  MortgageTerms terms_;
  MortgageSummary summary_;
};

// The rows of a mortgage whose terms have no problem, in order, until the
// balance is 0.00. Each payment is the regular one, or balance + interest
// when that is less; the amortization's last payment (n * amortization) is
// balance + interest whatever it comes to, a few cents more or less than the
// regular one, so the loan ends on time although the payment was rounded.
// Prepayments and accelerated payments end it sooner. With a term, each
// renewal at its end gives the rest its rate and, on the balance left over
// the years left, its lender's payment.
//   350,000.00 at 4.89%, 30 years, monthly -> 359 payments of 1,844.99, the 360th
//   1,848.45 (not a 361st of 3.47)
// Each gives the tally of the payments (the mortgage must outlive it).
MortgageTally forEachMortgagePeriod(const LenderMortgage& mortgage, const MortgageTerms& terms,
                                    const std::function<void(const MortgagePeriod&)>& onPeriod);
// Year k of payments (k - 1) * n + 1 to k * n; the last year may be short.
MortgageTally forEachMortgageYear(const LenderMortgage& mortgage, const MortgageTerms& terms,
                                  const std::function<void(const MortgageYear&)>& onYear);

// For a mortgage whose terms have no problem.
MortgageSummary summarizeMortgage(const LenderMortgage& mortgage, const MortgageTerms& terms);

}  // namespace quorvel
