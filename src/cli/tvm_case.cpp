/*
 * Turns the option texts of one time-value question into a solved case and writes it as a table
 * row or as lines for people. Reading comes first: tvmCase stores the given texts in a question,
 * settles which of five figures is to be found, and fills the entries with zeros and defaults
 * where something was left out. Nothing is solved at that point; each writer solves the case
 * itself before it writes anything, so a refusal becomes a Failure with no part of the case
 * written. The five figures are handled by index throughout, and that index is the numeric value
 * of TimeValueKey, which ties the arrays, the key names and the first columns together.
 */
#include "cli/tvm_case.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <variant>
#include <vector>

#include "cli/csv.h"
#include "cli/rate_case.h"
#include "core/program_end.h"

namespace quorvel {

namespace {

// ---- Entries ----------------------------------------------------------------

void readInto(TimeValueQuestion& question, std::optional<Extended> TimeValueQuestion::*field, const EntryOption& option,
              std::string_view text) {
  // The type of the member pointer picks the overload, so an option's field type alone decides how
  // its text is parsed. A new field type needs an overload of its own, or the visit in tvmCase
  // will not compile.
  question.*field = readPlainFigure(option, text);
}

void readInto(TimeValueQuestion& question, std::optional<TimeValueKey> TimeValueQuestion::*field,
              const EntryOption& option, std::string_view text) {
  // The index of the matched choice is cast straight to the enum, so the option's choices must
  // stand in the order of TimeValueKey.
  question.*field = static_cast<TimeValueKey>(choiceIndex(option.name, option.choices, text));
}

void readInto(TimeValueQuestion& question, std::optional<bool> TimeValueQuestion::*field, const EntryOption& option,
              std::string_view text) {
  question.*field = readYesOrNo(option, text);
}

void readInto(TimeValueQuestion& question, int TimeValueQuestion::*field, const EntryOption& option,
              std::string_view text) {
  question.*field = readPerYearCount(option, text);
}

void readInto(TimeValueQuestion& question, std::optional<int> TimeValueQuestion::*field, const EntryOption& option,
              std::string_view text) {
  // Read like the plain int above, but kept optional so that tvmCase can tell a count left out
  // from one given and fall back to the payments a year.
  question.*field = readPerYearCount(option, text);
}

// Indexed by TimeValueKey, as are ValueFields and TimeValueKeyChoices. Reordering one of them
// alone would store or show a figure under another's name.
constexpr std::array<std::optional<Extended> TimeValueQuestion::*, 5> KeyFields = {
    &TimeValueQuestion::payments, &TimeValueQuestion::ratePercent, &TimeValueQuestion::presentValue,
    &TimeValueQuestion::payment, &TimeValueQuestion::futureValue};
constexpr std::array<Extended TimeValue::*, 5> ValueFields = {&TimeValue::payments, &TimeValue::ratePercent,
                                                              &TimeValue::presentValue, &TimeValue::payment,
                                                              &TimeValue::futureValue};

// Splits the figures two ways: money is shown in cents and may be left out as 0, while the payment
// count and the rate are shown in millionths and must be given unless solved.
bool isMoney(TimeValueKey key) { return key != TimeValueKey::Payments && key != TimeValueKey::Rate; }

// The key to solve: the one named, or the one figure left out (fv left out
// beside one other is 0). Throws UsageError naming the options otherwise.
TimeValueKey keyToSolve(std::span<const EntryOption> options, const TimeValueQuestion& question) {
  // Finds an option's name through the field it fills, so messages follow the option table rather
  // than names spelled out here.
  const auto optionOf = [&](size_t key) {
    return "--" + std::string(options[entryIndex(options, bound(KeyFields[key]))].name);
  };
  std::vector<std::string> all;
  std::vector<size_t> leftOut;
  for (size_t key = 0; key < KeyFields.size(); ++key) {
    all.push_back(optionOf(key));
    // Keys are visited in ascending order, so leftOut is sorted and fv, the highest key, can only
    // be its last element. The test for two left out relies on this.
    if (!(question.*KeyFields[key])) leftOut.push_back(key);
  }
  const auto names = [&](const std::vector<size_t>& keys) {
    std::vector<std::string> list;
    for (const size_t key : keys) list.push_back(optionOf(key));
    return spokenList(list, "and");
  };
  const std::string solveOption = "--" + std::string(options[entryIndex(options, bound(&TimeValueQuestion::solve))].name);
  if (question.solve) {
    const auto solved = static_cast<size_t>(*question.solve);
    // Naming a key to solve while also giving its figure is contradictory, so it is refused rather
    // than one of the two being ignored.
    if (question.*KeyFields[solved]) {
      throw UsageError{solveOption + " " + std::string(TimeValueKeyChoices[solved]) + ": " + optionOf(solved) +
                       " is given too; leave it out to solve it"};
    }
    std::vector<size_t> needed;
    for (const size_t key : leftOut) {
      // Only the payment count and the rate count as needed; money left out beside the named key
      // becomes 0 in tvmCase. Solving pmt with just --n and --pv given is refused for want of
      // --rate, but a missing --fv passes.
      if (key != solved && !isMoney(static_cast<TimeValueKey>(key))) needed.push_back(key);
    }
    if (!needed.empty()) {
      throw UsageError{names(needed) + (needed.size() == 1 ? " is" : " are") + " needed to solve " +
                       std::string(TimeValueKeyChoices[solved])};
    }
    return *question.solve;
  }
  const size_t fv = static_cast<size_t>(TimeValueKey::FutureValue);
  // With n, rate and pv given, leftOut is {3, 4}; dropping fv leaves pmt to solve. When fv alone
  // is missing the size is 1, so it stays and is itself solved.
  if (leftOut.size() == 2 && leftOut[1] == fv) leftOut.pop_back();
  if (leftOut.size() == 1) return static_cast<TimeValueKey>(leftOut[0]);
  const std::string howTo = "give all but one of " + spokenList(all, "and") +
                            " (--fv may be left out too: it is then 0), or name the one to solve with " + solveOption;
  if (leftOut.empty()) throw UsageError{"every figure is given, so none is left to solve: " + howTo};
  throw UsageError{names(leftOut) + " are left out: " + howTo};
}

// Whether every figure of money is received, or every one paid: then no
// rate at all can balance them, and the user has a sign wrong.
bool allOneWay(const TimeValue& entries) {
  const std::array<Extended, 3> money = {entries.presentValue, entries.payment, entries.futureValue};
  // Zeros belong to neither side: 1000, 50 and 0 has nothing negative and so is one way, and three
  // zeros are too.
  return std::none_of(money.begin(), money.end(), [](Extended m) { return m < 0; }) ||
         std::none_of(money.begin(), money.end(), [](Extended m) { return m > 0; });
}

std::string noRateMessage(const TimeValue& entries, const TimeValueRefusal& refusal) {
  const std::string none = "no rate from -100% to 10,000% balances these figures";
  // The sign check comes before the range hints, since wrong signs are the more useful thing to
  // tell the user.
  if (allOneWay(entries)) return none + ": check the signs (money received +, paid -)";
  if (refusal.outsideRange > 0) return none + "; one above 10,000% does";
  if (refusal.outsideRange < 0) return none + "; one below -100% does";
  return none;
}

// A question without one answer, as the user reads it.
std::string refusalMessage(const TimeValue& entries, const TimeValueRefusal& refusal) {
  // No default case, so a compiler that checks enum switches can point out a problem added without
  // its message.
  switch (refusal.problem) {
    case TimeValueProblem::NoPaymentsPerYear:
      return std::string(NoPaymentsAYear);
    case TimeValueProblem::NoCompounding:
      return std::string(NoCompoundingAYear);
    case TimeValueProblem::NoPayments:
      return "--n: the number of payments must be more than 0";
    case TimeValueProblem::RateAtOrBelowFloor:
      return "--rate: a rate of -100% a compounding period or less leaves nothing to pay interest on";
    case TimeValueProblem::PaymentShortOfInterest:
      return "the payment " + Cell::cents(refusal.payment).text + " does not cover the interest of " +
             Cell::cents(refusal.interest).text + " a period";
    case TimeValueProblem::NoPaymentCount:
      return "no number of payments balances these figures: check the signs (money received +, paid -)";
    case TimeValueProblem::NoRate:
      return noRateMessage(entries, refusal);
    case TimeValueProblem::ManyRates:
      return "more than one rate from -100% to 10,000% balances these figures, so none is given";
    case TimeValueProblem::BeyondRange:
      return "the figure that balances these is 10^15 or more, beyond what is solved";
  }
  return {};
}

}  // namespace

TvmCase tvmCase(std::span<const EntryOption> options, std::span<const std::optional<std::string>> texts,
                bool atBeginning) {
  TimeValueQuestion question;
  for (size_t i = 0; i < options.size(); ++i) {
    // An option not given leaves its field empty or at its default, and keyToSolve reads those
    // empty fields. All texts must therefore be stored before it is called.
    if (!isGiven(texts[i])) continue;
    // The variant holds a member pointer, and the visit passes it to the matching readInto. An
    // option whose field is not a TvmField would make std::get throw, so only this command's
    // option table fits here.
    std::visit([&](auto field) { readInto(question, field, options[i], *texts[i]); },
               std::get<TvmField>(options[i].field));
  }
  TvmCase solved;
  solved.solved = keyToSolve(options, question);
  TimeValue& entries = solved.entries;
  for (size_t key = 0; key < KeyFields.size(); ++key) {
    // What is left out is 0: the money beside the key solved (or the key itself).
    entries.*ValueFields[key] = (question.*KeyFields[key]).value_or(Extended(0));
  }
  entries.paymentsPerYear = question.paymentsPerYear;
  // Compounding left out follows the payments: 4 payments a year gives 4 compoundings.
  entries.compoundingsPerYear = question.compoundingsPerYear.value_or(question.paymentsPerYear);
  // A column of --input left empty leaves the command line's --begin.
  entries.atBeginning = question.atBeginning.value_or(atBeginning);
  return solved;
}


namespace {

// ---- Tables -----------------------------------------------------------------

constexpr std::array<std::string_view, 11> TvmColumns = {
    "n",     "rate",   "pv",       "pmt",           "fv", "per_year", "compounding",
    "begin", "solved", "payments", "periodic_rate"};

// Both writers call this first. A refusal is a value from the solver and becomes an exception only
// here, with its message worded from the entries.
TimeValueSolution solutionOf(const TvmCase& tvmCase) {
  const TimeValueAnswer answer = solveTimeValue(tvmCase.entries, tvmCase.solved);
  if (const auto* refusal = std::get_if<TimeValueRefusal>(&answer)) {
    throw Failure(refusalMessage(tvmCase.entries, *refusal));
  }
  return std::get<TimeValueSolution>(answer);
}

// Must agree with Million: the one scales a figure up, the other puts the point back.
constexpr int MillionthPlaces = 6;
constexpr int Million = 1'000'000;

// The five figures as shown: the solved one as solved, the others as given.
std::array<Cell, 5> keyCells(const TvmCase& tvmCase, const TimeValueSolution& solution) {
  std::array<Cell, 5> cells;
  for (size_t key = 0; key < cells.size(); ++key) {
    const bool money = isMoney(static_cast<TimeValueKey>(key));
    const int places = money ? 2 : MillionthPlaces;
    // Both branches must give the same unit, cents for money and millionths otherwise. A given
    // rate of 6.5 becomes 6500000 and shows as "6.500000"; a pv of 1234.56 becomes 123456 and
    // shows as "1234.56".
    const std::int64_t scaled = static_cast<size_t>(tvmCase.solved) == key
                                    ? solution.rounded
                                    : scaledWhole(tvmCase.entries.*ValueFields[key], money ? 100 : Million);
    cells[key] = Cell::fixed(scaled, places);
  }
  return cells;
}

std::int64_t wholePayments(const TvmCase& tvmCase, const TimeValueSolution& solution) {
  // When the count is what was solved, entries.payments is still the 0 put there by tvmCase, so
  // the whole count must come from the solution.
  return tvmCase.solved == TimeValueKey::Payments ? solution.wholePayments : wholePaymentsOf(tvmCase.entries.payments);
}

// The periodic rate, in percent, of the rate given or solved.
Cell periodicRateCell(const TvmCase& tvmCase, const TimeValueSolution& solution) {
  TimeValue entries = tvmCase.entries;
  // The copy's rate is 0 when the rate was solved, so it is filled in from the rounded result:
  // 6500000 millionths is 6.5 percent. The periodic rate thus belongs to the rate as shown.
  if (tvmCase.solved == TimeValueKey::Rate) entries.ratePercent = Extended(solution.rounded) / Million;
  return Cell::percent(timeValuePeriodicRate(entries));
}

using Align = TextColumn::Align;
// Many cases, a line each within 80 columns, a label of up to four
// characters included, for money below ten million: the figures, how often
// paid and compounded, when paid, and which was solved.
constexpr std::array<TextColumn, 9> TvmLineColumns = {{
    {"n", 10},
    {"Rate", 9},
    {"PV", 10},
    {"PMT", 9},
    {"FV", 10},
    {"P/yr", 4},
    {"C/yr", 4},
    {"At", 5, Align::Left},
    {"Solved", 6, Align::Left},
}};

// "start" or "end" of each period.
std::string_view paidAt(const TimeValue& entries) { return entries.atBeginning ? "start" : "end"; }

}  // namespace

// The false says there are no rows: a case is written through endCase alone, as its single line.
TableShape tvmTableShape() { return {TvmColumns, "result", false, TvmLineColumns}; }

void writeTvmTable(const TvmCase& tvmCase, const std::optional<Cell>& caseLabel, TableOutput& table) {
  const TimeValueSolution solution = solutionOf(tvmCase);
  const std::array<Cell, 5> keys = keyCells(tvmCase, solution);
  const TimeValue& entries = tvmCase.entries;
  std::array<Cell, TvmColumns.size()> row;
  std::copy(keys.begin(), keys.end(), row.begin());
  row[5] = Cell::whole(entries.paymentsPerYear);
  row[6] = Cell::whole(entries.compoundingsPerYear);
  row[7] = Cell::whole(entries.atBeginning ? 1 : 0);
  row[8] = Cell::words(TimeValueKeyChoices[static_cast<size_t>(tvmCase.solved)]);
  row[9] = Cell::whole(wholePayments(tvmCase, solution));
  row[10] = periodicRateCell(tvmCase, solution);
  std::array<NamedCell, 8> given;
  // The first eight columns are the entries; the solved figure's name, the whole count and the
  // periodic rate are results and stay out.
  for (size_t i = 0; i < given.size(); ++i) given[i] = {TvmColumns[i], row[i]};
  // The solved figure is no entry.
  given[static_cast<size_t>(tvmCase.solved)].cell = Cell{};
  table.beginCase(caseLabel, given);
  if (table.forPeople()) {
    // The five figures and the counts a year as the row has them; when paid in words.
    std::array<Cell, TvmLineColumns.size()> line;
    // Columns 0 to 6 match the row's one for one. From there the line differs: words for when
    // paid, then the solved key, which is cell 8 in both.
    std::copy(row.begin(), row.begin() + 7, line.begin());
    line[7] = Cell::words(paidAt(entries));
    line[8] = row[8];
    return table.endCase({}, line);
  }
  std::array<NamedCell, TvmColumns.size()> result;
  for (size_t i = 0; i < result.size(); ++i) result[i] = {TvmColumns[i], row[i]};
  table.endCase(result, row);
}

void writeTvmText(const TvmCase& tvmCase, OutputBuffer& out) {
  const TimeValueSolution solution = solutionOf(tvmCase);
  const std::array<Cell, 5> keys = keyCells(tvmCase, solution);
  const TimeValue& entries = tvmCase.entries;
  std::string& text = out.text();
  for (size_t key = 0; key < keys.size(); ++key) {
    // Values right-aligned on their last digit; the rate's "%" after it.
    std::string line(TimeValueKeyChoices[key]);
    line.resize(6, ' ');
    // The name takes 6 characters and the value ends at character 26, so "1234.56" gets 13 blanks
    // before it. A value of 20 characters or more gets none and pushes the line wider.
    if (keys[key].text.size() < 20) line.append(20 - keys[key].text.size(), ' ');
    line += keys[key].text;
    if (key == static_cast<size_t>(TimeValueKey::Rate)) line += "%";
    if (key == static_cast<size_t>(TimeValueKey::Payments)) {
      const std::int64_t whole = wholePayments(tvmCase, solution);
      line += "  (" + std::to_string(whole) + (whole == 1 ? " payment)" : " payments)");
    }
    if (key == static_cast<size_t>(tvmCase.solved)) line += "  <- solved";
    text += line + "\n";
  }
  text += "\nPayments      " + std::to_string(entries.paymentsPerYear) + " a year, at the " +
          std::string(paidAt(entries)) + " of each period\n";
  text += "Compounding   " + timesAYear(entries.compoundingsPerYear) + "\n";
  text += "Periodic rate " + periodicRateCell(tvmCase, solution).text + "%\n";
}

}  // namespace quorvel
