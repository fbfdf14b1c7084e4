/*
 * Reads the option texts of one savings case, settles which of the balance, the deposit or the
 * number of periods is asked, solves for it and writes the result as a table or as text. saveCase
 * builds the plan from the entries and leaves the unknown deposit or periods at 0; answeredPlan
 * returns a copy with it filled in. Both writers take rows and totals from that copy, but show the
 * entries from the SaveCase itself, so that a solved figure does not pass for a given one.
 */
#include "cli/save_case.h"

#include <algorithm>
#include <array>
#include <type_traits>
#include <variant>

#include "cli/csv.h"
#include "cli/mortgage_case.h"
#include "core/program_end.h"

namespace quorvel {

namespace {

// ---- Entries ----------------------------------------------------------------

struct Percent {
  // In percent, not a fraction: 2.5 for 2.5%.
  Extended value;
  std::string text;  // plainly: "-02.50" -> "-2.5"
};

// "-2.5" -> -2.5, correctly rounded to Extended; above -100, so that every
// compounding leaves something to earn interest on, and at most 100.
Percent readPercent(const EntryOption& option, std::string_view given) {
  // The views taken below point into this string, so it must outlive them. Errors quote `given`,
  // the text as the user wrote it.
  const std::string text = withoutSpreadsheetMarks(given, option.marks);
  const bool negative = text.starts_with('-');
  // Takes off one sign at most; a second one stays and makes plainDecimal refuse the text, as in
  // "--4".
  const std::string_view unsigned_ = std::string_view(text).substr(negative || text.starts_with('+') ? 1 : 0);
  const std::optional<PlainDecimal> decimal = plainDecimal(unsigned_);
  if (!decimal) throw entryError(option, given, "is not a rate in percent, such as 4, 2.5 or -0.5");
  std::string_view whole = decimal->whole;
  std::string_view fraction = decimal->fraction;
  // "02" becomes "2". For "0" or an empty whole part nothing but zeros is found, and min turns
  // npos into the full length, leaving it empty.
  whole.remove_prefix(std::min(whole.find_first_not_of('0'), whole.size()));
  // "50" becomes "5". With only zeros npos + 1 wraps to 0, so the fraction ends up empty and no
  // point is written for it.
  fraction = fraction.substr(0, fraction.find_last_not_of('0') + 1);
  const std::optional<Extended> magnitude = plainDecimalValue(whole, fraction);
  if (!magnitude) throw entryError(option, given, "has more digits than a rate can hold");
  // The sign is tested apart from the size: 100 and -99.5 pass, while -100 and 100.5 are refused.
  if (*magnitude > 100 || (negative && *magnitude == 100)) {
    throw entryError(option, given, "must be above -100 and at most 100 percent");
  }
  // Keeps "-0.00" from becoming a negative zero or the text "-0": both value and text lose the
  // sign.
  const bool zero = *magnitude == 0;
  Percent percent{negative && !zero ? -*magnitude : *magnitude, negative && !zero ? "-" : ""};
  // The whole part is empty after its zeros are gone, or when none was written, so ".5" reads
  // "0.5".
  percent.text += whole.empty() ? "0" : std::string(whole);
  if (!fraction.empty()) percent.text += "." + std::string(fraction);
  return percent;
}

// A word of the option's choices, as the count a year it stands for.
int readPerYear(const EntryOption& option, std::string_view given) {
  // Each of save's words is one of the table's.
  return *perYearOfWord(option.choices[choiceIndex(option.name, option.choices, given)]);
}

// The texts as read, before they are checked against each other.
struct SaveReading {
  // Beside the numbers it keeps the two percents as plain text, so the output repeats the digits
  // entered rather than a rounded Extended.
  SaveEntries entries;
  std::string rateText;
  std::optional<std::string> inflationText;
};

// The requires clauses here and on the template for counts are what tell the two apart; without
// them both would have the same signature.
template <class Money>
  requires std::is_same_v<Money, Cents> || std::is_same_v<Money, std::optional<Cents>>
void readInto(SaveReading& reading, Money SaveEntries::*field, const EntryOption& option, std::string_view text) {
  reading.entries.*field = readCents(option, text);
}

// The field's type alone marks this as the rate. A second option bound to a plain Extended would
// overwrite rateText too.
void readInto(SaveReading& reading, Extended SaveEntries::*field, const EntryOption& option, std::string_view text) {
  Percent rate = readPercent(option, text);
  reading.entries.*field = rate.value;
  reading.rateText = std::move(rate.text);
}

// An optional Extended is taken to be the inflation, just as a plain one is taken to be the rate.
void readInto(SaveReading& reading, std::optional<Extended> SaveEntries::*field, const EntryOption& option,
              std::string_view text) {
  Percent inflation = readPercent(option, text);
  reading.entries.*field = inflation.value;
  reading.inflationText = std::move(inflation.text);
}

// The years, or a count a year by its word.
template <class Count>
  requires std::is_same_v<Count, int> || std::is_same_v<Count, std::optional<int>>
void readInto(SaveReading& reading, Count SaveEntries::*field, const EntryOption& option, std::string_view text) {
  // An option without words is read as years from 1 to MaxSavingsYears. A new int option that is
  // neither a choice nor years would need a case of its own here.
  reading.entries.*field = option.choices.empty() ? readWhole(option, text, 1, MaxSavingsYears, "years")
                                                  : readPerYear(option, text);
}

void readInto(SaveReading& reading, std::optional<bool> SaveEntries::*field, const EntryOption& option,
              std::string_view text) {
  reading.entries.*field = readYesOrNo(option, text);
}

}  // namespace

SaveLayout saveLayout(const CommandRequest& request) {
  // Summary wins when both flags are given.
  if (request.hasFlag(SummaryFlag)) return SaveLayout::Summary;
  return request.hasFlag(YearlyFlag) ? SaveLayout::Years : SaveLayout::Periods;
}

// `texts` must have a place for each option, in the same order. `atBeginning` is the command
// line's flag and counts only where the case has no value of its own.
SaveCase saveCase(std::span<const EntryOption> options, std::span<const std::optional<std::string>> texts,
                  bool atBeginning, SaveLayout layout) {
  SaveReading reading;
  for (size_t i = 0; i < options.size(); ++i) {
    if (!isGiven(texts[i])) continue;
    std::visit([&](auto field) { readInto(reading, field, options[i], *texts[i]); },
               std::get<SaveField>(options[i].field));
  }
  const SaveEntries& entries = reading.entries;
  // Messages take the option names from the table, so they follow when an option is renamed there.
  const auto optionOf = [&](const EntryField& field) {
    return "--" + std::string(options[entryIndex(options, field)].name);
  };
  const std::string years = optionOf(bound(&SaveEntries::years));
  const std::string deposit = optionOf(bound(&SaveEntries::deposit));
  const std::string target = optionOf(bound(&SaveEntries::target));
  // A target left out is an empty optional, which never equals 0. When this holds the text was
  // given, so reading it below is valid.
  if (entries.target == 0) {
    const size_t index = entryIndex(options, bound(&SaveEntries::target));
    throw entryError(options[index], *texts[index], "must be more than 0");
  }
  SaveCase saveCase;
  // What is given decides the question. Years with a target ask for the deposit; years with a
  // deposit, or with neither, ask for the balance; a deposit and a target without years ask for
  // the periods. Other mixes are refused, so in the last two questions that need a target, it is
  // set.
  if (entries.years) {
    if (entries.deposit && entries.target) {
      throw UsageError{deposit + " and " + target + " together are asked without " + years +
                       " (the periods until the deposit reaches the target); with " + years + ", give one of them"};
    }
    saveCase.question = entries.target ? SaveQuestion::Deposit : SaveQuestion::Balance;
  } else if (entries.deposit && entries.target) {
    saveCase.question = SaveQuestion::Periods;
  } else {
    throw UsageError{years + " is needed, or " + deposit + " and " + target +
                     " both for the periods until the deposit reaches the target"};
  }
  SavingsPlan& plan = saveCase.plan;
  plan.start = entries.start;
  // Left out, the deposit is 0: the true figure when the balance is asked, and a placeholder for
  // answeredPlan when the deposit is.
  plan.deposit = entries.deposit.value_or(0);
  plan.ratePercent = entries.ratePercent;
  plan.paymentsPerYear = entries.paymentsPerYear;
  // Left out, interest compounds as often as deposits are made.
  plan.compoundingsPerYear = entries.compoundingsPerYear.value_or(entries.paymentsPerYear);
  // A column of --input left empty leaves the command line's --begin.
  plan.atBeginning = entries.atBeginning.value_or(atBeginning);
  // 25 years of monthly deposits are 300 periods. Without years this is 0 until answeredPlan finds
  // the number.
  plan.periods = entries.years.value_or(0) * entries.paymentsPerYear;
  plan.inflationPercent = entries.inflationPercent;
  saveCase.target = entries.target;
  saveCase.years = entries.years;
  saveCase.rateText = std::move(reading.rateText);
  saveCase.inflationText = std::move(reading.inflationText);
  saveCase.layout = layout;
  return saveCase;
}

// Works on a copy, so the SaveCase keeps its entries as given and can be answered again. Throws
// Failure when the question has no answer within the limits.
SavingsPlan answeredPlan(const SaveCase& saveCase) {
  SavingsPlan plan = saveCase.plan;
  switch (saveCase.question) {
    case SaveQuestion::Balance:
      break;
    case SaveQuestion::Deposit: {
      // The target can be read unchecked: saveCase asks this question only when there is one.
      const std::optional<Cents> deposit = depositForTarget(plan, *saveCase.target);
      if (!deposit) {
        throw Failure("no deposit up to " + dollars(MaxSavingsCents) + " brings the balance to " +
                      dollars(*saveCase.target) + " at the end");
      }
      plan.deposit = *deposit;
      break;
    }
    case SaveQuestion::Periods: {
      // The search is bounded in years, so the most periods grow with the frequency: 12 for each
      // year monthly, 52 weekly.
      const int mostPeriods = MaxSavingsYears * plan.paymentsPerYear;
      const std::optional<int> periods = periodsToTarget(plan, *saveCase.target, mostPeriods);
      if (!periods) {
        // Runs the same plan to the limit, only to tell the user how far the deposit gets. The
        // message quotes the balance alone, so the inflation is dropped.
        SavingsPlan longest = plan;
        longest.periods = mostPeriods;
        longest.inflationPercent.reset();
        throw Failure("a deposit of " + dollars(plan.deposit) + " never brings the balance to " +
                      dollars(*saveCase.target) + " within " + std::to_string(MaxSavingsYears) +
                      " years: after them it is " + dollars(summarizeSavings(longest).balance));
      }
      plan.periods = *periods;
      break;
    }
  }
  // The plan that reaches a target at or just below the largest balance
  // may do so only by passing it: refused with what to change, before any
  // row is written.
  if (saveCase.target) {
    // Has to follow the switch, since it needs the solved deposit or periods. A case that asks for
    // the balance has no target and skips it.
    if (const std::optional<int> past = periodPastMaxSavings(plan)) {
      throw Failure("the balance that reaches the target " + dollars(*saveCase.target) + " passes " +
                    dollars(MaxSavingsCents) + ", the largest worked out, in period " + std::to_string(*past) +
                    "; give a smaller target");
    }
  }
  return plan;
}

namespace {

// ---- Tables -----------------------------------------------------------------

constexpr std::array<std::string_view, 6> PeriodColumns = {"period",  "year",    "deposit",
                                                            "interest", "balance", "real_balance"};
constexpr std::array<std::string_view, 6> SummaryColumns = {"deposit",        "periods",       "total_deposited",
                                                             "total_interest", "final_balance", "final_real_balance"};
// entryCells pairs these names with its cells by position, so both must change together.
constexpr std::array<std::string_view, 9> EntryColumns = {"rate",      "years",       "start", "deposit",  "target",
                                                           "frequency", "compounding", "begin", "inflation"};

// What the report draws: the balance and its real value by year, over the
// deposits and the interest of each year.
constexpr std::array<ChartSeries, 2> BalanceLines = {{{"balance", "Balance"}, {"real_balance", "In today's dollars"}}};
// The first word of each series is the name of one of PeriodColumns; renaming a column means
// renaming it here and in BalanceLines.
constexpr std::array<ChartSeries, 2> YearBars = {{{"deposit", "Deposits"}, {"interest", "Interest"}}};

// An empty cell keeps a missing amount apart from one of 0.
Cell centsOrNothing(const std::optional<Cents>& cents) { return cents ? Cell::cents(*cents) : Cell{}; }

// The shared Count makes the compiler refuse lists of different length, but a wrong order goes
// unnoticed.
template <size_t Count>
std::array<NamedCell, Count> named(const std::array<std::string_view, Count>& names, const std::array<Cell, Count>& cells) {
  std::array<NamedCell, Count> fields;
  for (size_t i = 0; i < Count; ++i) fields[i] = {names[i], cells[i]};
  return fields;
}

std::array<NamedCell, EntryColumns.size()> entryCells(const SaveCase& saveCase) {
  const SavingsPlan& plan = saveCase.plan;
  // When the deposit is asked, the plan still holds its placeholder 0, so the cell is left empty.
  // The solved deposit appears in the summary and the rows.
  const bool depositGiven = saveCase.question != SaveQuestion::Deposit;
  const std::array<Cell, EntryColumns.size()> cells = {
      Cell{Cell::Kind::Number, saveCase.rateText},
      saveCase.years ? Cell::whole(*saveCase.years) : Cell{},
      Cell::cents(plan.start),
      depositGiven ? Cell::cents(plan.deposit) : Cell{},
      centsOrNothing(saveCase.target),
      Cell::words(perYearWord(plan.paymentsPerYear)),
      Cell::words(perYearWord(plan.compoundingsPerYear)),
      Cell::whole(plan.atBeginning ? 1 : 0),
      saveCase.inflationText ? Cell{Cell::Kind::Number, *saveCase.inflationText} : Cell{}};
  return named(EntryColumns, cells);
}

// In the order of SummaryColumns; the real balance is empty when the totals have none.
std::array<Cell, SummaryColumns.size()> summaryCells(const SavingsTotals& totals) {
  return {Cell::cents(totals.deposit),  Cell::whole(totals.periods),   Cell::cents(totals.deposited),
          Cell::cents(totals.interest), Cell::cents(totals.balance), centsOrNothing(totals.realBalance)};
}

// In the order of PeriodColumns. The yearly layout uses it as well, as its rows also come as a
// SavingsPeriod.
std::array<Cell, PeriodColumns.size()> periodCells(const SavingsPeriod& period) {
  return {Cell::whole(period.number),   Cell::whole(period.year),    Cell::cents(period.deposit),
          Cell::cents(period.interest), Cell::cents(period.balance), centsOrNothing(period.realBalance)};
}

}  // namespace

// In the summary layout the totals are the table's own columns; the other two layouts share the
// period columns and the charts.
TableShape saveTableShape(SaveLayout layout) {
  if (layout == SaveLayout::Summary) return {SummaryColumns, "summary", false};
  return {PeriodColumns, "summary", true, {}, {"year", 1, BalanceLines, YearBars}};
}

void writeSaveTable(const SaveCase& saveCase, const std::optional<Cell>& caseLabel, TableOutput& table) {
  // The case is opened with its entries before it is solved, so a Failure from answeredPlan comes
  // after beginCase but before any row.
  table.beginCase(caseLabel, entryCells(saveCase));
  const SavingsPlan plan = answeredPlan(saveCase);
  const auto onRow = [&](const SavingsPeriod& period) { table.row(periodCells(period)); };
  switch (saveCase.layout) {
    case SaveLayout::Periods:
    case SaveLayout::Years: {
      // The run that writes the rows also returns the totals, so the plan is not worked through
      // twice.
      const SavingsTotals totals = saveCase.layout == SaveLayout::Years ? forEachSavingsYear(plan, onRow)
                                                                        : forEachSavingsPeriod(plan, onRow);
      // A CSV of the rows has no place for the summary.
      if (!table.writesTotals()) return table.endCase({}, {});
      table.endCase(named(SummaryColumns, summaryCells(totals)), {});
      return;
    }
    case SaveLayout::Summary: {
      const std::array<Cell, SummaryColumns.size()> cells = summaryCells(summarizeSavings(plan));
      // The same cells go in twice, by name and as a plain list in the order of the columns, since
      // here the totals are the case's row.
      table.endCase(named(SummaryColumns, cells), cells);
      return;
    }
  }
}

// ---- Text -------------------------------------------------------------------

namespace {

void line(std::string& out, std::string_view label, std::string_view value) { labelledLine(out, label, value, 22); }

// Repeats the case as entered. The rate, frequencies and timing can come from the unsolved plan,
// because answeredPlan changes only the deposit and the periods.
void writeEntries(std::string& out, const SaveCase& saveCase) {
  const SavingsPlan& plan = saveCase.plan;
  line(out, "Rate", saveCase.rateText + "% a year, compounded " + std::string(perYearWord(plan.compoundingsPerYear)) +
                        " (" + Cell::percent(savingsPeriodicRate(plan)).text + "% a period)");
  line(out, "Deposits", std::string(perYearWord(plan.paymentsPerYear)) + " (" + std::to_string(plan.paymentsPerYear) +
                            " a year), at the " + (plan.atBeginning ? "start" : "end") + " of each period");
  line(out, "Start", dollars(plan.start));
  // Years are missing when the periods are asked, and the target when the balance is; those lines
  // are then left out.
  if (saveCase.years) line(out, "Years", std::to_string(*saveCase.years));
  if (saveCase.target) line(out, "Target", dollars(*saveCase.target));
  if (saveCase.inflationText) line(out, "Inflation", *saveCase.inflationText + "% a year");
}

// `totals` must come from the answered plan, as the deposit and periods shown are taken from it.
// The question in `saveCase` only adds the words that mark which of them was solved.
void writeSummary(std::string& out, const SaveCase& saveCase, const SavingsTotals& totals) {
  const int perYear = saveCase.plan.paymentsPerYear;
  std::string deposit = dollars(totals.deposit) + " each period";
  if (saveCase.question == SaveQuestion::Deposit) deposit += ", the least that reaches the target";
  line(out, "Deposit", deposit);
  std::string periods = std::to_string(totals.periods) + " (" + yearsAndPeriods(totals.periods, perYear, "period", "periods") + ")";
  if (saveCase.question == SaveQuestion::Periods) periods += " until the target is reached";
  line(out, "Periods", periods);
  line(out, "Total deposited", dollars(totals.deposited));
  line(out, "Total interest", dollars(totals.interest));
  line(out, "Final balance", dollars(totals.balance));
  if (totals.realBalance) line(out, "In today's dollars", dollars(*totals.realBalance));
}

}  // namespace

void writeSaveText(const SaveCase& saveCase, OutputBuffer& out) {
  // Solved before anything is appended, so a Failure here leaves the output without half a case.
  const SavingsPlan plan = answeredPlan(saveCase);
  std::string& text = out.text();
  writeEntries(text, saveCase);
  text += "\n";
  // The summary comes before the rows it sums, so it takes a run of its own.
  const SavingsTotals totals = summarizeSavings(plan);
  writeSummary(text, saveCase, totals);
  text += "\n";
  // The blank line is already written, so this layout ends with one as the others do.
  if (saveCase.layout == SaveLayout::Summary) return;
  // Room for the largest balance and a few blanks: the balance moves one way,
  // toward where the rate and the deposit would hold it, so that is the start's or the last.
  const size_t width = std::max<size_t>(12, dollarsWithCommas(std::max(totals.balance, plan.start)).size() + 4);
  // Decides on the last column for the heading and the rows alike. A row reads its real balance
  // unchecked on the strength of it.
  const bool real = plan.inflationPercent.has_value();
  // "  Period" and "  Year" are 8 and 6 characters wide, the widths the rows pad these two numbers
  // to.
  text += "  Period  Year" + padLeft("Deposit", width) + padLeft("Interest", width) + padLeft("Balance", width) +
          (real ? padLeft("Today's $", width) : "") + "\n";
  const auto onRow = [&](const SavingsPeriod& p) {
    text += padLeft(std::to_string(p.number), 8) + padLeft(std::to_string(p.year), 6) +
            padLeft(dollarsWithCommas(p.deposit), width) + padLeft(dollarsWithCommas(p.interest), width) +
            padLeft(dollarsWithCommas(p.balance), width) + (real ? padLeft(dollarsWithCommas(*p.realBalance), width) : "") +
            "\n";
    // Called only once the row is complete with its line break.
    out.rowDone();
  };
  // Both runs feed the same lambda, so the columns are the same and only the number of rows
  // differs.
  if (saveCase.layout == SaveLayout::Years) {
    forEachSavingsYear(plan, onRow);
  } else {
    forEachSavingsPeriod(plan, onRow);
  }
  text += "\n";
}

}  // namespace quorvel
