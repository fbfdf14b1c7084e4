#include "figures/lender_mortgage.h"

#include <algorithm>

#include "core/whole_product.h"
#include "figures/rates.h"

namespace quorvel {

namespace {

// (L * i) / (1 - (1 + i) ^ -N), one Extended operation a step, rounded to a cent.
Cents levelPayment(Cents amount, Extended rate, int paymentCount) {
  if (rate == 0) return roundToCent(Extended(amount) / Extended(paymentCount));
  const Extended interestPart = Extended(amount) * rate;
  const Extended growth = 1 + rate;
  const Extended discount = power(growth, Extended(-paymentCount));
  const Extended annuityShare = 1 - discount;
  return roundToCent(interestPart / annuityShare);
}

// roundToCent(Extended(balance) * rate), in one exact step.
Cents interestOn(Cents balance, Extended rate) { return WholeProduct(rate).nearestWhole(balance); }

// The payments one at a time: while not done, next.
class MortgagePeriods {
 public:
  MortgagePeriods(const LenderMortgage& mortgage, const MortgageTerms& terms)
      : terms_(terms),
        lastNumber_(terms.paymentsPerYear * mortgage.amortizationYears),
        extraEachPayment_(mortgage.extraEachPayment),
        annualLumpSum_(mortgage.annualLumpSum),
        lumpSums_(mortgage.lumpSums),
        interestAtRate_(terms.periodicRate),
        balance_(mortgage.amount) {
    std::stable_sort(lumpSums_.begin(), lumpSums_.end(),
                     [](const LumpSum& a, const LumpSum& b) { return a.afterPayment < b.afterPayment; });
  }

  bool done() const { return balance_ == 0; }

  MortgagePeriod next() {
    MortgagePeriod period;
    period.number = ++paid_;
    period.year = (paid_ - 1) / terms_.paymentsPerYear + 1;
    period.interest = interestAtRate_.nearestWhole(balance_);
    const Cents clearing = balance_ + period.interest;
    period.payment = period.number == lastNumber_ ? clearing : std::min(terms_.payment, clearing);
    period.principal = period.payment - period.interest;
    balance_ -= period.principal;
    period.prepayment = prepaymentAfter(period.number);
    balance_ -= period.prepayment;
    period.balance = balance_;
    return period;
  }

 private:
  Cents prepaymentAfter(int number) {
    Cents wanted = extraEachPayment_;
    if (number % terms_.paymentsPerYear == 0) wanted += annualLumpSum_;
    for (; nextLumpSum_ < lumpSums_.size() && lumpSums_[nextLumpSum_].afterPayment <= number; ++nextLumpSum_) {
      if (lumpSums_[nextLumpSum_].afterPayment == number) wanted += lumpSums_[nextLumpSum_].amount;
    }
    return std::min(wanted, balance_);
  }

  MortgageTerms terms_;
  int lastNumber_;  // the amortization's last payment, which clears the balance
  Cents extraEachPayment_;
  Cents annualLumpSum_;
  std::vector<LumpSum> lumpSums_;  // sorted by payment
  size_t nextLumpSum_ = 0;
  WholeProduct interestAtRate_;  // the periodic rate, taken apart once for every payment's interest
  int paid_ = 0;
  Cents balance_;
};

}  // namespace

bool isAccelerated(PaymentFrequency frequency) {
  return frequency == PaymentFrequency::AcceleratedBiWeekly || frequency == PaymentFrequency::AcceleratedWeekly;
}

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

Cents roundToCent(Extended cents) { return nearestWholeAwayFromZero(cents); }

Extended periodicRate(Extended ratePercent, Compounding compounding, int paymentsPerYear) {
  const int compoundingsPerYear = compounding == Compounding::SemiAnnual ? 2 : 12;
  return periodicRate(ratePercent, compoundingsPerYear, paymentsPerYear);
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

MortgageTally::MortgageTally(const LenderMortgage& mortgage, const MortgageTerms& terms)
    : mortgage_(mortgage), terms_(terms) {
  summary_.payment = terms.payment;
  if (mortgage.termYears) {
    summary_.termBalance = mortgage.amount;
    summary_.termInterest = 0;
  }
}

void MortgageTally::add(const MortgagePeriod& period) {
  summary_.payments = period.number;
  summary_.lastPayment = period.payment;
  summary_.totalInterest += period.interest;
  summary_.totalPaid += period.payment + period.prepayment;
  if (mortgage_.termYears && period.number <= *mortgage_.termYears * terms_.paymentsPerYear) {
    summary_.termBalance = period.balance;
    *summary_.termInterest += period.interest;
  }
}

MortgageSummary MortgageTally::summary() const {
  MortgageSummary summary = summary_;
  summary.payoffYears = summary.payments / terms_.paymentsPerYear;
  summary.payoffPeriods = summary.payments % terms_.paymentsPerYear;
  if (mortgage_.hasPrepayments()) {
    LenderMortgage without = mortgage_;
    without.extraEachPayment = 0;
    without.annualLumpSum = 0;
    without.lumpSums.clear();
    without.termYears.reset();
    const MortgageSummary plain = summarizeMortgage(without, terms_);
    summary.interestSaved = plain.totalInterest - summary.totalInterest;
    summary.paymentsSaved = plain.payments - summary.payments;
  }
  return summary;
}

MortgageTally forEachMortgagePeriod(const LenderMortgage& mortgage, const MortgageTerms& terms,
                                    const std::function<void(const MortgagePeriod&)>& onPeriod) {
  MortgageTally tally(mortgage, terms);
  MortgagePeriods periods(mortgage, terms);
  while (!periods.done()) {
    const MortgagePeriod period = periods.next();
    tally.add(period);
    onPeriod(period);
  }
  return tally;
}

MortgageTally forEachMortgageYear(const LenderMortgage& mortgage, const MortgageTerms& terms,
                                  const std::function<void(const MortgageYear&)>& onYear) {
  MortgageYear year;
  return forEachMortgagePeriod(mortgage, terms, [&](const MortgagePeriod& period) {
    year.year = period.year;
    ++year.payments;
    year.interest += period.interest;
    year.principal += period.principal;
    year.prepayment += period.prepayment;
    year.balance = period.balance;
    if (period.number % terms.paymentsPerYear != 0 && period.balance != 0) return;
    onYear(year);
    year = {};
  });
}

MortgageSummary summarizeMortgage(const LenderMortgage& mortgage, const MortgageTerms& terms) {
  return forEachMortgagePeriod(mortgage, terms, [](const MortgagePeriod&) {}).summary();
}

}  // namespace quorvel
