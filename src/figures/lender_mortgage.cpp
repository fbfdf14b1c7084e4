#include "figures/lender_mortgage.h"

#include <algorithm>

#include "core/whole_product.h"
#include "figures/rates.h"

namespace quorvel {

namespace {

// roundToCent(Extended(balance) * rate), in one exact step.
Cents interestOn(Cents balance, Extended rate) { return WholeProduct(rate).nearestWhole(balance); }

// The payments one at a time: while not done, next.
class MortgagePeriods {
 public:
  MortgagePeriods(const LenderMortgage& mortgage, const MortgageTerms& terms)
      : mortgage_(mortgage),
        paymentsPerYear_(terms.paymentsPerYear),
        lastNumber_(terms.paymentsPerYear * mortgage.amortizationYears),
        interestAtRate_(terms.periodicRate),
        payment_(terms.payment),
        termEnd_(mortgage.termYears ? terms.paymentsPerYear * *mortgage.termYears : NoTermEnd),
        lumpSums_(mortgage.lumpSums),
        balance_(mortgage.amount) {
    std::stable_sort(lumpSums_.begin(), lumpSums_.end(),
                     [](const LumpSum& a, const LumpSum& b) { return a.afterPayment < b.afterPayment; });
  }

  bool done() const { return balance_ == 0; }

  MortgagePeriod next() {
    if (paid_ == termEnd_) beginNextTerm();
    MortgagePeriod period;
    period.number = ++paid_;
    // Counted, not divided: this runs for every payment of every offer.
    if (paidThisYear_ == paymentsPerYear_) {
      paidThisYear_ = 0;
      ++year_;
    }
    ++paidThisYear_;
    period.year = year_;
    period.term = term_;
    period.regularPayment = payment_;
    period.interest = interestAtRate_.nearestWhole(balance_);
    const Cents clearing = balance_ + period.interest;
    period.payment = period.number == lastNumber_ ? clearing : std::min(payment_, clearing);
    period.principal = period.payment - period.interest;
    balance_ -= period.principal;
    period.prepayment = prepaymentAfter(period.number, paidThisYear_ == paymentsPerYear_);
    balance_ -= period.prepayment;
    period.balance = balance_;
    return period;
  }

 private:
  static constexpr int NoTermEnd = -1;

  // The balance renews at the next renewal's rate, its payment the lender's
  // over the years of the amortization left. Terms are whole years and the
  // amortization's last payment clears the balance, so with a balance left
  // at least one year remains. With the renewals over, the rest runs on at
  // the last rate and payment.
  void beginNextTerm() {
    ++term_;
    const size_t renewal = static_cast<size_t>(term_ - 2);
    if (renewal >= mortgage_.renewals.size()) {
      termEnd_ = NoTermEnd;
      return;
    }
    const Renewal& terms = mortgage_.renewals[renewal];
    const int yearsLeft = mortgage_.amortizationYears - paid_ / paymentsPerYear_;
    interestAtRate_ = WholeProduct(periodicRate(terms.ratePercent, mortgage_.compounding, paymentsPerYear_));
    payment_ = LenderPayment(terms.ratePercent, mortgage_.compounding, mortgage_.frequency, yearsLeft).of(balance_);
    termEnd_ = paid_ + paymentsPerYear_ * terms.years.value_or(*mortgage_.termYears);
  }

  Cents prepaymentAfter(int number, bool yearsEnd) {
    Cents wanted = mortgage_.extraEachPayment;
    if (yearsEnd) wanted += mortgage_.annualLumpSum;
    for (; nextLumpSum_ < lumpSums_.size() && lumpSums_[nextLumpSum_].afterPayment <= number; ++nextLumpSum_) {
      if (lumpSums_[nextLumpSum_].afterPayment == number) wanted += lumpSums_[nextLumpSum_].amount;
    }
    return std::min(wanted, balance_);
  }

  const LenderMortgage& mortgage_;
  int paymentsPerYear_;
  int lastNumber_;  // the amortization's last payment, which clears the balance
  // The term's periodic rate, taken apart once for every payment's interest.
  WholeProduct interestAtRate_;
  Cents payment_;   // the term's regular payment
  int term_ = 1;
  int termEnd_;     // the term's last payment, or NoTermEnd
  std::vector<LumpSum> lumpSums_;  // sorted by payment
  size_t nextLumpSum_ = 0;
  int paid_ = 0;
  int year_ = 1;
  int paidThisYear_ = 0;  // of year_
  Cents balance_;
};

// Whether a chosen payment pays the loan off within the longest amortization.
bool paysOffInTime(const LenderMortgage& mortgage, const MortgageTerms& terms) {
  MortgagePeriods periods(mortgage, terms);
  for (int paid = 0; !periods.done() && paid < terms.paymentsPerYear * MaxAmortizationYears; ++paid) periods.next();
  return periods.done();
}

// A chosen payment and the extra paid with it take the balance down from
// the first payment on, as the interest then only falls, or never do; the
// lump sums are not counted, as the balance would grow between them. Then
// whether it comes down to 0 within the longest amortization.
MortgageProblem chosenPaymentProblem(const LenderMortgage& mortgage, const MortgageTerms& terms) {
  if (terms.payment + mortgage.extraEachPayment <= terms.firstInterest) return MortgageProblem::PaymentNeverPaysOff;
  // A cent of principal a payment could take 10^14 payments: bounded here.
  if (!paysOffInTime(mortgage, terms)) return MortgageProblem::PaymentTooSlow;
  return MortgageProblem::None;
}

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

LenderPayment::LenderPayment(Extended ratePercent, Compounding compounding, PaymentFrequency frequency, int years)
    : share_(frequency == PaymentFrequency::AcceleratedBiWeekly ? 2
             : frequency == PaymentFrequency::AcceleratedWeekly ? 4
                                                                : 1) {
  // An accelerated payment is a share of the monthly one: its rate and count.
  const int levelledPerYear = share_ == 1 ? paymentsPerYear(frequency) : 12;
  rate_ = periodicRate(ratePercent, compounding, levelledPerYear);
  count_ = levelledPerYear * years;
  if (rate_ != 0) annuityShare_ = 1 - power(1 + rate_, Extended(-count_));
}

Cents LenderPayment::of(Cents amount) const {
  const Cents level = rate_ == 0 ? roundToCent(Extended(amount) / Extended(count_))
                                 : roundToCent(Extended(amount) * rate_ / annuityShare_);
  return share_ == 1 ? level : roundToCent(Extended(level) / Extended(share_));
}

MortgageTerms lenderTerms(const LenderMortgage& mortgage) {
  MortgageTerms terms;
  terms.paymentsPerYear = paymentsPerYear(mortgage.frequency);
  terms.periodicRate = periodicRate(mortgage.ratePercent, mortgage.compounding, terms.paymentsPerYear);
  terms.payment = mortgage.chosenPayment > 0
                      ? mortgage.chosenPayment
                      : LenderPayment(mortgage.ratePercent, mortgage.compounding, mortgage.frequency,
                                      mortgage.amortizationYears)
                            .of(mortgage.amount);
  terms.firstInterest = interestOn(mortgage.amount, terms.periodicRate);
  if (mortgage.chosenPayment > 0) {
    terms.problem = chosenPaymentProblem(mortgage, terms);
  } else if (terms.payment <= terms.firstInterest) {
    // Otherwise each payment pays at least a cent of principal, and as the
    // balance falls the interest can only fall, so the balance reaches 0.
    terms.problem = MortgageProblem::PaymentNeverPaysOff;
  }
  return terms;
}

namespace {

// The largest amount from `least` to `most` for which `holds` is true,
// where it holds for all amounts up to some one and none after: halving
// keeps `holding` where it holds and `above` past where it stops.
// `least - 1` where it holds for none.
template <class Holds>
Cents largestWhere(Cents least, Cents most, const Holds& holds) {
  Cents holding = least - 1;
  Cents above = most + 1;
  while (above - holding > 1) {
    const Cents middle = holding + (above - holding) / 2;
    (holds(middle) ? holding : above) = middle;
  }
  return holding;
}

}  // namespace

Affordability largestAmountFor(const LenderMortgage& offer, Cents payment) {
  const LenderPayment lender(offer.ratePercent, offer.compounding, offer.frequency, offer.amortizationYears);
  Affordability answer;
  answer.largestPayment = lender.of(MaxMortgageCents);
  if (answer.largestPayment < payment) {
    answer.problem = AffordabilityProblem::BeyondLargestAmount;
    return answer;
  }
  // The payment never falls as the amount grows: Extended(L) is exact, and
  // each step after it (times i, divided by the annuity share, rounded to a
  // cent, divided by 2 or 4 and rounded again) is a correctly rounded
  // operation with a positive constant, and rounding never reverses an
  // order. So the amounts whose payment is at most the one given are all
  // those from 0 up to one largest, and those of one payment a band.
  Cents bandEnd = largestWhere(0, MaxMortgageCents, [&](Cents amount) { return lender.of(amount) <= payment; });
  // The first interest never falls as the amount grows either, so in each
  // band the amounts whose payment exceeds it, the loans that are paid off,
  // are those up to one largest. Near a rate and amortization whose payment
  // is all but interest, the principal of a payment is a fraction of a
  // cent, and whether it rounds to one changes from band to band: the most
  // that can be borrowed may lie a few bands down, and at the extremes
  // further than is worth the search.
  const Extended rate = periodicRate(offer.ratePercent, offer.compounding, paymentsPerYear(offer.frequency));
  for (int band = 0; band < MaxPaymentBandsSearched; ++band) {
    const Cents bandPayment = lender.of(bandEnd);
    // No payment of nothing pays a loan off, nor any below it.
    if (bandPayment == 0) {
      answer.problem = AffordabilityProblem::NoLoan;
      return answer;
    }
    const Cents bandStart =
        largestWhere(0, bandEnd, [&](Cents amount) { return lender.of(amount) < bandPayment; }) + 1;
    const Cents paysOff =
        largestWhere(bandStart, bandEnd, [&](Cents amount) { return interestOn(amount, rate) < bandPayment; });
    if (paysOff >= bandStart) {
      answer.amount = paysOff;
      return answer;
    }
    answer.lowestPaymentSearched = bandPayment;
    bandEnd = bandStart - 1;
  }
  answer.problem = AffordabilityProblem::NoLoanNear;
  return answer;
}

// The mortgage is held by reference and must outlive the tally; the terms are copied.
MortgageTally::MortgageTally(const LenderMortgage& mortgage, const MortgageTerms& terms)
    : mortgage_(mortgage), terms_(terms) {
  summary_.payment = terms.payment;
  if (mortgage.termYears) {
    // The position before any payment. Giving termInterest a value here is also what lets add()
    // increase it through the optional.
    summary_.termBalance = mortgage.amount;
    summary_.termInterest = 0;
  }
}

void MortgageTally::add(const MortgagePeriod& period) {
  if (mortgage_.termYears) addToTerm(period);
  summary_.payments = period.number;
  summary_.lastPayment = period.payment;
  summary_.totalInterest += period.interest;
  summary_.totalPaid += period.payment + period.prepayment;
  if (mortgage_.termYears && period.number <= *mortgage_.termYears * terms_.paymentsPerYear) {
    summary_.termBalance = period.balance;
    *summary_.termInterest += period.interest;
  }
}

void MortgageTally::addToTerm(const MortgagePeriod& period) {
  std::vector<MortgageTermSummary>& terms = summary_.terms;
  if (terms.empty() || terms.back().term != period.term) {
    MortgageTermSummary begun;
    begun.term = period.term;
    begun.firstPayment = period.number;
    begun.payment = period.regularPayment;
    terms.push_back(begun);
  }
  MortgageTermSummary& term = terms.back();
  term.interest += period.interest;
  term.principal += period.principal;
  term.prepayment += period.prepayment;
  term.balance = period.balance;
}

// The years asked for, cut where the amortization ends, so that a renewal
// asking more than are left shows those it ran; the rest after the
// renewals, all that are left. Terms are whole years: each begins a year.
int MortgageTally::yearsOf(const MortgageTermSummary& term, int amortizationYears) const {
  const int left = amortizationYears - (term.firstPayment - 1) / terms_.paymentsPerYear;
  const size_t renewal = static_cast<size_t>(term.term - 2);
  if (term.term == 1) return std::min(*mortgage_.termYears, left);
  if (renewal < mortgage_.renewals.size()) {
    return std::min(mortgage_.renewals[renewal].years.value_or(*mortgage_.termYears), left);
  }
  return left;
}

MortgageSummary MortgageTally::summary() const {
  MortgageSummary summary = summary_;
  summary.payoffYears = summary.payments / terms_.paymentsPerYear;
  summary.payoffPeriods = summary.payments % terms_.paymentsPerYear;
  summary.amortizationYears = mortgage_.amortizationYears > 0 ? mortgage_.amortizationYears
                                                              : summary.payoffYears + (summary.payoffPeriods > 0 ? 1 : 0);
  for (MortgageTermSummary& term : summary.terms) term.years = yearsOf(term, summary.amortizationYears);
  if (mortgage_.hasPrepayments()) {
    LenderMortgage without = mortgage_;
    without.extraEachPayment = 0;
    without.annualLumpSum = 0;
    without.lumpSums.clear();
    // A chosen payment may pay off only with the prepayments: without them
    // it is not run past the longest amortization, and nothing is saved
    // against a loan that is not paid off.
    if (mortgage_.chosenPayment > 0 && chosenPaymentProblem(without, terms_) != MortgageProblem::None) return summary;
    const MortgageSummary plain = summarizeMortgage(without, terms_);
    summary.interestSaved = plain.totalInterest - summary.totalInterest;
    summary.paymentsSaved = plain.payments - summary.payments;
  }
  return summary;
}

namespace {

// The periods with their tally; a template, so that the summary's loop,
// which looks at no period, calls nothing per payment.
template <class OnPeriod>
MortgageTally tallyPeriods(const LenderMortgage& mortgage, const MortgageTerms& terms, const OnPeriod& onPeriod) {
  MortgageTally tally(mortgage, terms);
  MortgagePeriods periods(mortgage, terms);
  while (!periods.done()) {
    const MortgagePeriod period = periods.next();
    tally.add(period);
    onPeriod(period);
  }
  return tally;
}

}  // namespace

MortgageTally forEachMortgagePeriod(const LenderMortgage& mortgage, const MortgageTerms& terms,
                                    const std::function<void(const MortgagePeriod&)>& onPeriod) {
  return tallyPeriods(mortgage, terms, onPeriod);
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
  return tallyPeriods(mortgage, terms, [](const MortgagePeriod&) {}).summary();
}

}  // namespace quorvel
