#include "cli/mortgage_case.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <variant>

#include "cli/csv.h"
#include "core/program_end.h"
#include "figures/rates.h"

namespace quorvel {

namespace {

// ---- Entries ----------------------------------------------------------------

// Far beyond any mortgage's payment count; keeps the number a plain int.
constexpr int MaxPaymentNumber = 99'999'999;


}  // namespace

// "1234.5" -> 123450 cents; more than two places, a sign or too large are refused.
Cents readCents(const EntryOption& option, std::string_view given) {
  const std::string text = withoutSpreadsheetMarks(given, option.marks);
  if (text.starts_with('-')) throw entryError(option, given, "must not be negative");
  const std::optional<PlainDecimal> decimal = plainDecimal(text);
  if (!decimal) throw entryError(option, given, "is not an amount in dollars, such as 1500 or 1500.25");
  requireWholeCents(option, given, decimal->fraction);
  const std::string_view whole = decimal->whole.substr(std::min(decimal->whole.find_first_not_of('0'), decimal->whole.size()));
  const auto tooLarge = [&] { return entryError(option, given, "is more than " + Cell::cents(MaxMortgageCents).text); };
  if (whole.size() > 15) throw tooLarge();  // and so the sum below cannot overflow
  Cents cents = 0;
  for (const char digit : whole) cents = cents * 10 + (digit - '0');
  for (size_t place = 0; place < 2; ++place) {
    cents = cents * 10 + (place < decimal->fraction.size() ? decimal->fraction[place] - '0' : 0);
  }
  if (cents > MaxMortgageCents) throw tooLarge();
  return cents;
}

namespace {

struct RateReading {
  Extended percent;
  std::string text;  // plainly: no leading or trailing zeros
};

// "7.5" -> 7.5 correctly rounded to Extended; from 0 to 100.
RateReading readRate(const EntryOption& option, std::string_view given) {
  const std::string text = withoutSpreadsheetMarks(given, option.marks);
  const std::optional<PlainDecimal> decimal = plainDecimal(text);
  if (!decimal) {
    if (text.starts_with('-') && plainDecimal(std::string_view(text).substr(1))) {
      throw entryError(option, given, "must be from 0 to 100 percent");
    }
    throw entryError(option, given, "is not a rate in percent, such as 5 or 5.25");
  }
  std::string_view whole = decimal->whole.substr(std::min(decimal->whole.find_first_not_of('0'), decimal->whole.size()));
  std::string_view fraction = decimal->fraction.substr(0, decimal->fraction.find_last_not_of('0') + 1);
  // No leading zeros are left, so a whole part of three digits is 100 or more.
  if (whole.size() > 3 || (whole.size() == 3 && (whole != "100" || !fraction.empty()))) {
    throw entryError(option, given, "must be from 0 to 100 percent");
  }
  const std::optional<Extended> percent = plainDecimalValue(whole, fraction);
  if (!percent) throw entryError(option, given, "has more digits than a rate can hold");
  RateReading reading{*percent, whole.empty() ? "0" : std::string(whole)};
  if (!fraction.empty()) reading.text += "." + std::string(fraction);
  return reading;
}

}  // namespace

// A whole number from `least` to `most`, whose meaning `unit` names in the message.
int readWhole(const EntryOption& option, std::string_view given, int least, int most, std::string_view unit) {
  const std::string text = withoutSpreadsheetMarks(given, NumberMarks::None);
  // Built only for the message: every case of many reads its years.
  const auto outOfRange = [&] {
    return entryError(option, given, "must be a whole number from " + std::to_string(least) + " to " +
                                       std::to_string(most) + (unit.empty() ? "" : " " + std::string(unit)));
  };
  const bool negative = text.starts_with('-');
  const std::string_view digits = std::string_view(text).substr(negative ? 1 : 0);
  if (digits.empty() || !allDigits(digits)) throw outOfRange();
  const std::string_view significant = digits.substr(std::min(digits.find_first_not_of('0'), digits.size()));
  if (significant.size() > 9) throw outOfRange();
  int value = 0;
  for (const char digit : significant) value = value * 10 + (digit - '0');
  if (negative) value = -value;
  if (value < least || value > most) throw outOfRange();
  return value;
}

namespace {

// Each item of a value given again (or written with spaces between), in order.
template <class OnItem>
void forEachItem(std::string_view given, const OnItem& onItem) {
  size_t begin = given.find_first_not_of(' ');
  while (begin != std::string_view::npos) {
    const size_t end = std::min(given.find(' ', begin), given.size());
    onItem(given.substr(begin, end - begin));
    begin = given.find_first_not_of(' ', end);
  }
}

// "5000@12 2500.50@24": each X@K a lump sum of X after payment K.
std::vector<LumpSum> readLumpSums(const EntryOption& option, std::string_view given) {
  std::vector<LumpSum> sums;
  forEachItem(given, [&](std::string_view item) {
    const size_t at = item.find('@');
    if (at == std::string_view::npos) throw entryError(option, item, "needs @K, the payment it comes after: 5000@12");
    sums.push_back({readCents(option, item.substr(0, at)),
                    readWhole(option, item.substr(at + 1), 1, MaxPaymentNumber, "after @")});
  });
  return sums;
}

struct RenewalReading {
  std::vector<Renewal> renewals;
  std::vector<std::string> rateTexts;
};

// "6.5@5 4": each R@T a renewal at R% for T years, R alone for the first term's years.
RenewalReading readRenewals(const EntryOption& option, std::string_view given) {
  RenewalReading reading;
  forEachItem(given, [&](std::string_view item) {
    const size_t at = item.find('@');
    RateReading rate = readRate(option, item.substr(0, at));
    std::optional<int> years;
    if (at != std::string_view::npos) years = readWhole(option, item.substr(at + 1), 1, MaxAmortizationYears, "years after @");
    reading.renewals.push_back({rate.percent, years});
    reading.rateTexts.push_back(std::move(rate.text));
  });
  return reading;
}

// Where the digits of a rate entry are kept.
std::string& rateTextOf(MortgageCase& entries, Extended LenderMortgage::*field) {
  if (field == &LenderMortgage::qualifyingFloorPercent) return entries.qualifyingFloorText;
  if (field == &LenderMortgage::qualifyingBufferPercent) return entries.qualifyingBufferText;
  return entries.rateText;
}

// Each entry given is stored into the field it is bound to, read as the
// field's type says: cents, a rate (and its digits), whole years, a word
// of its choices, lump sums, renewals.
void readInto(MortgageCase& entries, Cents LenderMortgage::*field, const EntryOption& option, std::string_view text) {
  entries.mortgage.*field = readCents(option, text);
}

void readInto(MortgageCase& entries, Extended LenderMortgage::*field, const EntryOption& option,
              std::string_view text) {
  RateReading rate = readRate(option, text);
  entries.mortgage.*field = rate.percent;
  rateTextOf(entries, field) = std::move(rate.text);
}

// The amortization, or the term (checked against the amortization once both are read).
template <class Years>
  requires std::is_same_v<Years, int> || std::is_same_v<Years, std::optional<int>>
void readInto(MortgageCase& entries, Years LenderMortgage::*field, const EntryOption& option, std::string_view text) {
  entries.mortgage.*field = readWhole(option, text, 1, MaxAmortizationYears, "years");
}

template <class Choice>
  requires std::is_enum_v<Choice>
void readInto(MortgageCase& entries, Choice LenderMortgage::*field, const EntryOption& option, std::string_view text) {
  entries.mortgage.*field = static_cast<Choice>(choiceIndex(option.name, option.choices, text));
}

void readInto(MortgageCase& entries, std::vector<LumpSum> LenderMortgage::*field, const EntryOption& option,
              std::string_view text) {
  entries.mortgage.*field = readLumpSums(option, text);
}

void readInto(MortgageCase& entries, std::vector<Renewal> LenderMortgage::*field, const EntryOption& option,
              std::string_view text) {
  RenewalReading reading = readRenewals(option, text);
  entries.mortgage.*field = std::move(reading.renewals);
  entries.renewalRateTexts = std::move(reading.rateTexts);
}

// The sum of two decimals written plainly, exact: "4.89" + "2" -> "6.89",
// so the qualifying rate is the one a person adding them gets.
std::string decimalSum(std::string_view a, std::string_view b) {
  const PlainDecimal x = *plainDecimal(a);
  const PlainDecimal y = *plainDecimal(b);
  const size_t places = std::max(x.fraction.size(), y.fraction.size());
  const size_t wholes = std::max(x.whole.size(), y.whole.size());
  // Aligned on the point, missing digits 0.
  const auto digitAt = [&](const PlainDecimal& d, size_t i) {
    if (i < wholes) {
      const size_t pad = wholes - d.whole.size();
      return i < pad ? 0 : d.whole[i - pad] - '0';
    }
    return i - wholes < d.fraction.size() ? d.fraction[i - wholes] - '0' : 0;
  };
  std::string digits(wholes + places, '0');
  int carry = 0;
  for (size_t i = digits.size(); i-- > 0;) {
    const int sum = digitAt(x, i) + digitAt(y, i) + carry;
    digits[i] = static_cast<char>('0' + sum % 10);
    carry = sum / 10;
  }
  std::string whole = (carry ? "1" : "") + digits.substr(0, wholes);
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
  std::string fraction = digits.substr(wholes);
  fraction.erase(fraction.find_last_not_of('0') + 1);
  return (whole.empty() ? "0" : whole) + (fraction.empty() ? "" : "." + fraction);
}
}  // namespace

// 123456789 -> "1,234,567.89", -123456 -> "-1,234.56".
std::string dollarsWithCommas(Cents cents) {
  const std::string plain = Cell::cents(cents).text;
  const size_t firstDigit = plain.starts_with('-') ? 1 : 0;
  const size_t point = plain.find('.');
  std::string text = plain.substr(0, firstDigit);
  for (size_t i = firstDigit; i < point; ++i) {
    if (i > firstDigit && (point - i) % 3 == 0) text += ',';
    text += plain[i];
  }
  text.append(plain, point);
  return text;
}

// 123456789 -> "$1,234,567.89", -5 -> "-$0.05".
std::string dollars(Cents cents) {
  std::string text = cents < 0 ? "-$" : "$";
  text += dollarsWithCommas(cents < 0 ? -cents : cents);
  return text;
}


MortgageLayout mortgageLayout(const CommandRequest& request) {
  if (request.hasFlag(TermsFlag)) return MortgageLayout::Terms;
  if (request.hasFlag(SummaryFlag)) return MortgageLayout::Summary;
  return request.hasFlag(YearlyFlag) ? MortgageLayout::Years : MortgageLayout::Payments;
}

namespace {

// Why a chosen payment can never clear the loan, both figures named, and
// the extra paid with it; lump sums do not make it up.
std::string neverPaysOff(const LenderMortgage& mortgage, const MortgageTerms& terms) {
  const std::string extra =
      mortgage.extraEachPayment > 0 ? " with " + dollars(mortgage.extraEachPayment) + " more each payment" : "";
  const bool lumpSums = mortgage.annualLumpSum > 0 || !mortgage.lumpSums.empty();
  return "the payment of " + dollars(terms.payment) + extra +
         " never pays the loan off: the interest of the first payment is " + dollars(terms.firstInterest) +
         (lumpSums ? ", and lump sums do not make up a payment" : "");
}

// "at 5% over 25 years": what the lender's payment is worked out on.
std::string rateAndAmortization(const MortgageCase& entries) {
  return "at " + entries.rateText + "% over " + std::to_string(entries.mortgage.amortizationYears) + " years";
}

// Why the lender's own payment never clears the loan: the borrower gave no
// payment, so the rate and the amortization are named as the cause.
std::string allInterest(const MortgageCase& entries) {
  return rateAndAmortization(entries) + " the payment on " + dollars(entries.mortgage.amount) + " is all interest (" +
         dollars(entries.terms.payment) + ", the first payment's interest " + dollars(entries.terms.firstInterest) +
         "): the loan is never paid off";
}

// Which of the amount, the amortization and the payment is worked out from
// the other two.
MortgageQuestion questionOf(bool amountGiven, bool amortizationGiven, bool paymentGiven) {
  if (!paymentGiven) {
    if (!amountGiven) throw UsageError{"--amount is needed, or --payment for the most you can borrow"};
    if (!amortizationGiven) throw UsageError{"--amortization is needed, or --payment for when it is paid off"};
    return MortgageQuestion::Payment;
  }
  if (amountGiven && amortizationGiven) {
    throw UsageError{"--payment stands for --amount or --amortization left out: give two of the three"};
  }
  if (amortizationGiven) return MortgageQuestion::Amount;
  if (amountGiven) return MortgageQuestion::Payoff;
  throw UsageError{"--payment needs --amortization, for the most you can borrow, or --amount, for when it is paid off"};
}

struct QualifyingRate {
  std::string text;
  Extended percent;
};

// The greater of the rate plus the buffer and the floor, as digits and as
// the value they stand for; none where the sum has more digits than a rate holds.
std::optional<QualifyingRate> qualifyingRate(const MortgageCase& entries) {
  const std::string sum = decimalSum(entries.rateText, entries.qualifyingBufferText);
  const size_t point = std::min(sum.find('.'), sum.size());
  const std::optional<Extended> percent = plainDecimalValue(std::string_view(sum).substr(0, point),
                                                            std::string_view(sum).substr(std::min(point + 1, sum.size())));
  if (!percent) return std::nullopt;
  const Extended& floor = entries.mortgage.qualifyingFloorPercent;
  if (floor > *percent) return QualifyingRate{entries.qualifyingFloorText, floor};
  return QualifyingRate{sum, *percent};
}

// The largest amount the asked payment carries, or why there is none.
void answerAmount(MortgageCase& entries) {
  LenderMortgage& mortgage = entries.mortgage;
  const Affordability answer = largestAmountFor(mortgage, entries.askedPayment);
  const std::string offer = " " + rateAndAmortization(entries);
  switch (answer.problem) {
    case AffordabilityProblem::None:
      mortgage.amount = answer.amount;
      entries.terms = lenderTerms(mortgage);
      return;
    case AffordabilityProblem::NoLoan:
      entries.refusal = "a payment of " + dollars(entries.askedPayment) + offer +
                        " pays off no loan: its interest would take it all";
      return;
    case AffordabilityProblem::NoLoanNear:
      entries.refusal = "no payment from " + dollars(answer.lowestPaymentSearched) + " to " +
                        dollars(entries.askedPayment) + offer + " pays off a loan: its interest would take it all";
      return;
    case AffordabilityProblem::BeyondLargestAmount:
      entries.refusal = "a payment of " + dollars(entries.askedPayment) + " is more than the " +
                        dollars(answer.largestPayment) + offer + " of the largest amount, " + dollars(MaxMortgageCents);
      return;
  }
}

// The asked payment paid until the loan is paid off, or why it never is.
void answerPayoff(MortgageCase& entries) {
  LenderMortgage& mortgage = entries.mortgage;
  mortgage.chosenPayment = entries.askedPayment;
  entries.terms = lenderTerms(mortgage);
  switch (entries.terms.problem) {
    case MortgageProblem::None:
      return;
    case MortgageProblem::PaymentNeverPaysOff:
      entries.refusal = neverPaysOff(mortgage, entries.terms);
      return;
    case MortgageProblem::PaymentTooSlow:
      entries.refusal = "the payment of " + dollars(entries.askedPayment) + " takes more than " +
                        std::to_string(MaxAmortizationYears) + " years to pay the loan off";
      return;
  }
}

}  // namespace

MortgageCase mortgageCase(std::span<const EntryOption> options, std::span<const std::optional<std::string>> texts,
                          MortgageLayout layout) {
  MortgageCase entries;
  entries.layout = layout;
  for (size_t i = 0; i < options.size(); ++i) {
    if (!isGiven(texts[i])) continue;
    std::visit([&](auto field) { readInto(entries, field, options[i], *texts[i]); },
               std::get<LenderField>(options[i].field));
  }
  // The checks of one entry against another, or of a figure against 0, each naming its option.
  const auto textOf = [&](const EntryField& field) -> std::pair<const EntryOption&, std::string_view> {
    const size_t index = entryIndex(options, field);
    return {options[index], texts[index] ? std::string_view(*texts[index]) : std::string_view()};
  };
  const auto given = [&](const EntryField& field) { return isGiven(texts[entryIndex(options, field)]); };
  LenderMortgage& mortgage = entries.mortgage;
  entries.question = questionOf(given(bound(&LenderMortgage::amount)), given(bound(&LenderMortgage::amortizationYears)),
                                given(bound(&LenderMortgage::chosenPayment)));
  // Read into the entries and taken out of the mortgage: the payment is the
  // lender's until the question says otherwise.
  std::swap(entries.askedPayment, mortgage.chosenPayment);
  for (const auto& [field, figure] : {std::pair{bound(&LenderMortgage::amount), mortgage.amount},
                                      std::pair{bound(&LenderMortgage::chosenPayment), entries.askedPayment}}) {
    if (!given(field) || figure > 0) continue;
    const auto [option, text] = textOf(field);
    throw entryError(option, text, "must be more than 0");
  }
  if (mortgage.termYears && entries.question != MortgageQuestion::Payoff) {
    const auto [option, text] = textOf(bound(&LenderMortgage::termYears));
    readWhole(option, text, 1, mortgage.amortizationYears, "years (the amortization)");
  }
  if (!mortgage.renewals.empty()) {
    if (!mortgage.termYears) throw UsageError{"--renew needs --term, the years until the first renewal"};
    if (entries.question == MortgageQuestion::Payoff) {
      throw UsageError{"--renew needs --amortization, the years each renewal's payment is worked out over"};
    }
  }
  if (layout == MortgageLayout::Terms && !mortgage.termYears) throw UsageError{"--terms needs --term"};
  if (!qualifyingRate(entries)) {
    const auto [option, text] = textOf(bound(&LenderMortgage::qualifyingBufferPercent));
    throw entryError(option, text, "and the rate add up to more digits than a rate can hold");
  }
  switch (entries.question) {
    case MortgageQuestion::Amount:
      answerAmount(entries);
      return entries;
    case MortgageQuestion::Payoff:
      answerPayoff(entries);
      return entries;
    case MortgageQuestion::Payment:
      break;
  }
  entries.terms = lenderTerms(mortgage);
  if (entries.terms.problem == MortgageProblem::PaymentNeverPaysOff) entries.refusal = allInterest(entries);
  return entries;
}

namespace {

// ---- Tables -----------------------------------------------------------------

template <size_t First, size_t Second>
constexpr std::array<std::string_view, First + Second> joined(const std::array<std::string_view, First>& first,
                                                              const std::array<std::string_view, Second>& second) {
  std::array<std::string_view, First + Second> names{};
  std::copy(first.begin(), first.end(), names.begin());
  std::copy(second.begin(), second.end(), names.begin() + First);
  return names;
}

constexpr std::array<std::string_view, 7> PaymentColumns = {"payment_number", "year",       "payment", "interest",
                                                             "principal",      "prepayment", "balance"};
constexpr std::array<std::string_view, 6> YearColumns = {"year",      "payments",   "interest",
                                                          "principal", "prepayment", "balance"};
// The entries that make an offer, then the prepayments one may make on it.
constexpr std::array<std::string_view, 6> OfferColumns = {"amount",    "rate",        "amortization",
                                                           "frequency", "compounding", "term"};
constexpr std::array<std::string_view, 3> PrepaymentColumns = {"extra", "annual_lump_sum", "lump_sums"};
// The payment asked about, and the renewals after the first term.
constexpr std::array<std::string_view, 2> QuestionColumns = {"payment", "renewals"};
constexpr std::array<std::string_view, 11> EntryColumns =
    joined(joined(OfferColumns, PrepaymentColumns), QuestionColumns);
constexpr std::array<std::string_view, 15> SummaryFigureColumns = {
    "payment",        "last_payment",   "payments",       "payoff_years",          "payoff_periods",
    "total_interest", "total_paid",     "term_balance",   "term_interest",         "interest_saved",
    "payments_saved", "effective_annual_rate", "periodic_rate", "qualifying_rate", "qualifying_payment"};
// The amount first, solved or given, so a summary alone names it; the
// terms last, a record each, where there is room for them (JSON).
constexpr std::array<std::string_view, 1> AmountColumn = {"amount"};
constexpr std::array<std::string_view, 1> TermsColumn = {"terms"};
constexpr std::array<std::string_view, 17> SummaryColumns =
    joined(joined(AmountColumn, SummaryFigureColumns), TermsColumn);
// A summary's CSV row begins with its offer, so offers read side by side.
constexpr std::array<std::string_view, 21> SummaryRowColumns = joined(OfferColumns, SummaryFigureColumns);
constexpr std::array<std::string_view, 9> TermColumns = {"term",     "start_payment", "rate",
                                                          "years",    "payment",       "interest",
                                                          "principal", "prepayment",   "balance"};

using Align = TextColumn::Align;
// One line an offer within 80 columns, a label of up to six characters
// included, for amounts below ten million and interest below one: the
// frequency and compounding as counts a year, the money and the effective
// rate as the CSV's digits. The effective rate is what sets offers of
// different compounding side by side; the periodic rate, a payment's, does
// not compare across frequencies, and has no room left: the summary of one
// offer and the other formats give it.
constexpr std::array<TextColumn, 10> OfferLineColumns = {{
    {"Amount", 10},
    {"Rate", 6},
    {"Yrs", 3},
    {"Paid/yr", 7, Align::Left},
    {"Comp", 4},
    {"Term", 4},
    {"Payment", 8},
    {"Pmts", 4},
    {"Interest", 9},
    {"Effective", 9},
}};

Cell centsOrNothing(const std::optional<Cents>& cents) { return cents ? Cell::cents(*cents) : Cell{}; }
Cell wholeOrNothing(const std::optional<int>& number) { return number ? Cell::whole(*number) : Cell{}; }

std::vector<std::string> lumpSumItems(const std::vector<LumpSum>& sums) {
  std::vector<std::string> items;
  items.reserve(sums.size());
  for (const LumpSum& sum : sums) items.push_back(Cell::cents(sum.amount).text + "@" + std::to_string(sum.afterPayment));
  return items;
}

// "6.5@5", or "6.5" for the first term's years.
std::vector<std::string> renewalItems(const MortgageCase& mortgageCase) {
  std::vector<std::string> items;
  const std::vector<Renewal>& renewals = mortgageCase.mortgage.renewals;
  items.reserve(renewals.size());
  for (size_t k = 0; k < renewals.size(); ++k) {
    items.push_back(mortgageCase.renewalRateTexts[k] +
                    (renewals[k].years ? "@" + std::to_string(*renewals[k].years) : std::string()));
  }
  return items;
}

// The amortization, none where the payments run until the loan is paid off.
Cell amortizationCell(const LenderMortgage& mortgage) {
  return mortgage.amortizationYears > 0 ? Cell::whole(mortgage.amortizationYears) : Cell{};
}

std::array<Cell, EntryColumns.size()> entryCells(const MortgageCase& mortgageCase) {
  const LenderMortgage& mortgage = mortgageCase.mortgage;
  return {Cell::cents(mortgage.amount),
          Cell{Cell::Kind::Number, mortgageCase.rateText},
          amortizationCell(mortgage),
          Cell::words(FrequencyChoices[static_cast<size_t>(mortgage.frequency)]),
          Cell::words(CompoundingChoices[static_cast<size_t>(mortgage.compounding)]),
          wholeOrNothing(mortgage.termYears),
          Cell::cents(mortgage.extraEachPayment),
          Cell::cents(mortgage.annualLumpSum),
          Cell::list(lumpSumItems(mortgage.lumpSums)),
          mortgageCase.askedPayment > 0 ? Cell::cents(mortgageCase.askedPayment) : Cell{},
          Cell::list(renewalItems(mortgageCase))};
}

int compoundingsPerYear(Compounding compounding) { return compounding == Compounding::SemiAnnual ? 2 : 12; }

// What the rate comes to in a year and what each payment is charged, in percent.
Cell effectiveRateCell(const LenderMortgage& mortgage) {
  return Cell::percent(effectiveAnnualRate(mortgage.ratePercent, compoundingsPerYear(mortgage.compounding)));
}

// The rate of a term: the first's, a renewal's, or for the rest the last of them.
const std::string& termRateText(const MortgageCase& mortgageCase, int term) {
  const std::vector<std::string>& renewals = mortgageCase.renewalRateTexts;
  if (term == 1 || renewals.empty()) return mortgageCase.rateText;
  return renewals[std::min(static_cast<size_t>(term - 2), renewals.size() - 1)];
}

std::array<Cell, TermColumns.size()> termCells(const MortgageCase& mortgageCase, const MortgageTermSummary& term) {
  return {Cell::whole(term.term),       Cell::whole(term.firstPayment),
          Cell{Cell::Kind::Number, termRateText(mortgageCase, term.term)},
          Cell::whole(term.years),      Cell::cents(term.payment),
          Cell::cents(term.interest),   Cell::cents(term.principal),
          Cell::cents(term.prepayment), Cell::cents(term.balance)};
}

// Each term a record of the term columns.
Cell termRecords(const MortgageCase& mortgageCase, const MortgageSummary& summary) {
  std::vector<Cell> items;
  items.reserve(summary.terms.size() * TermColumns.size());
  for (const MortgageTermSummary& term : summary.terms) {
    const std::array<Cell, TermColumns.size()> cells = termCells(mortgageCase, term);
    items.insert(items.end(), cells.begin(), cells.end());
  }
  return Cell::records(TermColumns, std::move(items));
}

// The rate the borrower is tested at (mortgageCase checked it has one).
QualifyingRate qualifyingRateOf(const MortgageCase& mortgageCase) { return qualifyingRate(mortgageCase).value(); }

// The lender's payment at the qualifying rate over the amortization, or
// paid until paid off, over the payoff's years: a lender tests a borrower
// on the loan as it would run.
Cents qualifyingPayment(const MortgageCase& mortgageCase, const MortgageSummary& summary) {
  const LenderMortgage& mortgage = mortgageCase.mortgage;
  return LenderPayment(qualifyingRateOf(mortgageCase).percent, mortgage.compounding, mortgage.frequency,
                       summary.amortizationYears)
      .of(mortgage.amount);
}

std::array<Cell, SummaryColumns.size()> summaryCells(const MortgageCase& mortgageCase, const MortgageSummary& summary) {
  return {Cell::cents(mortgageCase.mortgage.amount),
          Cell::cents(summary.payment),        Cell::cents(summary.lastPayment),
          Cell::whole(summary.payments),       Cell::whole(summary.payoffYears),
          Cell::whole(summary.payoffPeriods),  Cell::cents(summary.totalInterest),
          Cell::cents(summary.totalPaid),      centsOrNothing(summary.termBalance),
          centsOrNothing(summary.termInterest), centsOrNothing(summary.interestSaved),
          wholeOrNothing(summary.paymentsSaved), effectiveRateCell(mortgageCase.mortgage),
          Cell::percent(mortgageCase.terms.periodicRate),
          Cell{Cell::Kind::Number, qualifyingRateOf(mortgageCase).text},
          Cell::cents(qualifyingPayment(mortgageCase, summary)),
          termRecords(mortgageCase, summary)};
}

template <size_t Count>
std::array<NamedCell, Count> named(const std::array<std::string_view, Count>& names, const std::array<Cell, Count>& cells) {
  std::array<NamedCell, Count> fields;
  for (size_t i = 0; i < Count; ++i) fields[i] = {names[i], cells[i]};
  return fields;
}

std::array<Cell, SummaryRowColumns.size()> summaryRow(const std::array<Cell, EntryColumns.size()>& entries,
                                                      const std::array<Cell, SummaryColumns.size()>& figures) {
  std::array<Cell, SummaryRowColumns.size()> row;
  std::copy_n(entries.begin(), OfferColumns.size(), row.begin());
  std::copy_n(figures.begin() + AmountColumn.size(), SummaryFigureColumns.size(), row.begin() + OfferColumns.size());
  return row;
}

// "12", "26 acc.": how many payments a year, and whether each is a share of the monthly one.
std::string paidAYear(const MortgageCase& mortgageCase) {
  return std::to_string(mortgageCase.terms.paymentsPerYear) + (isAccelerated(mortgageCase.mortgage.frequency) ? " acc." : "");
}

std::array<Cell, OfferLineColumns.size()> offerLine(const MortgageCase& mortgageCase, const MortgageSummary& summary) {
  const LenderMortgage& mortgage = mortgageCase.mortgage;
  return {Cell::cents(mortgage.amount),
          Cell::words(mortgageCase.rateText + "%"),
          amortizationCell(mortgage),
          Cell::words(paidAYear(mortgageCase)),
          Cell::whole(compoundingsPerYear(mortgage.compounding)),
          wholeOrNothing(mortgage.termYears),
          Cell::cents(summary.payment),
          Cell::whole(summary.payments),
          Cell::cents(summary.totalInterest),
          Cell::words(effectiveRateCell(mortgageCase.mortgage).text + "%")};
}

// The end of a case of rows, with their summary where the table has room for it.
void endRows(const MortgageCase& mortgageCase, const MortgageSummary& summary, TableOutput& table) {
  if (!table.writesTotals()) return table.endCase({}, {});
  table.endCase(named(SummaryColumns, summaryCells(mortgageCase, summary)), {});
}

void endRows(const MortgageCase& mortgageCase, const MortgageTally& tally, TableOutput& table) {
  // A CSV of the rows has no place for the summary: it is not worked out.
  if (!table.writesTotals()) return table.endCase({}, {});
  endRows(mortgageCase, tally.summary(), table);
}

}  // namespace

// What the report draws of the rows: the balance, and each year's
// interest, principal and prepayments.
constexpr std::array<ChartSeries, 1> BalanceLine = {{{"balance", "Balance", "amount"}}};
constexpr std::array<ChartSeries, 3> YearBars = {
    {{"interest", "Interest"}, {"principal", "Principal"}, {"prepayment", "Prepayment"}}};

TableShape mortgageTableShape(MortgageLayout layout) {
  switch (layout) {
    case MortgageLayout::Payments:
      return {PaymentColumns, "summary", true, {}, {"year", 1, BalanceLine, YearBars}};
    case MortgageLayout::Years:
      return {YearColumns, "summary", true, {}, {"year", 1, BalanceLine, YearBars}};
    case MortgageLayout::Summary:
      return {SummaryRowColumns, "summary", false, OfferLineColumns};
    case MortgageLayout::Terms:
      return {TermColumns, "summary"};
  }
  return {};
}

void writeMortgageTable(const MortgageCase& mortgageCase, const std::optional<Cell>& caseLabel, TableOutput& table) {
  const LenderMortgage& mortgage = mortgageCase.mortgage;
  const MortgageTerms& terms = mortgageCase.terms;
  if (!mortgageCase.refusal.empty()) throw Failure(mortgageCase.refusal);
  const std::array<Cell, EntryColumns.size()> entries = entryCells(mortgageCase);
  table.beginCase(caseLabel, named(EntryColumns, entries));
  switch (mortgageCase.layout) {
    case MortgageLayout::Terms: {
      const MortgageSummary summary = summarizeMortgage(mortgage, terms);
      for (const MortgageTermSummary& term : summary.terms) table.row(termCells(mortgageCase, term));
      endRows(mortgageCase, summary, table);
      return;
    }
    case MortgageLayout::Payments: {
      const MortgageTally tally = forEachMortgagePeriod(mortgage, terms, [&](const MortgagePeriod& period) {
        const std::array<Cell, PaymentColumns.size()> cells = {
            Cell::whole(period.number),    Cell::whole(period.year),       Cell::cents(period.payment),
            Cell::cents(period.interest),  Cell::cents(period.principal), Cell::cents(period.prepayment),
            Cell::cents(period.balance)};
        table.row(cells);
      });
      endRows(mortgageCase, tally, table);
      return;
    }
    case MortgageLayout::Years: {
      const MortgageTally tally = forEachMortgageYear(mortgage, terms, [&](const MortgageYear& year) {
        const std::array<Cell, YearColumns.size()> cells = {Cell::whole(year.year),       Cell::whole(year.payments),
                                                            Cell::cents(year.interest),   Cell::cents(year.principal),
                                                            Cell::cents(year.prepayment), Cell::cents(year.balance)};
        table.row(cells);
      });
      endRows(mortgageCase, tally, table);
      return;
    }
    case MortgageLayout::Summary: {
      if (table.drawsBalances()) {
        forEachMortgageYear(mortgage, terms, [&](const MortgageYear& year) {
          table.yearBalance(Cell::whole(year.year), Cell::cents(year.balance));
        });
      }
      const MortgageSummary summary = summarizeMortgage(mortgage, terms);
      if (table.forPeople()) return table.endCase({}, offerLine(mortgageCase, summary));
      const std::array<Cell, SummaryColumns.size()> cells = summaryCells(mortgageCase, summary);
      table.endCase(named(SummaryColumns, cells), summaryRow(entries, cells));
      return;
    }
  }
}

// ---- Text -------------------------------------------------------------------

std::string padLeft(std::string text, size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

void labelledLine(std::string& out, std::string_view label, std::string_view value, size_t labelWidth) {
  std::string text(label);
  text.resize(labelWidth, ' ');
  out += text + std::string(value) + "\n";
}

namespace {

std::string plural(int count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace

std::string yearsAndPeriods(int periods, int perYear, std::string_view one, std::string_view many) {
  const int years = periods / perYear;
  const int rest = periods % perYear;
  if (rest == 0) return plural(years, "year", "years");
  if (years == 0) return plural(rest, one, many);
  return plural(years, "year", "years") + " and " + plural(rest, one, many);
}

namespace {

// "25 years", "3 years and 4 payments", "8 payments".
std::string yearsAndPayments(int payments, int paymentsPerYear) {
  return yearsAndPeriods(payments, paymentsPerYear, "payment", "payments");
}

// Indexed by PaymentFrequency, so the order has to follow that enumeration.
constexpr std::array<std::string_view, 6> FrequencyWords = {
    "monthly", "semi-monthly", "bi-weekly", "weekly", "accelerated bi-weekly", "accelerated weekly"};

void line(std::string& out, std::string_view label, std::string_view value) { labelledLine(out, label, value, 26); }

// One prepayment a line, so that many still fit 80 columns.
std::vector<std::string> prepaymentLines(const LenderMortgage& mortgage) {
  std::vector<std::string> lines;
  if (mortgage.extraEachPayment > 0) lines.push_back(dollars(mortgage.extraEachPayment) + " with every payment");
  if (mortgage.annualLumpSum > 0) {
    lines.push_back(dollars(mortgage.annualLumpSum) + " after the last payment of each year");
  }
  for (const LumpSum& sum : mortgage.lumpSums) {
    lines.push_back(dollars(sum.amount) + " after payment " + std::to_string(sum.afterPayment));
  }
  return lines;
}

std::string percentText(std::string_view digits) { return std::string(digits) + "%"; }

void writeEntries(std::string& out, const MortgageCase& mortgageCase) {
  const LenderMortgage& mortgage = mortgageCase.mortgage;
  if (mortgageCase.question == MortgageQuestion::Amount) {
    line(out, "You can borrow", dollars(mortgage.amount) + " for at most " + dollars(mortgageCase.askedPayment) +
                                    " a payment");
  }
  line(out, "Mortgage", dollars(mortgage.amount) + " at " + percentText(mortgageCase.rateText) + ", compounded " +
                            (mortgage.compounding == Compounding::SemiAnnual ? "semi-annually" : "monthly"));
  const std::string paid = "paid " + std::string(FrequencyWords[static_cast<size_t>(mortgage.frequency)]) + " (" +
                           std::to_string(mortgageCase.terms.paymentsPerYear) + " payments a year)";
  line(out, "Amortization", mortgage.amortizationYears > 0
                                ? plural(mortgage.amortizationYears, "year", "years") + ", " + paid
                                : "until paid off, " + paid);
  if (mortgage.termYears) line(out, "Term", plural(*mortgage.termYears, "year", "years"));
  for (size_t k = 0; k < mortgage.renewals.size(); ++k) {
    const int years = mortgage.renewals[k].years.value_or(*mortgage.termYears);
    line(out, k == 0 ? "Renewals" : "", "at " + percentText(mortgageCase.renewalRateTexts[k]) + " for " +
                                            plural(years, "year", "years"));
  }
  std::string_view label = "Prepayments";
  for (const std::string& prepayment : prepaymentLines(mortgage)) {
    line(out, label, prepayment);
    label = {};
  }
}

// A term a line: its payments, rate and payment; then what it paid and left.
void writeTerms(std::string& out, const MortgageCase& mortgageCase, const MortgageSummary& summary) {
  for (const MortgageTermSummary& term : summary.terms) {
    line(out, "Term " + std::to_string(term.term),
         plural(term.years, "year", "years") + " at " + percentText(termRateText(mortgageCase, term.term)) +
             " from payment " + std::to_string(term.firstPayment) + ", " + dollars(term.payment) + " a payment");
    line(out, "", "interest " + dollars(term.interest) + ", balance " + dollars(term.balance) + " at its end");
  }
}

void writeSummary(std::string& out, const MortgageCase& mortgageCase, const MortgageSummary& summary) {
  const int paymentsPerYear = mortgageCase.terms.paymentsPerYear;
  line(out, "Effective annual rate", effectiveRateCell(mortgageCase.mortgage).text + "%");
  line(out, "Periodic rate", Cell::percent(mortgageCase.terms.periodicRate).text + "% a payment");
  line(out, "Payment", dollars(summary.payment));
  line(out, "Last payment", dollars(summary.lastPayment));
  line(out, "Payments", std::to_string(summary.payments) + ", paid off in " +
                            yearsAndPayments(summary.payments, paymentsPerYear));
  line(out, "Total interest", dollars(summary.totalInterest));
  line(out, "Total paid", dollars(summary.totalPaid));
  if (summary.termBalance) {
    line(out, "Balance at end of term", dollars(*summary.termBalance));
    line(out, "Interest during the term", dollars(*summary.termInterest));
  }
  writeTerms(out, mortgageCase, summary);
  line(out, "Qualifying rate", percentText(qualifyingRateOf(mortgageCase).text));
  line(out, "Qualifying payment", dollars(qualifyingPayment(mortgageCase, summary)));
  if (summary.interestSaved) {
    line(out, "Interest saved", dollars(*summary.interestSaved));
    line(out, "Time saved", *summary.paymentsSaved == 0 ? std::string("none")
                                                         : yearsAndPayments(*summary.paymentsSaved, paymentsPerYear));
  }
}

// Room for the largest figure of a row (never above twice the amount) and two blanks.
size_t moneyWidth(Cents amount) { return std::max<size_t>(12, dollarsWithCommas(2 * amount).size() + 2); }

std::string moneyColumns(std::initializer_list<Cents> figures, size_t width) {
  std::string text;
  for (const Cents figure : figures) text += padLeft(dollarsWithCommas(figure), width);
  return text;
}

// Pads with the same width as moneyColumns, which keeps each heading flush right over its figures.
std::string headings(std::initializer_list<std::string_view> names, size_t width) {
  std::string text;
  for (const std::string_view name : names) text += padLeft(std::string(name), width);
  return text;
}

}  // namespace

void writeMortgageText(const MortgageCase& mortgageCase, OutputBuffer& out) {
  if (!mortgageCase.refusal.empty()) throw Failure(mortgageCase.refusal);
  const LenderMortgage& mortgage = mortgageCase.mortgage;
  const MortgageTerms& terms = mortgageCase.terms;
  std::string& text = out.text();
  writeEntries(text, mortgageCase);
  text += "\n";
  // The summary comes before the rows it sums, so it takes a run of its own.
  writeSummary(text, mortgageCase, summarizeMortgage(mortgage, terms));
  text += "\n";
  const size_t width = moneyWidth(mortgage.amount);
  if (mortgageCase.layout == MortgageLayout::Payments) {
    text += "  Number  Year" + headings({"Payment", "Interest", "Principal", "Prepayment", "Balance"}, width) + "\n";
    forEachMortgagePeriod(mortgage, terms, [&](const MortgagePeriod& p) {
      text += padLeft(std::to_string(p.number), 8) + padLeft(std::to_string(p.year), 6) +
              moneyColumns({p.payment, p.interest, p.principal, p.prepayment, p.balance}, width) + "\n";
      out.rowDone();
    });
    text += "\n";
  } else if (mortgageCase.layout == MortgageLayout::Years) {
    text += "  Year  Payments" + headings({"Interest", "Principal", "Prepayment", "Balance"}, width) + "\n";
    forEachMortgageYear(mortgage, terms, [&](const MortgageYear& y) {
      text += padLeft(std::to_string(y.year), 6) + padLeft(std::to_string(y.payments), 10) +
              moneyColumns({y.interest, y.principal, y.prepayment, y.balance}, width) + "\n";
      out.rowDone();
    });
    text += "\n";
  }
}

}  // namespace quorvel
