/*
 * Reads the option texts of one case into an annual rate and its two counts a year, then works out
 * the matching nominal, effective and periodic rates and writes them as table rows or as text.
 * rateEntries runs first and lets through only entries with exactly one of the two percents set;
 * the figures below rely on that and read the effective one unchecked when the nominal one is
 * empty. Both writers call requirePeriods before any figure, because a count of 0 passes the
 * reading and is refused only there.
 */
#include "cli/rate_case.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "cli/csv.h"
#include "cli/text_table.h"
#include "core/program_end.h"
#include "figures/rates.h"

namespace quorvel {

namespace {

// ---- Entries ----------------------------------------------------------------

// Without --per-year: the usual payment frequencies. The accelerated ones
// are paid as often as bi-weekly and weekly, so their rate is the same.
constexpr std::array<int, 4> UsualPaymentsPerYear = {12, 24, 26, 52};
// Stands in for the compounding alone, when both counts are left out; the payment rows are then
// the four usual frequencies.
constexpr int PaymentsPerYearLeftOut = 12;

// std::visit in rateEntries picks between the two overloads by the type of the field: an optional
// Extended is a rate, an optional int a count a year.
void readInto(RateEntries& entries, std::optional<Extended> RateEntries::*field, const EntryOption& option,
              const std::string& text) {
  entries.*field = readPlainFigure(option, text);
}

void readInto(RateEntries& entries, std::optional<int> RateEntries::*field, const EntryOption& option,
              const std::string& text) {
  entries.*field = readPerYearCount(option, text);
}

// The compoundings a year the figures use.
int compoundingsOf(const RateEntries& entries) {
  // Given neither count this is 12, with --per-year 26 alone it is 26. A 0 that was given stays 0,
  // since value_or replaces only an empty entry, and so still reaches requirePeriods.
  return entries.compoundingsPerYear.value_or(entries.paymentsPerYear.value_or(PaymentsPerYearLeftOut));
}

// ---- Figures ----------------------------------------------------------------

// Nothing paid or compounded no times a year has a periodic rate.
void requirePeriods(const RateEntries& entries) {
  // An empty optional never equals 0, so a --per-year left out passes. This test comes first
  // because a --per-year of 0 without --compounding makes the compoundings 0 too, and the message
  // should name the option that was given.
  if (entries.paymentsPerYear == 0) throw Failure(std::string(NoPaymentsAYear));
  if (compoundingsOf(entries) == 0) throw Failure(std::string(NoCompoundingAYear));
}

// The annual rates, as fractions.
struct AnnualRates {
  Extended nominal;
  Extended effective;
};

// The units differ: effectiveAnnualRate takes a percent, nominalRate a fraction, and both results
// are fractions. 6% compounded twice gives {0.06, 0.0609}, as 1.03 squared is 1.0609.
AnnualRates annualRates(const RateEntries& entries) {
  const int compoundings = compoundingsOf(entries);
  if (entries.nominalPercent) {
    return {*entries.nominalPercent / 100, effectiveAnnualRate(*entries.nominalPercent, compoundings)};
  }
  const Extended effective = *entries.effectivePercent / 100;
  return {nominalRate(effective, compoundings), effective};
}

// The rate of each of P payments a year. From the effective rate it is the
// effective rate compounded once a year, so no nominal rate comes between.
Extended paymentRate(const RateEntries& entries, int paymentsPerYear) {
  // 6% compounded twice and paid 12 times gives 0.493862% a payment. An effective 6.09% goes in as
  // compounded once and gives the same, whatever --compounding says.
  if (entries.nominalPercent) return periodicRate(*entries.nominalPercent, compoundingsOf(entries), paymentsPerYear);
  return periodicRate(*entries.effectivePercent, 1, paymentsPerYear);
}

std::vector<int> paymentFrequencies(const RateEntries& entries) {
  // The braces make a list of one element holding the count, not a vector of that many zeros;
  // parentheses would change the meaning.
  if (entries.paymentsPerYear) return {*entries.paymentsPerYear};
  return {UsualPaymentsPerYear.begin(), UsualPaymentsPerYear.end()};
}

// ---- Tables -----------------------------------------------------------------

constexpr std::array<std::string_view, 6> RateColumns = {
    "nominal_rate", "compounding", "effective_annual_rate", "frequency", "per_year", "periodic_rate"};

// A rate left out becomes an empty cell, so it can't be mistaken for a rate of 0. Cell::percent
// takes a fraction, hence the division.
Cell rateOrNothing(const std::optional<Extended>& percent) { return percent ? Cell::percent(*percent / 100) : Cell{}; }

}  // namespace

// `texts` runs parallel to `options`, one place for each. The checks of one entry against another
// wait until the loop has read them all, as the limit on the nominal rate depends on the
// compounding.
RateEntries rateEntries(std::span<const EntryOption> options, std::span<const std::optional<std::string>> texts) {
  RateEntries entries;
  for (size_t i = 0; i < options.size(); ++i) {
    if (!isGiven(texts[i])) continue;
    // Each option here must be bound to a field of RateEntries; for another calculator's field
    // std::get would throw std::bad_variant_access.
    std::visit([&](auto field) { readInto(entries, field, options[i], *texts[i]); },
               std::get<RateField>(options[i].field));
  }
  const EntryOption& nominal = options[entryIndex(options, bound(&RateEntries::nominalPercent))];
  const EntryOption& effective = options[entryIndex(options, bound(&RateEntries::effectivePercent))];
  const std::string both = "--" + std::string(nominal.name) + " or --" + std::string(effective.name);
  if (entries.nominalPercent && entries.effectivePercent) throw UsageError{"give " + both + ", not both"};
  if (!entries.nominalPercent && !entries.effectivePercent) throw UsageError{both + " is needed"};
  // A rate at or below -100% a period would leave nothing to compound.
  const int compoundings = compoundingsOf(entries);
  // A period's rate is the nominal one divided by the compoundings, so monthly the limit is
  // -1200%: -1200 is refused, -1199 passes. With 0 compoundings the check is skipped and
  // requirePeriods gives the reason later.
  if (entries.nominalPercent && compoundings > 0 && *entries.nominalPercent <= Extended(-100) * compoundings) {
    const size_t at = entryIndex(options, bound(&RateEntries::nominalPercent));
    // The text can be dereferenced because the percent is set only from a text that was given.
    throw entryError(nominal, *texts[at],
                   "must be above -" + std::to_string(100LL * compoundings) + "% for " +
                       std::to_string(compoundings) + (compoundings == 1 ? " compounding" : " compoundings") +
                       " a year");
  }
  // An effective rate counts as compounded once a year, so its limit is -100% whatever the
  // compounding.
  if (entries.effectivePercent && *entries.effectivePercent <= -100) {
    const size_t at = entryIndex(options, bound(&RateEntries::effectivePercent));
    throw entryError(effective, *texts[at], "must be above -100%");
  }
  return entries;
}

TableShape rateTableShape() { return {RateColumns}; }

std::string timesAYear(int count) {
  if (count == 1) return "once a year";
  if (count == 2) return "twice a year";
  return std::to_string(count) + " times a year";
}

// A count of 0 throws before beginCase, so no case is opened for it. The named cells show the
// entries as given, empty where left out, except the compounding, which is the count actually
// used.
void writeRateTable(const RateEntries& entries, const std::optional<Cell>& caseLabel, TableOutput& table) {
  requirePeriods(entries);
  const std::array<NamedCell, 4> named = {{
      {"rate", rateOrNothing(entries.nominalPercent)},
      {"effective", rateOrNothing(entries.effectivePercent)},
      {"compounding", Cell::whole(compoundingsOf(entries))},
      {"per_year", entries.paymentsPerYear ? Cell::whole(*entries.paymentsPerYear) : Cell{}},
  }};
  table.beginCase(caseLabel, named);
  const AnnualRates rates = annualRates(entries);
  const Cell nominal = Cell::percent(rates.nominal);
  const Cell effective = Cell::percent(rates.effective);
  for (const int perYear : paymentFrequencies(entries)) {
    // The cells must stay in the order of RateColumns; the compiler checks only that there are not
    // too many. The frequency's word is empty for a count without one, such as 7.
    const std::array<Cell, RateColumns.size()> cells = {nominal,
                                                        Cell::whole(compoundingsOf(entries)),
                                                        effective,
                                                        Cell::words(perYearWord(perYear)),
                                                        Cell::whole(perYear),
                                                        Cell::percent(paymentRate(entries, perYear))};
    table.row(cells);
  }
  table.endCase({}, {});
}

void writeRateText(const RateEntries& entries, const std::optional<Cell>& caseLabel, OutputBuffer& out) {
  requirePeriods(entries);
  const int compoundings = compoundingsOf(entries);
  const AnnualRates rates = annualRates(entries);
  // Every figure before any is written, so a rate that cannot be shown leaves no half answer.
  const std::string nominal = Cell::percent(rates.nominal).text;
  const std::string effective = Cell::percent(rates.effective).text;
  std::string periodic;
  for (const int perYear : paymentFrequencies(entries)) {
    std::string count = std::to_string(perYear);
    const std::string_view frequency = perYearWord(perYear);
    if (!frequency.empty()) count += " (" + std::string(frequency) + ")";
    // Pads to the 25 columns of the headings below: "24 (semi-monthly)" has 17 characters and gets
    // 8 blanks. A longer label still keeps one blank before its rate.
    count.resize(std::max<size_t>(count.size() + 1, 25), ' ');
    periodic += count + Cell::percent(paymentRate(entries, perYear)).text + "%\n";
  }
  const std::string_view word = perYearWord(compoundings);
  std::string& text = out.text();
  if (caseLabel) text += "\nCase " + shownLabel(caseLabel->text) + "\n";
  text += "Nominal annual rate      " + nominal + "%, compounded " + timesAYear(compoundings) +
          (word.empty() ? "" : " (" + std::string(word) + ")") + "\n";
  text += "Effective annual rate    " + effective + "%\n\n";
  text += "Payments a year          Periodic rate\n" + periodic;
}

}  // namespace quorvel
