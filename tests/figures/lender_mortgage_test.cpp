#include "figures/lender_mortgage.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace quorvel {
namespace {

LenderMortgage loan(Cents amount, int ratePercent, int years, PaymentFrequency frequency = PaymentFrequency::Monthly) {
  LenderMortgage mortgage;
  mortgage.amount = amount;
  mortgage.ratePercent = ratePercent;
  mortgage.amortizationYears = years;
  mortgage.frequency = frequency;
  return mortgage;
}

// Changes only its own copy. It is needed for rates such as 7.5, which the int parameter of loan
// would cut to 7.
LenderMortgage withRate(LenderMortgage mortgage, Extended ratePercent) {
  mortgage.ratePercent = ratePercent;
  return mortgage;
}

std::vector<MortgagePeriod> allPeriods(const LenderMortgage& mortgage) {
  std::vector<MortgagePeriod> all;
  forEachMortgagePeriod(mortgage, lenderTerms(mortgage), [&](const MortgagePeriod& period) { all.push_back(period); });
  return all;
}

TEST(LenderMortgage, CentsRoundHalvesAwayFromZero) {
  struct {
    Extended cents;
    Cents rounded;
  } const cases[] = {
      {12.5, 13}, {-12.5, -13}, {12.499999999999999, 12}, {13.5, 14}, {0.5, 1}, {0.49999999999, 0}, {7, 7}, {-0.5, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(roundToCent(c.cents), c.rounded) << c.cents;
}

TEST(LenderMortgage, PaymentsAreTheTextbooksAndTheAcceleratedShares) {
  const Extended sevenAndAHalf = Extended(75) / 10;
  struct {
    LenderMortgage mortgage;
    Cents payment;
  } const cases[] = {
      {loan(100'000'00, 6, 25), 639'81},
      {withRate(loan(200'000'00, 0, 15), sevenAndAHalf), 1'841'03},
      {withRate(loan(200'000'00, 0, 15, PaymentFrequency::BiWeekly), sevenAndAHalf), 848'30},
      // Half and a quarter of the monthly 1,841.03, halves rounded up.
      {withRate(loan(200'000'00, 0, 15, PaymentFrequency::AcceleratedBiWeekly), sevenAndAHalf), 920'52},
      {withRate(loan(200'000'00, 0, 15, PaymentFrequency::AcceleratedWeekly), sevenAndAHalf), 460'26},
      // At 0% the amount shared out evenly: 100,000.00 / 300 = 333.333...
      {loan(100'000'00, 0, 25), 333'33},
  };
  for (const auto& c : cases) EXPECT_EQ(lenderTerms(c.mortgage).payment, c.payment) << c.mortgage.amount;
}

// Whatever the mortgage, its rows add up to the cent: the balance ends at
// 0.00 by the amortization's last payment, principal and prepayments repay
// exactly the amount, only the last payment may differ from the regular one
// (and then it is what was left plus its interest), no prepayment exceeds
// what was left, and the years are the payments' sums.
TEST(LenderMortgage, EveryScheduleAddsUpAndEndsAtZeroOnTime) {
  LenderMortgage prepaying = loan(250'000'00, 5, 25, PaymentFrequency::Weekly);
  prepaying.extraEachPayment = 25'00;
  prepaying.annualLumpSum = 5'000'00;
  prepaying.lumpSums = {{40'000'00, 104}, {1'000'00, 3}};
  LenderMortgage hugeLump = loan(50'000'00, 4, 10);
  hugeLump.lumpSums = {{1'000'000'00, 12}};
  const LenderMortgage cases[] = {
      loan(100'000'00, 6, 25),       loan(100'000'00, 0, 25),
      loan(1'00, 25, 1),             loan(400'000'00, 25, 40, PaymentFrequency::AcceleratedWeekly),
      loan(999'99, 3, 40, PaymentFrequency::SemiMonthly), prepaying, hugeLump,
      withRate(loan(350'000'00, 0, 30), Extended(489) / 100),
  };
  for (const LenderMortgage& mortgage : cases) {
    const MortgageTerms terms = lenderTerms(mortgage);
    ASSERT_EQ(terms.problem, MortgageProblem::None) << mortgage.amount;
    const std::vector<MortgagePeriod> periods = allPeriods(mortgage);
    EXPECT_LE(periods.size(), static_cast<size_t>(terms.paymentsPerYear * mortgage.amortizationYears));
    Cents balance = mortgage.amount;
    Cents interest = 0;
    Cents repaid = 0;
    for (const MortgagePeriod& p : periods) {
      EXPECT_EQ(p.principal, p.payment - p.interest);
      EXPECT_LE(p.prepayment, balance - p.principal);
      EXPECT_EQ(p.year, (p.number - 1) / terms.paymentsPerYear + 1);
      if (&p != &periods.back()) {
        EXPECT_EQ(p.payment, terms.payment) << p.number;
      } else if (p.payment != terms.payment) {
        EXPECT_EQ(p.payment, balance + p.interest) << p.number;
      }
      balance -= p.principal + p.prepayment;
      EXPECT_EQ(p.balance, balance);
      interest += p.interest;
      repaid += p.principal + p.prepayment;
    }
    EXPECT_EQ(balance, 0);
    EXPECT_EQ(repaid, mortgage.amount);

    std::vector<MortgageYear> years;
    const MortgageSummary summary = forEachMortgageYear(mortgage, terms, [&](const MortgageYear& year) {
                                      years.push_back(year);
                                    }).summary();
    ASSERT_EQ(years.size(), static_cast<size_t>(periods.back().year));
    for (const MortgageYear& year : years) {
      MortgageYear sums{year.year, 0, 0, 0, 0, 0};
      for (const MortgagePeriod& p : periods) {
        if (p.year != year.year) continue;
        ++sums.payments;
        sums.interest += p.interest;
        sums.principal += p.principal;
        sums.prepayment += p.prepayment;
        sums.balance = p.balance;
      }
      EXPECT_EQ(std::tie(year.payments, year.interest, year.principal, year.prepayment, year.balance),
                std::tie(sums.payments, sums.interest, sums.principal, sums.prepayment, sums.balance))
          << year.year;
    }
    EXPECT_EQ(summary.payments, static_cast<int>(periods.size()));
    EXPECT_EQ(summary.lastPayment, periods.back().payment);
    EXPECT_EQ(summary.totalInterest, interest);
    EXPECT_EQ(summary.totalPaid, mortgage.amount + interest);
    EXPECT_EQ(summary.payoffYears * terms.paymentsPerYear + summary.payoffPeriods, summary.payments);
  }
}

// The amortization's last payment clears what is left, a little more or less
// than the regular payment as its rounding fell, so the loan never runs into
// a year beyond it; accelerated payments and prepayments end it sooner.
TEST(LenderMortgage, TheAmortizationsLastPaymentClearsTheBalance) {
  const Extended sevenAndAHalf = Extended(75) / 10;
  LenderMortgage prepaid = withRate(loan(350'000'00, 0, 30), Extended(489) / 100);
  prepaid.extraEachPayment = 100'00;
  struct {
    LenderMortgage mortgage;
    int payments;
    Cents lastPayment;
  } const cases[] = {
      // 1,844.99 a month falls short: no 361st payment of 3.47.
      {withRate(loan(350'000'00, 0, 30), Extended(489) / 100), 360, 1'848'45},
      {withRate(loan(400'000'00, 0, 25), Extended(525) / 100), 300, 2'384'96},
      {loan(100'000'00, 6, 25), 300, 637'66},  // 639.81 a month is a little more than enough
      {loan(100'000'00, 0, 25), 300, 334'33},  // 299 of 333.33 leave 334.33
      {withRate(loan(200'000'00, 0, 15, PaymentFrequency::BiWeekly), sevenAndAHalf), 390, 849'19},
      {withRate(loan(200'000'00, 0, 15, PaymentFrequency::AcceleratedBiWeekly), sevenAndAHalf), 339, 104'41},
      // A quarter of the monthly 0.05 rounds down to 0.01: the year's last payment clears the other 0.09.
      {loan(60, 0, 1, PaymentFrequency::AcceleratedWeekly), 52, 9},
      {prepaid, 322, 989'16},
  };
  for (const auto& c : cases) {
    const MortgageSummary summary = summarizeMortgage(c.mortgage, lenderTerms(c.mortgage));
    EXPECT_EQ(summary.payments, c.payments) << c.mortgage.amount;
    EXPECT_EQ(summary.lastPayment, c.lastPayment) << c.mortgage.amount;
  }
}

TEST(LenderMortgage, ALumpSumLargerThanTheBalancePaysOffWhatIsLeftAndNoMore) {
  LenderMortgage mortgage = loan(50'000'00, 4, 10);
  mortgage.lumpSums = {{1'000'000'00, 12}};
  const std::vector<MortgagePeriod> periods = allPeriods(mortgage);
  ASSERT_EQ(periods.size(), 12u);
  // The balance after payment 11 less the principal of payment 12 is all that the lump sum may
  // take, although 1,000,000.00 was offered.
  EXPECT_EQ(periods[11].prepayment, periods[10].balance - periods[11].principal);
  EXPECT_EQ(periods[11].balance, 0);
}

TEST(LenderMortgage, PrepaymentsComeAfterTheirPayments) {
  LenderMortgage mortgage = loan(100'000'00, 6, 25, PaymentFrequency::BiWeekly);
  mortgage.extraEachPayment = 10'00;
  mortgage.annualLumpSum = 2'000'00;
  mortgage.lumpSums = {{500'00, 3}, {250'00, 3}};
  const std::vector<MortgagePeriod> periods = allPeriods(mortgage);
  EXPECT_EQ(periods[0].prepayment, 10'00);
  EXPECT_EQ(periods[2].prepayment, 10'00 + 750'00);  // two at one payment add up
  EXPECT_EQ(periods[25].prepayment, 10'00 + 2'000'00);  // after payment 26, the year's last
  EXPECT_EQ(periods[51].prepayment, 10'00 + 2'000'00);
  // Payment 27 opens the second year, so only the 10.00 added to each payment is left.
  EXPECT_EQ(periods[26].prepayment, 10'00);
}

TEST(LenderMortgage, TheTermAndTheSavingsAreAgainstTheSameMortgage) {
  LenderMortgage plain = loan(300'000'00, 5, 25);
  plain.termYears = 5;
  const MortgageTerms terms = lenderTerms(plain);
  const std::vector<MortgagePeriod> periods = allPeriods(plain);
  Cents termInterest = 0;
  for (int i = 0; i < 60; ++i) termInterest += periods[static_cast<size_t>(i)].interest;
  const MortgageSummary summary = summarizeMortgage(plain, terms);
  EXPECT_EQ(summary.termBalance, periods[59].balance);
  EXPECT_EQ(summary.termInterest, termInterest);
  EXPECT_FALSE(summary.interestSaved.has_value());

  LenderMortgage prepaid = plain;
  prepaid.annualLumpSum = 10'000'00;
  const MortgageSummary withLumps = summarizeMortgage(prepaid, terms);
  ASSERT_TRUE(withLumps.interestSaved.has_value());
  EXPECT_EQ(*withLumps.interestSaved, summary.totalInterest - withLumps.totalInterest);
  EXPECT_EQ(*withLumps.paymentsSaved, summary.payments - withLumps.payments);
  EXPECT_GT(*withLumps.paymentsSaved, 0);

  // A term as long as the amortization ends with the loan paid off.
  LenderMortgage whole = plain;
  whole.termYears = 25;
  const MortgageSummary wholeTerm = summarizeMortgage(whole, terms);
  EXPECT_EQ(wholeTerm.termBalance, 0);
  EXPECT_EQ(wholeTerm.termInterest, wholeTerm.totalInterest);
}

TEST(LenderMortgage, APaymentThatCannotOutrunTheInterestIsAProblem) {
  // 10 cents at 25% over 40 years: the payment rounds to the interest.
  EXPECT_EQ(lenderTerms(loan(10, 25, 40, PaymentFrequency::Weekly)).problem, MortgageProblem::PaymentNeverPaysOff);
  // A cent over 100 years at 0%: the payment rounds to nothing.
  EXPECT_EQ(lenderTerms(loan(1, 0, 100)).problem, MortgageProblem::PaymentNeverPaysOff);
  // Six cents over 12 payments: half a cent rounds up to one, paid off in six.
  EXPECT_EQ(lenderTerms(loan(6, 0, 1)).payment, 1);
  EXPECT_EQ(allPeriods(loan(6, 0, 1)).size(), 6u);
}

// The answer pays at most the payment and is paid off, and every amount
// above it either pays more or is never paid off; figures checked against
// the whole-cent model.
TEST(LenderMortgage, TheMostAPaymentCarriesIsTheLastCentBeforeItSteps) {
  LenderMortgage monthlyCompounding = loan(0, 25, 20);
  monthlyCompounding.compounding = Compounding::Monthly;
  LenderMortgage weeklyAllButInterest = loan(0, 25, 90, PaymentFrequency::Weekly);
  weeklyAllButInterest.compounding = Compounding::Monthly;
  struct {
    LenderMortgage offer;
    Cents payment;
    Cents amount;
  } const cases[] = {
      {loan(0, 5, 25), 2'000'00, 343'876'86},
      {loan(0, 5, 25), 1'999'99, 343'875'14},
      {loan(0, 0, 25), 2'000'00, 600'001'49},  // 300 payments of 2,000.00, and 1.49 that rounds away
      {loan(0, 6, 30, PaymentFrequency::AcceleratedBiWeekly), 1'000'00, 336'235'07},
      // At 0.50 the largest amount, 24.06, pays no more than its first interest: 23.75 is the most paid off.
      {monthlyCompounding, 50, 23'75},
      // A payment all but interest: of the amounts paying 4,803.50 or 4,803.49 none is paid
      // off, and the most that is pays 4,803.48; at 22.5% five payments down, weekly 44.
      {loan(0, 20, 100), 4'803'50, 299'994'67},
      {withRate(loan(0, 0, 90), Extended(225) / 10), 2'021'88, 112'780'47},
      {weeklyAllButInterest, 7'384'40, 1'548'117'18},
  };
  for (const auto& c : cases) {
    const Affordability answer = largestAmountFor(c.offer, c.payment);
    ASSERT_EQ(answer.problem, AffordabilityProblem::None) << c.payment;
    EXPECT_EQ(answer.amount, c.amount) << c.payment;
    const LenderPayment lender(c.offer.ratePercent, c.offer.compounding, c.offer.frequency,
                               c.offer.amortizationYears);
    LenderMortgage found = c.offer;
    found.amount = answer.amount;
    EXPECT_EQ(lenderTerms(found).problem, MortgageProblem::None) << c.payment;
    EXPECT_LE(lender.of(answer.amount), c.payment) << c.payment;
    for (++found.amount; lender.of(found.amount) <= c.payment; ++found.amount) {
      ASSERT_EQ(lenderTerms(found).problem, MortgageProblem::PaymentNeverPaysOff) << found.amount;
    }
  }
}

TEST(LenderMortgage, APaymentBeyondTheLargestAmountOrAllInterestCarriesNoLoan) {
  const Affordability beyond = largestAmountFor(loan(0, 5, 25), MaxMortgageCents);
  EXPECT_EQ(beyond.problem, AffordabilityProblem::BeyondLargestAmount);
  EXPECT_EQ(beyond.largestPayment, 5'816'049'850'37);
  // At 25% over 40 years, compounded monthly, every payment of a few cents is all interest.
  LenderMortgage allInterest = loan(0, 25, 40);
  allInterest.compounding = Compounding::Monthly;
  EXPECT_EQ(largestAmountFor(allInterest, 99).problem, AffordabilityProblem::NoLoan);
  // At 30% over 60 years no payment within $100.00 below $7,350.17 leaves a cent to principal.
  LenderMortgage farFromPaidOff = loan(0, 30, 60);
  farFromPaidOff.compounding = Compounding::Monthly;
  const Affordability near = largestAmountFor(farFromPaidOff, 7'350'17);
  EXPECT_EQ(near.problem, AffordabilityProblem::NoLoanNear);
  EXPECT_EQ(near.lowestPaymentSearched, 7'250'18);
}

TEST(LenderMortgage, AChosenPaymentRunsUntilPaidOffWithinTheLongestAmortization) {
  LenderMortgage own = loan(300'000'00, 5, 0);
  own.chosenPayment = 2'500'00;
  const std::vector<MortgagePeriod> periods = allPeriods(own);
  ASSERT_EQ(periods.size(), 166u);
  EXPECT_EQ(periods.front().payment, 2'500'00);
  EXPECT_EQ(periods.back().balance, 0);
  EXPECT_LT(periods.back().payment, 2'500'00);
  // A cent over the first interest of 1,237.17 would take centuries: bounded, not run.
  own.chosenPayment = 1'237'18;
  EXPECT_EQ(lenderTerms(own).problem, MortgageProblem::PaymentTooSlow);
  own.chosenPayment = 1'237'17;
  EXPECT_EQ(lenderTerms(own).problem, MortgageProblem::PaymentNeverPaysOff);
  // Paid off in time only with its prepayments: the loan without them is
  // not run to its end, and nothing is said to be saved against it.
  own.chosenPayment = 1'237'18;
  own.extraEachPayment = 500'00;
  const MortgageTerms prepaid = lenderTerms(own);
  ASSERT_EQ(prepaid.problem, MortgageProblem::None);
  const MortgageSummary summary = summarizeMortgage(own, prepaid);
  EXPECT_EQ(static_cast<size_t>(summary.payments), allPeriods(own).size());
  EXPECT_FALSE(summary.interestSaved.has_value());
  // Less than the interest, but not with the extra paid with it: the
  // balance still comes down with every payment.
  own.chosenPayment = 1'000'00;
  ASSERT_EQ(lenderTerms(own).problem, MortgageProblem::None);
  Cents balance = own.amount;
  for (const MortgagePeriod& p : allPeriods(own)) {
    ASSERT_LT(p.balance, balance) << p.number;
    balance = p.balance;
  }
  EXPECT_EQ(balance, 0);
  own.extraEachPayment = 237'17;
  EXPECT_EQ(lenderTerms(own).problem, MortgageProblem::PaymentNeverPaysOff);
  // Lump sums are no part of a payment: between them the balance would grow.
  own.extraEachPayment = 0;
  own.lumpSums = {{299'000'00, 1}};
  EXPECT_EQ(lenderTerms(own).problem, MortgageProblem::PaymentNeverPaysOff);
}

// Each term's payment is the lender's on the balance left, at its rate, over
// the years left; the terms add up to the whole, and each lasts the years
// asked for as far as the amortization goes. Figures from the model.
TEST(LenderMortgage, ARenewalWorksThePaymentOutAgainOverTheYearsLeft) {
  LenderMortgage renewed = loan(400'000'00, 5, 25);
  renewed.termYears = 5;
  renewed.renewals = {{Extended(65) / 10, std::nullopt}};
  LenderMortgage free = loan(400'000'00, 5, 25, PaymentFrequency::AcceleratedWeekly);
  free.termYears = 5;
  free.renewals = {{0, std::nullopt}};
  LenderMortgage pastTheEnd = loan(100'000'00, 5, 6);
  pastTheEnd.termYears = 5;
  pastTheEnd.renewals = {{4, 5}};
  // Paid until paid off, the amortization is the payoff's 3 years.
  LenderMortgage ownPayment = loan(100'000'00, 5, 0);
  ownPayment.chosenPayment = 3'000'00;
  ownPayment.termYears = 5;
  // term, first payment, years, payment, interest, balance
  using Term = std::tuple<int, int, int, Cents, Cents, Cents>;
  struct {
    LenderMortgage mortgage;
    std::vector<Term> terms;
  } const cases[] = {
      {renewed,
       {{1, 1, 5, 2'326'42, 93'615'23, 354'030'03},
        {2, 61, 5, 2'621'59, 105'860'96, 302'595'59},
        {3, 121, 15, 2'621'59, 169'292'40, 0}}},
      {free, {{1, 1, 5, 581'61, 91'808'96, 340'590'36}, {2, 261, 5, 354'78, 0, 248'347'56}, {3, 521, 15, 354'78, 0, 0}}},
      {pastTheEnd, {{1, 1, 5, 1'608'11, 15'276'83, 18'790'23}, {2, 61, 1, 1'599'70, 406'22, 0}}},
      {ownPayment, {{1, 1, 3, 3'000'00, 7'798'12, 0}}},
  };
  for (const auto& c : cases) {
    const MortgageSummary summary = summarizeMortgage(c.mortgage, lenderTerms(c.mortgage));
    std::vector<Term> terms;
    Cents interest = 0;
    for (const MortgageTermSummary& term : summary.terms) {
      terms.emplace_back(term.term, term.firstPayment, term.years, term.payment, term.interest, term.balance);
      interest += term.interest;
    }
    EXPECT_EQ(terms, c.terms);
    EXPECT_EQ(interest, summary.totalInterest);
    ASSERT_FALSE(summary.terms.empty());
    EXPECT_EQ(summary.termBalance, summary.terms.front().balance);
  }
  const Cents termEnd = std::get<5>(cases[0].terms[0]);
  EXPECT_EQ(LenderPayment(Extended(65) / 10, Compounding::SemiAnnual, PaymentFrequency::Monthly, 20).of(termEnd),
            2'621'59);
}

}  // namespace
}  // namespace quorvel
