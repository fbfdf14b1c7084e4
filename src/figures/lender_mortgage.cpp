#include "figures/lender_mortgage.h"

#include <algorithm>

namespace quorvel {

namespace {

bool isAccelerated(PaymentFrequency frequency) {
  return frequency == PaymentFrequency::AcceleratedBiWeekly || frequency == PaymentFrequency::AcceleratedWeekly;
}

// Every cent figure stays below 2^53, so the double between Extended and the
// whole number is exact.
Cents wholeCents(Extended whole) { return static_cast<Cents>(static_cast<double>(whole)); }

// (L * i) / (1 - (1 + i) ^ -N), one Extended operation a step, rounded to a cent.
Cents levelPayment(Cents amount, Extended rate, int paymentCount) {
  if (rate == 0) return roundToCent(Extended(amount) / Extended(paymentCount));
  const Extended interestPart = Extended(amount) * rate;
  const Extended growth = 1 + rate;
  const Extended discount = power(growth, Extended(-paymentCount));
  const Extended annuityShare = 1 - discount;
  return roundToCent(interestPart / annuityShare);
}

Cents interestOn(Cents balance, Extended rate) { return roundToCent(Extended(balance) * rate); }

}  // namespace

int paymentsPerYear(PaymentFrequency frequency) {
  switch (frequency) {
    case PaymentFrequency::Monthly:
      return 12;
    case PaymentFrequency::SemiMonthly:
      return 24;
    case PaymentFrequency::BiWeekly:
    case PaymentFrequency::AcceleratedBiWeekly:
      return 26;
    case PaymentFrequency::Weekly:
    case PaymentFrequency::AcceleratedWeekly:
      return 52;
  }
  return 12;
}

Cents roundToCent(Extended cents) {
  if (cents < 0) return -roundToCent(-cents);
  const Extended whole = floorOf(cents);
  // Exact: the fraction has no more bits than the value.
  const Extended fraction = cents - whole;
  return wholeCents(fraction >= Extended(0.5) ? whole + 1 : whole);
}

Extended periodicRate(Extended ratePercent, Compounding compounding, int paymentsPerYear) {
  const int compoundingsPerYear = compounding == Compounding::SemiAnnual ? 2 : 12;
  const Extended rateFraction = ratePercent / 100;
  const Extended compoundingRate = rateFraction / compoundingsPerYear;
  const Extended compoundingFactor = 1 + compoundingRate;
  const Extended exponent = Extended(compoundingsPerYear) / Extended(paymentsPerYear);
  return power(compoundingFactor, exponent) - 1;
}

MortgageTerms lenderTerms(const LenderMortgage& mortgage) {
  MortgageTerms terms;
  terms.paymentsPerYear = paymentsPerYear(mortgage.frequency);
  terms.periodicRate = periodicRate(mortgage.ratePercent, mortgage.compounding, terms.paymentsPerYear);
  if (isAccelerated(mortgage.frequency)) {
    // A half or a quarter of the monthly payment: its own rate and count.
    const Extended monthlyRate = periodicRate(mortgage.ratePercent, mortgage.compounding, 12);
    const Cents monthly = levelPayment(mortgage.amount, monthlyRate, 12 * mortgage.amortizationYears);
    const int share = mortgage.frequency == PaymentFrequency::AcceleratedBiWeekly ? 2 : 4;
    terms.payment = roundToCent(Extended(monthly) / Extended(share));
  } else {
    terms.payment =
        levelPayment(mortgage.amount, terms.periodicRate, terms.paymentsPerYear * mortgage.amortizationYears);
  }
  terms.firstInterest = interestOn(mortgage.amount, terms.periodicRate);
  // Each payment then pays at least a cent of principal, and as the balance
  // falls the interest can only fall, so the balance reaches 0.
  if (terms.payment <= terms.firstInterest) terms.problem = MortgageProblem::PaymentNeverPaysOff;
  return terms;
}

MortgagePeriods::MortgagePeriods(const LenderMortgage& mortgage, const MortgageTerms& terms)
    : terms_(terms),
      extraEachPayment_(mortgage.extraEachPayment),
      annualLumpSum_(mortgage.annualLumpSum),
      lumpSums_(mortgage.lumpSums),
      balance_(mortgage.amount) {
  std::stable_sort(lumpSums_.begin(), lumpSums_.end(),
                   [](const LumpSum& a, const LumpSum& b) { return a.afterPayment < b.afterPayment; });
}

Cents MortgagePeriods::prepaymentAfter(int number) {
  Cents wanted = extraEachPayment_;
  if (number % terms_.paymentsPerYear == 0) wanted += annualLumpSum_;
  for (; nextLumpSum_ < lumpSums_.size() && lumpSums_[nextLumpSum_].afterPayment <= number; ++nextLumpSum_) {
    if (lumpSums_[nextLumpSum_].afterPayment == number) wanted += lumpSums_[nextLumpSum_].amount;
  }
  return std::min(wanted, balance_);
}

MortgagePeriod MortgagePeriods::next() {
  MortgagePeriod period;
  period.number = ++paid_;
  period.year = (paid_ - 1) / terms_.paymentsPerYear + 1;
  period.interest = interestOn(balance_, terms_.periodicRate);
  period.payment = std::min(terms_.payment, balance_ + period.interest);
  period.principal = period.payment - period.interest;
  balance_ -= period.principal;
  period.prepayment = prepaymentAfter(period.number);
  balance_ -= period.prepayment;
  period.balance = balance_;
  return period;
}

MortgageYear MortgageYears::next() {
  MortgageYear year;
  MortgagePeriod period;
  do {
    period = periods_.next();
    year.year = period.year;
    ++year.payments;
    year.interest += period.interest;
    year.principal += period.principal;
    year.prepayment += period.prepayment;
    year.balance = period.balance;
  } while (!periods_.done() && period.number % paymentsPerYear_ != 0);
  return year;
}

MortgageSummary summarizeMortgage(const LenderMortgage& mortgage, const MortgageTerms& terms) {
  MortgageSummary summary;
  summary.payment = terms.payment;
  const int termPayments = mortgage.termYears.value_or(0) * terms.paymentsPerYear;
  if (mortgage.termYears) {
    summary.termBalance = mortgage.amount;
    summary.termInterest = 0;
  }
  MortgagePeriods periods(mortgage, terms);
  while (!periods.done()) {
    const MortgagePeriod period = periods.next();
    summary.payments = period.number;
    summary.totalInterest += period.interest;
    summary.totalPaid += period.payment + period.prepayment;
    if (period.number <= termPayments) {
      summary.termBalance = period.balance;
      *summary.termInterest += period.interest;
    }
  }
  summary.payoffYears = summary.payments / terms.paymentsPerYear;
  summary.payoffPeriods = summary.payments % terms.paymentsPerYear;
  if (mortgage.hasPrepayments()) {
    LenderMortgage without = mortgage;
    without.extraEachPayment = 0;
    without.annualLumpSum = 0;
    without.lumpSums.clear();
    without.termYears.reset();
    const MortgageSummary plain = summarizeMortgage(without, terms);
    summary.interestSaved = plain.totalInterest - summary.totalInterest;
    summary.paymentsSaved = plain.payments - summary.payments;
  }
  return summary;
}

}  // namespace quorvel
