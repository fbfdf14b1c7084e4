#pragma once
// One case of `quorvel mortgage`: the lender's mortgage read from the
// options' texts, then its payments, years or summary as a table, or as text
// for people.
//
//   --amount 100000 --rate 6 --amortization 25 -> payment 639.81, 300 payments
//   --payment 2000 --rate 5 --amortization 25   -> you can borrow 343,876.86
//   --amount 1.005 -> "--amount: \"1.005\" has more than two decimal places"

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cli/options.h"
#include "cli/table_output.h"
#include "figures/lender_mortgage.h"

namespace quorvel {

// The lender's readers and its money as people read it, which save's
// entries and text share. Each reader throws UsageError naming the option.
//   "1234.5" -> 123450 cents; "-5", "1.005" and more than MaxMortgageCents are refused.
Cents readCents(const EntryOption& option, std::string_view given);
// A whole number from `least` to `most`, whose meaning `unit` names in the message.
int readWhole(const EntryOption& option, std::string_view given, int least, int most, std::string_view unit);
// 123456789 -> "1,234,567.89", -123456 -> "-1,234.56".
std::string dollarsWithCommas(Cents cents);
// 123456789 -> "$1,234,567.89", -5 -> "-$0.05".
std::string dollars(Cents cents);
// Periods as whole years and the rest: 300, 12, "payment", "payments" ->
// "25 years"; 40 -> "3 years and 4 payments"; 8 -> "8 payments".
std::string yearsAndPeriods(int periods, int perYear, std::string_view one, std::string_view many);
// "12", 5 -> "   12": right-aligned in a column of `width`.
std::string padLeft(std::string text, size_t width);
// One line of a summary: the label in a column of `labelWidth`, the value.
void labelledLine(std::string& out, std::string_view label, std::string_view value, size_t labelWidth);

// What a case writes: a row a payment, a row a year, the summary alone, or a row a term.
enum class MortgageLayout { Payments, Years, Summary, Terms };

MortgageLayout mortgageLayout(const CommandRequest& request);

// What a case asks: the payment of an amount, the amount a payment carries,
// or when a payment pays an amount off.
enum class MortgageQuestion { Payment, Amount, Payoff };

struct MortgageCase {
  LenderMortgage mortgage;  // the amount worked out where it was asked for
  MortgageTerms terms;
  // The rates' digits, plainly: "07.50" -> "7.5"; a renewal's in its order.
  std::string rateText;
  std::vector<std::string> renewalRateTexts;
  std::string qualifyingFloorText = "5.25";
  std::string qualifyingBufferText = "2";
  MortgageQuestion question = MortgageQuestion::Payment;
  Cents askedPayment = 0;  // --payment, for the amount or the payoff
  // Why the question has no answer, told when the case is written (status 1).
  std::string refusal;
  MortgageLayout layout = MortgageLayout::Payments;
};

// Each entry given stored into the field of LenderMortgage its option is
// bound to (the needed ones given: caseEntries checks), and the question
// answered, or why it has none in `refusal`. Throws UsageError naming the
// option, or saying which entries do not make a question.
MortgageCase mortgageCase(std::span<const EntryOption> options, std::span<const std::optional<std::string>> texts,
                          MortgageLayout layout);

TableShape mortgageTableShape(MortgageLayout layout);

// The entries, the rows and the summary; a summary alone is one row that
// begins with the offer, and for people (offers side by side) one line of
// the offer and its main figures.
void writeMortgageTable(const MortgageCase& mortgageCase, const std::optional<Cell>& caseLabel, TableOutput& table);

// The entries, the summary, then the rows, one line each ending in LF.
void writeMortgageText(const MortgageCase& mortgageCase, OutputBuffer& out);

}  // namespace quorvel
