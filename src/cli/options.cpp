/*
 * Turns command-line arguments into requests, turns the entries' texts into figures, and writes
 * the help, all driven by the constant tables at the top. parseProgramOptions reads arguments that
 * come without a subcommand; parseCommandLine reads those of one SubcommandDefinition and keeps
 * every entry as raw text, at the same index as its row in the command's table. The readers
 * further down (readEntryOption, readPlainFigure, readPerYearCount) turn such a text into a value
 * later, so a malformed figure is not noticed while parsing. Bad input is reported by throwing
 * UsageError with a message that names the option or quotes the argument. Parsing, spelling
 * suggestions and help walk the same tables, so a row's name, place and choices matter to all
 * three.
 */
#include "cli/options.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <type_traits>

#include "cli/csv.h"
#include "core/utf8.h"

namespace quorvel {

namespace {

// Rows of the entry tables are filled by position: name, field, value name, help, marks, needed,
// choices, repeatable, flag. These short names tell the bare values apart. A row that needs a late
// column must fill those before it, which is why some rows say Optional and {} just to reach a
// true at the end.
constexpr NumberMarks Money = NumberMarks::Money;
constexpr NumberMarks Rate = NumberMarks::Rate;
constexpr NumberMarks Plain = NumberMarks::None;
constexpr bool Needed = true;
constexpr bool Optional = false;

// A choice option's value name is its words, "amount|rate|years", written by the help.
constexpr std::array<EntryOption, 6> ProjectEntries = {{
    {"start", bound(&ProjectionInputs::startingAmount), "A", "starting amount the first year, in dollars", Money},
    {"add", bound(&ProjectionInputs::amountAdded), "A", "amount added each year from year 2, in dollars", Money},
    {"rate", bound(&ProjectionInputs::ratePercent), "R", "annual interest/growth rate, in percent", Rate},
    {"inflation", bound(&ProjectionInputs::inflationPercent), "R", "annual anticipated inflation rate, in percent",
     Rate},
    {"years", bound(&ProjectionInputs::years), "Y", "invested for how many years", Plain},
    {"withdraw", bound(&ProjectionInputs::withdrawalPercent), "R", "annual percent of the current amount withdrawn",
     Rate},
}};

constexpr std::array<EntryOption, 3> GrowthOptions = {{
    {"cost", bound(&GrowthEntries::cost), "A", "cost of the investment, in dollars", Money, Needed},
    {"value", bound(&GrowthEntries::laterValue), "A", "present or future value, in dollars", Money, Needed},
    {"years", bound(&GrowthEntries::yearsHeld), "Y", "number of years the investment is held", Plain, Needed},
}};

// The value name of vary is empty because valueNameOf prints the choices in its place. The step is
// the one entry here that may be left out, and it then reads as an empty line of the form.
constexpr std::array<EntryOption, 5> CompareOptions = {{
    {"amount", bound(&ComparisonEntries::loanAmount), "A", "amount of the mortgage, in dollars", Money, Needed},
    {"rate", bound(&ComparisonEntries::interestPercent), "R", "interest rate, in percent", Rate, Needed},
    {"years", bound(&ComparisonEntries::termYears), "Y", "amortization period, in years", Plain, Needed},
    {"vary", bound(&ComparisonEntries::varyChoice), "", "the entry stepped from row to row", Plain, Needed,
     VaryChoices},
    {"step", bound(&ComparisonEntries::stepSize), "S", "what the varied entry grows by from row to row", Plain},
}};

constexpr std::array<EntryOption, 3> ScheduleOptions = {{
    {"amount", bound(&ScheduleEntries::loanAmount), "A", "principal amount of the mortgage, in dollars", Money,
     Needed},
    {"rate", bound(&ScheduleEntries::interestPercent), "R", "rate of interest, in percent", Rate, Needed},
    {"years", bound(&ScheduleEntries::termYears), "Y", "amortized over how many years, -2730 to 2730", Plain, Needed},
}};

// Only the rate is marked Needed, since a row can speak for itself alone: that two of amount,
// amortization and payment must join it is a rule over several rows. The help states it in the
// subcommand's leftOut text. The two rows ending in true may be given again, and setEntry then
// gathers their values in one text.
constexpr std::array<EntryOption, 13> MortgageOptions = {{
    {"amount", bound(&LenderMortgage::amount), "A", "amount borrowed, in dollars and cents", Money},
    {"rate", bound(&LenderMortgage::ratePercent), "R", "annual interest rate, in percent, 0 to 100", Rate, Needed},
    {"amortization", bound(&LenderMortgage::amortizationYears), "Y",
     "years the payments pay the loan off in, 1 to 100", Plain},
    {"frequency", bound(&LenderMortgage::frequency), "", "how often you pay (monthly if left out)", Plain, Optional,
     FrequencyChoices},
    {"compounding", bound(&LenderMortgage::compounding), "", "how interest compounds (semi-annual if left out)",
     Plain, Optional, CompoundingChoices},
    {"term", bound(&LenderMortgage::termYears), "T", "years of the term, for its balance and interest", Plain},
    {"extra", bound(&LenderMortgage::extraEachPayment), "X", "prepaid with every payment, in dollars", Money},
    {"annual-lump-sum", bound(&LenderMortgage::annualLumpSum), "X", "prepaid after each year's last payment", Money},
    {"lump-sum", bound(&LenderMortgage::lumpSums), "X@K", "prepaid after payment K (may be given again)", Money,
     Optional, {}, true},
    {"payment", bound(&LenderMortgage::chosenPayment), "X",
     "the regular payment, for the most you can borrow\n(without --amount) or when it is paid off\n"
     "(without --amortization)",
     Money},
    {"renew", bound(&LenderMortgage::renewals), "R[@T]",
     "renewed at R% (may be given again) for T years\nfrom the term's end (the first term's if left\nout)",
     Rate, Optional, {}, true},
    {"qualifying-floor", bound(&LenderMortgage::qualifyingFloorPercent), "F",
     "the least qualifying rate, in percent (5.25)", Rate},
    {"qualifying-buffer", bound(&LenderMortgage::qualifyingBufferPercent), "B",
     "points over the rate one qualifies at (2)", Rate},
}};

// The line breaks are placed by hand to suit the help column; optionLine indents what follows each
// one but does not wrap long lines itself.
constexpr std::string_view CompoundingHelp =
    "compoundings a year: a number or a word (daily is\n365; as often as paid if left out)";

// No row is marked Needed, because any one of the five keys may be the unknown. The row of
// BeginFlag is an entry and a flag at once: it has a field to store into, yet parseCommandLine
// takes no value for it and records its name among the flags.
constexpr std::array<EntryOption, 9> TvmOptions = {{
    {"n", bound(&TimeValueQuestion::payments), "N", "number of payments (may be fractional)", Plain},
    {"rate", bound(&TimeValueQuestion::ratePercent), "R", "nominal annual interest rate, in percent", Rate},
    {"pv", bound(&TimeValueQuestion::presentValue), "PV", "present value: received +, paid -", Money},
    {"pmt", bound(&TimeValueQuestion::payment), "PMT", "each payment: received +, paid -", Money},
    {"fv", bound(&TimeValueQuestion::futureValue), "FV", "future value: received +, paid -", Money},
    {"solve", bound(&TimeValueQuestion::solve), "", "the figure to solve; the other money left out is 0", Plain,
     Optional, TimeValueKeyChoices},
    {"per-year", bound(&TimeValueQuestion::paymentsPerYear), "P", "payments a year (12 if left out)", Plain},
    {"compounding", bound(&TimeValueQuestion::compoundingsPerYear), "", CompoundingHelp, Plain, Optional,
     CompoundingPerYearWords},
    {BeginFlag, bound(&TimeValueQuestion::atBeginning), "", "payments at the start of each period, not the end",
     Plain, Optional, {}, false, true},
}};

constexpr std::string_view TvmNote =
    "Money received is positive and money paid negative: a loan of 100000 paid\n"
    "back monthly is --pv 100000 --pmt -599.55; a saver who puts in 100 a month\n"
    "is --pmt -100 and has --fv 15528.23 to take out at the end. The figures\n"
    "balance when pv (1+i)^n + pmt (1 + i b) ((1+i)^n - 1) / i + fv = 0, where\n"
    "i = (1 + R/(100 C))^(C/P) - 1 is the periodic rate and b is 1 with --begin.\n"
    "Money is solved to the cent, n and the rate to 6 decimals.\n";

// Neither rate nor effective can be marked Needed, as one stands in for the other; the usage line
// shows them as alternatives.
constexpr std::array<EntryOption, 4> RateOptions = {{
    {"rate", bound(&RateEntries::nominalPercent), "R", "nominal annual rate, in percent", Rate},
    {"effective", bound(&RateEntries::effectivePercent), "E",
     "or the effective annual rate, in percent, for its\nnominal rate", Rate},
    {"compounding", bound(&RateEntries::compoundingsPerYear), "",
     "compoundings a year: a number or a word (daily is\n365; as often as paid if left out, "
     "monthly\nwithout --per-year)",
     Plain, Optional, CompoundingPerYearWords},
    {"per-year", bound(&RateEntries::paymentsPerYear), "P",
     "payments a year (if left out, a row each for\nmonthly, semi-monthly, bi-weekly and weekly)", Plain},
}};

// Rate is needed in every plan, while years, deposit and target depend on each other, so they stay
// optional here and the usage line spells out the two combinations.
constexpr std::array<EntryOption, 9> SaveOptions = {{
    {"rate", bound(&SaveEntries::ratePercent), "R", "annual rate, in percent: above -100, at most 100", Rate,
     Needed},
    {"years", bound(&SaveEntries::years), "Y", "years of saving, 1 to 100", Plain},
    {"start", bound(&SaveEntries::start), "S", "in the account at the start, in dollars", Money},
    {"deposit", bound(&SaveEntries::deposit), "D", "deposited each period, in dollars", Money},
    {"target", bound(&SaveEntries::target), "T",
     "the balance to reach: with --years, the deposit\nthat reaches it; with --deposit, the periods", Money},
    {"frequency", bound(&SaveEntries::paymentsPerYear), "", "how often you deposit (monthly if left out)", Plain,
     Optional, SaveFrequencyChoices},
    {"compounding", bound(&SaveEntries::compoundingsPerYear), "",
     "how often interest compounds (as often as you\ndeposit if left out)", Plain, Optional, SaveCompoundingChoices},
    {"inflation", bound(&SaveEntries::inflationPercent), "I",
     "annual inflation, in percent, for the balance in\ntoday's dollars", Rate},
    {BeginFlag, bound(&SaveEntries::atBeginning), "", "deposits at the start of each period, not the end", Plain,
     Optional, {}, false, true},
}};

// Every entry of a subcommand stores into the one struct its calculator reads.
template <class Entries, size_t Count>
constexpr bool allBindTo(const std::array<EntryOption, Count>& options) {
  // EntryOption::field is a variant whose alternatives are themselves groups of member pointers,
  // one group a struct. Testing which group is held is enough to tell which struct the row writes
  // to. Four structs have a named group, and the remaining ones go through FormField<Entries>. The
  // test is constexpr, so it costs nothing at run time.
  return std::all_of(options.begin(), options.end(), [](const EntryOption& option) {
    if constexpr (std::is_same_v<Entries, LenderMortgage>) {
      return std::holds_alternative<LenderField>(option.field);
    } else if constexpr (std::is_same_v<Entries, TimeValueQuestion>) {
      return std::holds_alternative<TvmField>(option.field);
    } else if constexpr (std::is_same_v<Entries, RateEntries>) {
      return std::holds_alternative<RateField>(option.field);
    } else if constexpr (std::is_same_v<Entries, SaveEntries>) {
      return std::holds_alternative<SaveField>(option.field);
    } else {
      return std::holds_alternative<FormField<Entries>>(option.field);
    }
  });
}
// A row copied from another table and still bound to that table's struct stops the build here. A
// new table needs its own line, as nothing else ties a table to its struct.
static_assert(allBindTo<ProjectionInputs>(ProjectEntries));
static_assert(allBindTo<GrowthEntries>(GrowthOptions));
static_assert(allBindTo<ComparisonEntries>(CompareOptions));
static_assert(allBindTo<ScheduleEntries>(ScheduleOptions));
static_assert(allBindTo<LenderMortgage>(MortgageOptions));
static_assert(allBindTo<TimeValueQuestion>(TvmOptions));
static_assert(allBindTo<RateEntries>(RateOptions));
static_assert(allBindTo<SaveEntries>(SaveOptions));

// Shared by the three flag tables below, so the wording cannot drift apart; requireReportable
// enforces what it says about the format.
constexpr std::string_view AllRowsHelp = "with --format html, every row, not one a year";
// A flag has no field to store into: parseCommandLine records its name, and
// CommandRequest::hasFlag answers for it later.
constexpr std::array<FlagOption, 1> ScheduleFlags = {{{AllRowsFlag, AllRowsHelp}}};
constexpr std::array<FlagOption, 4> MortgageFlags = {{
    {YearlyFlag, "one row a year instead of one a payment"},
    {SummaryFlag, "the summary alone (in CSV one row a case)"},
    {TermsFlag, "one row a term (with --term)"},
    {AllRowsFlag, AllRowsHelp},
}};
constexpr std::array<FlagOption, 3> SaveFlags = {{
    {YearlyFlag, "one row a year instead of one a period"},
    {SummaryFlag, "the summary alone (in CSV one row a case)"},
    {AllRowsFlag, AllRowsHelp},
}};

constexpr std::string_view SaveNote =
    "Each period the balance earns its interest, rounded to the cent (halves away\n"
    "from zero), at the periodic rate i = (1 + R/(100 C))^(C/P) - 1 of tvm; the\n"
    "deposit comes at the period's end, or at its start with --begin. With\n"
    "--target and --years, the deposit is the smallest in whole cents whose\n"
    "final balance is at least the target; with --deposit and --target and no\n"
    "--years, the plan runs until the balance first reaches the target (within\n"
    "100 years). With --inflation, real_balance is the balance divided by\n"
    "(1 + I/100)^(years elapsed), in today's dollars.\n";

// Why one loan has two answers; in the program's help and in that of the
// two subcommands that give the menu's figures.
constexpr std::string_view OneAnswerPerLoan =
    "schedule and compare give the menu's figures: the rate is held in single\n"
    "precision and every month carries its fractions of a cent, so $350,000 at\n"
    "5.09% over 25 years comes to $266,075.96 of interest in compare (its total of\n"
    "payments is cut to the cent) and $266,075.97 in schedule, whose rows end on a\n"
    "balance of -0.02 and do not add up to the cent. mortgage gives a lender's\n"
    "figures, in whole cents whose columns add up: $266,074.96 for the same loan.\n"
    "Use mortgage for the figures a lender would give you.\n";

constexpr std::string_view FormLeftOut = "An entry left out is 0, as an empty line of the form is.";

// The figures 26 and 52 are the payments a year that make an accelerated schedule share its
// periodic rate with the plain one; only the size of the payment differs.
constexpr std::string_view RateNote =
    "Rates are shown in percent to 6 decimals. An accelerated bi-weekly or weekly\n"
    "payment is paid 26 or 52 times a year, so its periodic rate is that of\n"
    "bi-weekly or weekly payments.\n";

// Columns by position: id, name, summary, entries, example, leftOut, flags, usage, note. A summary
// must start with a lower-case ASCII letter, because subcommandHelp capitalizes it by arithmetic,
// and a name must stay under ten characters to keep a gap before its summary in programHelp. An
// empty usage makes the help build the usage line from the entries. The order here is the order in
// the program's help and in messages that list subcommands.
constexpr std::array<SubcommandDefinition, 8> Subcommands = {{
    {Subcommand::Project, "project", "year-by-year savings and retirement income projection", ProjectEntries,
     "quorvel project --start 1200 --add 1200 --rate 10 --years 25"},
    {Subcommand::Growth, "growth", "annual compound growth rate from a cost to a later value", GrowthOptions,
     "quorvel growth --cost 1000 --value 2000 --years 5"},
    {Subcommand::Compare, "compare", "ten rows of Canadian monthly mortgage payments", CompareOptions,
     "quorvel compare --amount 100000 --rate 10 --years 25 --vary rate --step 0.5", FormLeftOut, {}, {},
     OneAnswerPerLoan},
    {Subcommand::Schedule, "schedule", "month-by-month Canadian mortgage schedule", ScheduleOptions,
     "quorvel schedule --amount 100000 --rate 10 --years 25 --format csv", FormLeftOut, ScheduleFlags, {},
     OneAnswerPerLoan},
    {Subcommand::Mortgage, "mortgage", "a Canadian lender's mortgage: frequencies, prepayments, the term",
     MortgageOptions, "quorvel mortgage --amount 300000 --rate 5.5 --amortization 25 --term 5",
     "--rate and two of --amount, --amortization and --payment are needed; the\n"
     "rest may be left out.",
     MortgageFlags, "--amount A --rate R --amortization Y [OPTION...]"},
    {Subcommand::Tvm, "tvm", "a financial calculator's five keys: n, rate, pv, pmt and fv", TvmOptions,
     "quorvel tvm --n 360 --rate 6 --pv 100000",
     "The one of --n, --rate, --pv, --pmt and --fv left out is solved; with --fv\n"
     "left out too, fv is 0.",
     {}, "[--n N] [--rate R] [--pv PV] [--pmt PMT] [--fv FV] [OPT...]", TvmNote},
    {Subcommand::Rate, "rate", "a nominal rate as an effective annual rate and a rate a payment", RateOptions,
     "quorvel rate --rate 5.49 --compounding semi-annual",
     "--rate or --effective is needed; the rest may be left out.", {}, "(--rate R | --effective E) [OPTION...]",
     RateNote},
    {Subcommand::Save, "save", "a savings plan in whole cents: what to deposit, how long it takes", SaveOptions,
     "quorvel save --rate 4 --years 15 --target 100000",
     "--rate is needed, with --years or with both --deposit and --target; the\nrest may be left out.",
     SaveFlags, "--rate R (--years Y | --deposit D --target T) [OPTION...]", SaveNote},
}};

// ---- Options that are no entry -------------------------------------------

enum class Control { PrintTo, Help, Version, Format, Input, Jobs };

// An option that steers the program and fills no field of a calculator. The parsers find it by
// name and switch on its action, so a new row needs a case there too: the default branches already
// stand for PrintTo and for Help.
struct ControlOption {
  std::string_view name;
  Control action;
  // Emptiness also decides how letters are read: optionArgument accepts a joined value, as in -j4,
  // only where this is filled.
  std::string_view valueName;  // empty for an option without a value
  std::string_view help;       // its lines after the first indented under it
  std::span<const std::string_view> choices = {};
  char letter = 0;  // its one-letter form after one dash, if any: 'h' for -h
};

// The position is the meaning: parseCommandLine casts the index found here to OutputFormat, so the
// words must stay in the order of that enum, with csv at 1 and html at 3.
constexpr std::array<std::string_view, 4> FormatNames = {"text", "csv", "json", "html"};

// The program's own, without a subcommand.
constexpr std::array<ControlOption, 3> ProgramOptions = {{
    {"print-to", Control::PrintTo, "FILE",
     "append every printout to FILE instead of printing it;\nFILE is created when missing and never truncated"},
    {"help", Control::Help, "", "show this text and exit", {}, 'h'},
    {"version", Control::Version, "", "show the version and exit"},
}};

// Every subcommand's besides its entries and flags.
constexpr std::array<ControlOption, 4> CaseOptions = {{
    {"format", Control::Format, "",
     "what to write: text (the default), CSV, JSON\nor HTML (a page with a chart, for project,\nschedule, mortgage and save)",
     FormatNames},
    {"input", Control::Input, "FILE",
     "many cases from a CSV file (- for standard input)\nwhose header names the options, one case a row"},
    {"jobs", Control::Jobs, "N",
     "compute N cases of --input at a time; the default\nis one for each CPU the program may use", {}, 'j'},
    {"help", Control::Help, "", "show this text and exit", {}, 'h'},
}};

// ---- Reading the arguments -------------------------------------------------

// Edits (a character put in, left out, changed, or two swapped) that turn
// `typed` into `name`, or more than `most` when it is further.
size_t editDistance(std::string_view typed, std::string_view name, size_t most) {
  const size_t longer = std::max(typed.size(), name.size());
  // Each edit changes the length by at most one, so the difference in length is a lower bound on
  // the distance. With most at 2, "x" against "schedule" differs by 7 and returns 3 without
  // filling any table.
  if (longer - std::min(typed.size(), name.size()) > most) return most + 1;
  // Three rows of the table of distances between the prefixes.
  std::vector<size_t> beforeLast(name.size() + 1), last(name.size() + 1), row(name.size() + 1);
  // The row for an empty typed prefix: reaching the first j characters of the name takes j
  // insertions.
  for (size_t j = 0; j <= name.size(); ++j) last[j] = j;
  for (size_t i = 1; i <= typed.size(); ++i) {
    // Column zero is the reverse case, i characters typed and none wanted, so i deletions.
    row[0] = i;
    for (size_t j = 1; j <= name.size(); ++j) {
      // Equal characters cost nothing on the diagonal, and different ones cost one change. The
      // minimum below weighs this against leaving out a typed character (last[j] + 1) and putting
      // one in (row[j - 1] + 1).
      const size_t changed = last[j - 1] + (typed[i - 1] == name[j - 1] ? 0 : 1);
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, changed});
      // Two neighbours typed in the wrong order count as one edit, taken from the row before the
      // last: "yeras" for "years" comes to 1 where plain changes would make it 2. Both indexes
      // must be past 1, or the look back would leave the strings.
      if (i > 1 && j > 1 && typed[i - 1] == name[j - 2] && typed[i - 2] == name[j - 1]) {
        row[j] = std::min(row[j], beforeLast[j - 2] + 1);
      }
    }
    // The two swaps turn the rows round without copying: last becomes beforeLast, the finished row
    // becomes last, and the oldest one is left in row to be overwritten. Their order matters.
    std::swap(beforeLast, last);
    std::swap(last, row);
  }
  // After the final swap the finished row is in last, not in row. The value may lie above most,
  // which the caller reads as too far.
  return last[name.size()];
}

// "; did you mean 'schedule'?" for the name nearest `typed` within two
// edits (the first of the nearest), or nothing.
std::string suggestion(std::string_view typed, std::span<const std::string> names) {
  constexpr size_t MostEdits = 2;
  const std::string* nearest = nullptr;
  // Starting one past the limit lets a single comparison do two jobs: a name more than two edits
  // away is never taken, and on a tie the strict less-than keeps the earlier name, so table order
  // decides.
  size_t nearestDistance = MostEdits + 1;
  for (const std::string& name : names) {
    const size_t distance = editDistance(typed, name, MostEdits);
    if (distance < nearestDistance) {
      nearest = &name;
      nearestDistance = distance;
    }
  }
  return nearest ? "; did you mean " + quoted(*nearest, '\'') + "?" : "";
}

// "--rate=5" -> {"rate", "5"}; "--rate" -> {"rate", nothing}; "-h" -> {"help"}; "-v" -> {"-v"}, no name of ours.
struct OptionArgument {
  // The three views point into the argument itself, so they hold only while the argument's
  // characters do.
  std::string_view written;  // as typed, without "=value"
  std::string_view name;
  // An empty value and no value differ: "--rate=" holds an empty text, while "--rate" holds
  // nothing and lets optionValue look at the next argument.
  std::optional<std::string_view> value;
};

// The option of ours that `letter` after one dash stands for: -h, -j.
const ControlOption* letterOption(char letter) {
  using Options = std::span<const ControlOption>;
  // The letter h stands in both tables. The program's row is found first, which does no harm,
  // since callers use the name and whether a value is taken, and these agree in both rows.
  for (const Options options : {Options(ProgramOptions), Options(CaseOptions)}) {
    for (const ControlOption& option : options) {
      if (option.letter == letter) return &option;
    }
  }
  return nullptr;
}

// ASCII letters only and independent of the locale, so digits fall through and "-5" is not
// mistaken for an option.
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The one-letter forms are tried first and are given the long name, so the parsers look up a
// single spelling. What is neither a known letter nor a "--" word ends in UsageError: "rate",
// "-5", a lone "--", and "-h2", whose letter takes no value.
OptionArgument optionArgument(std::string_view argument) {
  if (argument.size() >= 2 && argument[0] == '-' && isLetter(argument[1])) {
    const std::string_view written = argument.substr(0, 2);
    const ControlOption* option = letterOption(argument[1]);
    // As GNU tools read them, a letter that takes a value may have it
    // joined on: -j4 is -j 4.
    if (option != nullptr && argument.size() == 2) return {written, option->name, std::nullopt};
    // Reached with more than two characters, so the joined value is not empty: "-j4" gives the
    // name jobs and the value "4".
    if (option != nullptr && !option->valueName.empty()) return {written, option->name, argument.substr(2)};
    // Any other letter after one dash is an option we do not have; "-5" is no option at all.
    if (argument.size() == 2) return {argument, argument, std::nullopt};
  }
  if (!argument.starts_with("--") || argument.size() == 2) {
    throw UsageError{"unexpected argument " + quoted(argument)};
  }
  // The split is at the first equals sign, so a value may contain more of them: "--input=a=b.csv"
  // gives the value "a=b.csv".
  const size_t equals = argument.find('=');
  if (equals == std::string_view::npos) return {argument, argument.substr(2), std::nullopt};
  return {argument.substr(0, equals), argument.substr(2, equals - 2), argument.substr(equals + 1)};
}

// A word that is an option, so never the value of the one before it; a
// negative number ("-5") is a value.
bool isOptionWord(std::string_view word) {
  // The length test matters: "-j" is an option word, but "-j4" and "-599.55" are not and would be
  // taken as values. A value that itself starts with "--" can be given only in the form with "=".
  return word.starts_with("--") || (word.size() == 2 && word[0] == '-' && letterOption(word[1]) != nullptr);
}

std::string optionName(std::string_view name) { return "--" + std::string(name); }

// The value of an option that takes one: after "=", else the next argument.
std::string_view optionValue(const OptionArgument& option, std::span<const std::string_view> arguments, size_t& at) {
  // A joined value leaves the position alone. Otherwise `at` moves onto the value, so that the
  // caller's loop, which adds one more, goes on after it. A lone "-" passes as a value, which
  // --input needs for standard input.
  if (option.value) return *option.value;
  if (at + 1 >= arguments.size() || isOptionWord(arguments[at + 1])) {
    throw UsageError{optionName(option.name) + " needs a value"};
  }
  return arguments[++at];
}

void requireNoValue(const OptionArgument& option) {
  // This also refuses "--help=", whose value is present though empty.
  if (option.value) throw UsageError{optionName(option.name) + " takes no value"};
}

// Built and returned, not thrown, so parseProgramOptions can add to the message before throwing. A
// one-letter option gets no suggestion: against names this long, a single letter says too little
// about what was meant.
UsageError unknownOption(const OptionArgument& option, std::span<const std::string> names) {
  return UsageError{"unknown option " + quoted(option.written, '\'') +
                    (option.written.starts_with("--") ? suggestion(option.written, names) : "")};
}

// Looks a row up by its exact name, case included, in any table whose rows have a `name`. The
// pointer leads into the table itself, so parseCommandLine can work out the row's index from it;
// nullptr means no such row.
template <class Option>
const Option* named(std::span<const Option> options, std::string_view name) {
  const auto found = std::find_if(options.begin(), options.end(), [&](const Option& o) { return o.name == name; });
  return found == options.end() ? nullptr : &*found;
}

// The dashes are added because suggestion compares these names with the argument as typed, which
// has them too; otherwise two edits would be spent on the dashes alone.
template <class Option>
void addNames(std::vector<std::string>& names, std::span<const Option> options) {
  for (const Option& option : options) names.push_back(optionName(option.name));
}

std::string fileName(const OptionArgument& option, std::string_view value) {
  // An empty name can come from "--input=" or from an empty argument after the option. Refusing it
  // here gives a message that names the option.
  if (value.empty()) throw UsageError{optionName(option.name) + ": the file name is empty"};
  return std::string(value);
}

// The count of --jobs: a whole number from 1 on, digits only, as GNU tools
// take it ("4"; not "0", "-2", "4.5" or "four").
unsigned jobCount(const OptionArgument& option, std::string_view value) {
  const std::string name = optionName(option.name);
  // With signs, points and spaces refused up front, the loop below can subtract '0' from each
  // character without further checks. The test for emptiness is needed because all_of holds for an
  // empty text.
  if (value.empty() || !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    throw UsageError{name + ": " + quoted(value) + " is not a whole number of jobs"};
  }
  // Beyond this many digits only the bound matters, and it is far below.
  constexpr unsigned MostJobs = 1000000;
  unsigned count = 0;
  for (const char digit : value) {
    count = count * 10 + static_cast<unsigned>(digit - '0');
    // Testing after every digit keeps the sum small: the count is at most 1,000,000 before a digit
    // is added, so it never passes 10,000,009 and cannot wrap, however long the text. Leading
    // zeros are harmless: "0004" is 4.
    if (count > MostJobs) throw UsageError{name + ": " + quoted(value) + " is more jobs than can run"};
  }
  if (count == 0) throw UsageError{name + ": there must be at least one job"};
  return count;
}

// A repeatable entry collects its values in one text parted by spaces: --lump-sum 5000@12
// --lump-sum 1000@24 becomes "5000@12 1000@24". For any other entry the last one given replaces
// those before it, without a message.
void setEntry(const EntryOption& entry, std::optional<std::string>& text, std::string_view value) {
  if (entry.repeatable && text) {
    *text += ' ';
    *text += value;
  } else {
    text = std::string(value);
  }
}

// ---- Reading the values ----------------------------------------------------

template <class Entries, class Value>
constexpr EntryKind kindOf(Value Entries::*) {
  // The pointer's value is not used; the parameter is there so that the compiler can deduce the
  // member's type, which alone picks the kind.
  if constexpr (std::is_same_v<Value, double>) {
    return EntryKind::Double;
  } else if constexpr (std::is_same_v<Value, float>) {
    return EntryKind::Single;
  } else if constexpr (std::is_same_v<Value, Integer>) {
    return EntryKind::Integer;
  } else {
    // The entries of `rate`, its rates and its counts a year alike, are read as a Double, then checked.
    static_assert(std::is_same_v<Value, std::optional<Extended>> || std::is_same_v<Value, std::optional<int>>);
    return EntryKind::Double;
  }
}

// How the form reads the entry's field; Text for the lender's, which the form never reads.
EntryKind formKind(const EntryField& field) {
  // Two visits, one inside the other: the outer finds which struct's group the field holds, the
  // inner finds the member pointer in that group, and kindOf turns its type into a kind. The
  // fields of `rate` take the inner path as well, and come out as Double.
  return std::visit(
      [](const auto& fields) {
        using Fields = std::decay_t<decltype(fields)>;
        if constexpr (std::is_same_v<Fields, LenderField> || std::is_same_v<Fields, TvmField> ||
                      std::is_same_v<Fields, SaveField>) {
          return EntryKind::Text;
        } else {
          return std::visit([](auto member) { return kindOf(member); }, fields);
        }
      },
      field);
}

// The phrase follows the quoted text in entryError, so it starts with a verb. It is meant for a
// real failure: None would read as "is not a number".
std::string_view failureText(EntryFailure failure) {
  return failure == EntryFailure::Overflow ? "is too large for this entry" : "is not a number";
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// True for an empty text, so a caller that needs at least one digit must test for that itself, as
// plainDecimal and readPerYearCount do.
bool allDigits(std::string_view text) { return std::all_of(text.begin(), text.end(), isDigit); }

// Splits unsigned text at its first point and checks that the rest is digits. "5." and ".5" pass
// with one side empty, "." alone fails, and "1.2.3" fails because its fraction would be "2.3".
// Signs, exponents and spaces are refused. The two parts are views into `text`, which must outlive
// them.
std::optional<PlainDecimal> plainDecimal(std::string_view text) {
  const size_t point = text.find('.');
  const PlainDecimal decimal{text.substr(0, point),
                             point == std::string_view::npos ? std::string_view{} : text.substr(point + 1)};
  if (decimal.whole.empty() && decimal.fraction.empty()) return std::nullopt;
  if (!allDigits(decimal.whole) || !allDigits(decimal.fraction)) return std::nullopt;
  return decimal;
}

UsageError entryError(const EntryOption& option, std::string_view given, std::string_view why) {
  return UsageError{"--" + std::string(option.name) + ": " + quoted(given) + " " + std::string(why)};
}

namespace {

// Digits in groups of three after the first of one to three: "1,234,567".
bool isGroupedWhole(std::string_view digits) {
  // Expects nothing but digits and commas, since the characters before the first comma are counted
  // and not looked at. Without a comma the position is npos, which is more than 3, so plain digits
  // give false.
  const size_t first = digits.find(',');
  if (first == 0 || first > 3) return false;
  // Each step covers a comma and three digits. For "1,234,567" it lands on positions 1 and 5 and
  // ends at 9, the length. For "1,2345" it lands on the final 5, which is no comma, and fails.
  for (size_t at = first; at < digits.size(); at += 4) {
    if (digits[at] != ',' || digits.size() - at < 4) return false;
    if (!std::all_of(digits.begin() + at + 1, digits.begin() + at + 4, isDigit)) return false;
  }
  return true;
}

// Folds ASCII letters only; bytes of longer UTF-8 characters pass unchanged, whatever the locale.
char lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string wordList(std::span<const std::string_view> words, std::string_view separator) {
  std::string list;
  for (const std::string_view word : words) list += (list.empty() ? "" : std::string(separator)) + std::string(word);
  return list;
}

}  // namespace

// Puts text from outside between marks for a message: the mark and the backslash get a backslash
// in front, and unprintable bytes are written in hex. The limit counts characters before escaping,
// so the result can be longer than 60.
std::string quoted(std::string_view text, char mark) {
  constexpr size_t MostCharacters = 60;
  constexpr std::string_view Cut = "...";
  // Counted in characters, a malformed byte as one, so a cut never splits a character.
  const auto boundary = [&](size_t characters) {
    // Gives the byte position after that many characters, or the end of the text if it has fewer.
    size_t at = 0;
    for (; at < text.size() && characters > 0; --characters) at += firstUtf8Character(text.substr(at)).length;
    return at;
  };
  // A text of exactly 60 characters is shown whole; one of 61 is cut to its first 57, leaving room
  // for the three dots.
  const bool cut = boundary(MostCharacters) < text.size();
  std::string_view shown = cut ? text.substr(0, boundary(MostCharacters - Cut.size())) : text;
  std::string out(1, mark);
  while (!shown.empty()) {
    const Utf8Character c = firstUtf8Character(shown);
    const std::string_view bytes = shown.substr(0, c.length);
    shown.remove_prefix(c.length);
    if (c.codePoint == static_cast<unsigned char>(mark) || c.codePoint == U'\\') {
      out += '\\';
      out += bytes;
    } else if (c.codePoint && !c.isControl) {
      out += bytes;
    } else {
      // A control character, or a byte that is no character: each byte as
      // itself in hex, so the message shows what was given and the terminal
      // never acts on it.
      for (const char byte : bytes) {
        // A newline becomes \x0a and a stray byte 0xff becomes \xff. The casts are needed where
        // char is signed: a negative value would otherwise index outside the digits.
        constexpr char Hex[] = "0123456789abcdef";
        out += "\\x";
        out += Hex[static_cast<unsigned char>(byte) >> 4];
        out += Hex[static_cast<unsigned char>(byte) & 15];
      }
    }
  }
  // Added after the loop and inside the closing mark, so the dots are not escaped or counted with
  // the text.
  if (cut) out += Cut;
  return out + mark;
}

std::span<const SubcommandDefinition> subcommandDefinitions() { return Subcommands; }

const SubcommandDefinition* findSubcommand(std::string_view name) {
  return named(std::span<const SubcommandDefinition>(Subcommands), name);
}

// The names go in without dashes here, unlike those of addNames, because a subcommand is typed as
// a bare word.
std::string unknownSubcommand(std::string_view name) {
  std::vector<std::string> names;
  for (const SubcommandDefinition& command : Subcommands) names.emplace_back(command.name);
  return "unknown subcommand " + quoted(name, '\'') + suggestion(name, names);
}

namespace {

// " (an option of compare and schedule: give the subcommand first)" for an
// option that only subcommands take, or nothing.
std::string subcommandsTaking(std::string_view name) {
  // The shared options are looked at first, so --format is said to belong to every subcommand
  // rather than being searched for in each table. For --years the search finds five takers and
  // gives " (an option of project, growth, compare, schedule and save: give the subcommand
  // first)".
  if (named(std::span<const ControlOption>(CaseOptions), name)) {
    return " (an option of every subcommand: give the subcommand first)";
  }
  std::vector<std::string> takers;
  for (const SubcommandDefinition& command : Subcommands) {
    if (named(command.entries, name) || named(command.flags, name)) takers.emplace_back(command.name);
  }
  if (takers.empty()) return {};
  return " (an option of " + spokenList(takers, "and") + ": give the subcommand first)";
}

}  // namespace

// Reads from left to right and stops at the first --help or --version, so a mistake after it goes
// unreported while one before it still throws. Of several --print-to options the last one counts.
ProgramRequest parseProgramOptions(std::span<const std::string_view> arguments) {
  ProgramRequest request;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const OptionArgument option = optionArgument(arguments[i]);
    const ControlOption* control = named(std::span<const ControlOption>(ProgramOptions), option.name);
    if (control == nullptr) {
      std::vector<std::string> names;
      addNames(names, std::span<const ControlOption>(ProgramOptions));
      // The message may thus carry both hints, a spelling suggestion from the program's own
      // options and the subcommands that do take the name.
      throw UsageError{unknownOption(option, names).message + subcommandsTaking(option.name)};
    }
    switch (control->action) {
      case Control::Help:
      case Control::Version:
        requireNoValue(option);
        request.action = control->action == Control::Help ? ProgramAction::Help : ProgramAction::Version;
        return request;
      default:
        // Only PrintTo is left among the program's options. optionValue moves i past the file name
        // when it is an argument of its own.
        request.printFile = fileName(option, optionValue(option, arguments, i));
        break;
    }
  }
  return request;
}

// Answers for the flags of the subcommand and also for entries that are flags, such as BeginFlag,
// since parseCommandLine puts both in one list. A flag given twice is listed twice, which changes
// nothing here.
bool CommandRequest::hasFlag(std::string_view name) const {
  return std::find(flags.begin(), flags.end(), name) != flags.end();
}

namespace {

// A report draws a table of years: the comparison's ten loans, the growth
// rate's one answer and the time value's and the rate's figures have none.
void requireReportable(const SubcommandDefinition& command, const CommandRequest& request) {
  // Looks at the finished request, because --all-rows may come before or after --format. Both
  // directions are checked: html needs a subcommand with years, and --all-rows needs html.
  const bool report = request.format == OutputFormat::Html;
  const bool hasYears = command.id == Subcommand::Project || command.id == Subcommand::Schedule ||
                        command.id == Subcommand::Mortgage || command.id == Subcommand::Save;
  if (report && !hasYears) {
    throw UsageError{"--format html is for project, schedule, mortgage and save"};
  }
  if (!report && request.hasFlag(AllRowsFlag)) throw UsageError{"--all-rows goes with --format html"};
}

}  // namespace

// A name is sought among the subcommand's entries, then its flags, then the options all
// subcommands share, so an earlier table would hide an equal name in a later one. Needed entries
// are not checked here, and neither are figures: the texts are stored as given.
CommandRequest parseCommandLine(const SubcommandDefinition& command, std::span<const std::string_view> arguments) {
  CommandRequest request;
  // One slot for each row of the entries, made before reading, so that an entry not given stays
  // without a value and entryIndex can be used on the result.
  request.entryTexts.resize(command.entries.size());
  for (size_t i = 0; i < arguments.size(); ++i) {
    const OptionArgument option = optionArgument(arguments[i]);
    const EntryOption* entry = named(command.entries, option.name);
    if ((entry != nullptr && entry->flag) || named(command.flags, option.name)) {
      requireNoValue(option);
      request.flags.push_back(option.name);
      continue;
    }
    if (entry != nullptr) {
      // The distance between the found row and the start of the table is the index of the entry's
      // slot, which holds because named returns a pointer into that same table.
      setEntry(*entry, request.entryTexts[static_cast<size_t>(entry - command.entries.data())],
               optionValue(option, arguments, i));
      continue;
    }
    const ControlOption* control = named(std::span<const ControlOption>(CaseOptions), option.name);
    if (control == nullptr) {
      std::vector<std::string> names;
      addNames(names, command.entries);
      addNames(names, command.flags);
      addNames(names, std::span<const ControlOption>(CaseOptions));
      throw unknownOption(option, names);
    }
    switch (control->action) {
      case Control::Format:
        request.format =
            static_cast<OutputFormat>(choiceIndex(control->name, control->choices, optionValue(option, arguments, i)));
        break;
      case Control::Input:
        request.inputPath = fileName(option, optionValue(option, arguments, i));
        break;
      case Control::Jobs:
        request.jobs = jobCount(option, optionValue(option, arguments, i));
        break;
      default:
        // As at the top level: once help is asked for, what follows is not read.
        requireNoValue(option);
        request.help = true;
        // Returning here skips requireReportable too, so help is shown even beside options that do
        // not go together.
        return request;
    }
  }
  requireReportable(command, request);
  return request;
}

// Finds the slot of an entry by the field it is bound to, so callers need not repeat option names
// or positions. A field without a row is a mistake in the program and not in its input, hence
// logic_error and not UsageError.
size_t entryIndex(std::span<const EntryOption> options, const EntryField& field) {
  const auto found = std::find_if(options.begin(), options.end(), [&](const EntryOption& o) { return o.field == field; });
  if (found == options.end()) throw std::logic_error("no option stores into the field");
  return static_cast<size_t>(found - options.begin());
}

// Passing both ends to std::equal makes words of different lengths unequal instead of reading past
// the shorter one.
bool sameWord(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) { return lowered(x) == lowered(y); });
}

// A text of spaces alone counts as not given, just like no text, so an empty cell and an entry
// left out are treated alike.
bool isGiven(const std::optional<std::string>& text) {
  return text && !withoutSurroundingSpaces(*text).empty();
}

// Removes what a spreadsheet adds to a figure but does not check the rest: "-$1,234.50" as money
// becomes "-1234.50", and "5.5%" as a rate becomes "5.5". A dollar sign on a rate or a percent
// sign on money stays in place, for the number's reader to judge.
std::string withoutSpreadsheetMarks(std::string_view text, NumberMarks marks) {
  std::string_view rest = withoutSurroundingSpaces(text);
  std::string digits;
  const auto takeSign = [&] {
    if (rest.starts_with('-') || rest.starts_with('+')) {
      digits += rest.front();
      rest.remove_prefix(1);
    }
  };
  takeSign();
  if (marks == NumberMarks::Money && rest.starts_with('$')) {
    rest.remove_prefix(1);
    // A second sign is taken only if none came before the dollar sign. "-$-5" therefore becomes
    // "--5", which plainDecimal refuses.
    if (digits.empty()) takeSign();  // "$-5" as "-$5"
  }
  if (marks == NumberMarks::Rate && rest.ends_with('%')) rest.remove_suffix(1);
  // The digits and commas before the point are the whole part: in "1,234.50" this is 5, and ".50"
  // is carried over untouched at the end.
  const size_t wholeEnd = std::min(rest.find_first_not_of("0123456789,"), rest.size());
  const std::string_view whole = rest.substr(0, wholeEnd);
  // Commas go only when they part groups of three. "1,23" keeps its comma, so a decimal comma is
  // not silently turned into 123.
  if (whole.find(',') == std::string_view::npos || !isGroupedWhole(whole)) return digits + std::string(rest);
  std::copy_if(whole.begin(), whole.end(), std::back_inserter(digits), isDigit);
  return digits + std::string(rest.substr(wholeEnd));
}

// Expects digits only in both parts, as plainDecimal leaves them. It builds one whole number and
// divides once by a power of ten: "12" and "34" give 1234 / 100. Adding up the digits of a
// fraction would round many times.
std::optional<Extended> plainDecimalValue(std::string_view whole, std::string_view fraction) {
  // 10^27 is exact in Extended (5^27 < 2^64), so the value is one rounding.
  constexpr size_t MostDigits = 19;
  constexpr size_t MostPlaces = 27;
  // Closing zeros add nothing to the value and must not use up digits: "1.500" counts as two
  // digits and one place. For a fraction of zeros alone npos + 1 wraps to 0, which leaves it
  // empty.
  fraction = fraction.substr(0, fraction.find_last_not_of('0') + 1);
  std::string digits = std::string(whole) + std::string(fraction);
  // Opening zeros go too, so "0.05" is the single digit 5 over 100. A zero figure ends with no
  // digits and comes out as 0.
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
  // Nineteen nines are below 2^64, about 1.8 * 10^19, so the significand cannot overflow; with a
  // twentieth digit it could.
  if (digits.size() > MostDigits || fraction.size() > MostPlaces) return std::nullopt;
  std::uint64_t significand = 0;
  for (const char digit : digits) significand = significand * 10 + static_cast<unsigned>(digit - '0');
  Extended scale = 1;
  for (size_t place = 0; place < fraction.size(); ++place) scale = scale * 10;
  return Extended(significand) / scale;
}

namespace {

// What a figure that is no number is refused with: examples of the kind the
// option takes, so a rate's shows rates and money's shows money.
std::string_view notAFigure(NumberMarks marks) {
  switch (marks) {
    case NumberMarks::Money:
      return "is not a number, such as 1500, -599.55 or 0.25";
    case NumberMarks::Rate:
      return "is not a rate in percent, such as 6, -1.5 or 5.49";
    case NumberMarks::None:
      break;
  }
  return "is not a number, such as 360 or 37.5";
}

}  // namespace

// Refusals quote the text as given, with its marks, so that people recognize what they typed. The
// checks run from shape to size: a plain decimal, whole cents for money, digits that fit, then the
// limit, which is itself allowed.
Extended readPlainFigure(const EntryOption& option, std::string_view given) {
  // Far beyond any loan or count of payments; its cents and millionths are
  // exact in 64 bits.
  constexpr double LargestFigure = 1e10;
  const std::string text = withoutSpreadsheetMarks(given, option.marks);
  const bool negative = text.starts_with('-');
  // Skips one sign and no more, so a second one is left for plainDecimal to refuse.
  const std::string_view unsigned_ = std::string_view(text).substr(text.starts_with('-') || text.starts_with('+') ? 1 : 0);
  const std::optional<PlainDecimal> decimal = plainDecimal(unsigned_);
  if (!decimal) throw entryError(option, given, notAFigure(option.marks));
  // The places are counted as written, before plainDecimalValue drops closing zeros, so money
  // given as "1.500" is refused although it equals 1.50.
  if (option.marks == NumberMarks::Money) requireWholeCents(option, given, decimal->fraction);
  const std::optional<Extended> magnitude = plainDecimalValue(decimal->whole, decimal->fraction);
  if (!magnitude) throw entryError(option, given, "has more digits than a figure can hold (19)");
  if (*magnitude > LargestFigure) throw entryError(option, given, "is more than 10,000,000,000 in size");
  // A zero comes back without a sign, so "-0" and "0" give the same figure.
  return negative && *magnitude != 0 ? -*magnitude : *magnitude;
}

void requireWholeCents(const EntryOption& option, std::string_view given, std::string_view fraction) {
  if (fraction.size() > 2) throw entryError(option, given, "has more than two decimal places");
}

// The case of letters does not matter. No value means the word is not in the list, which
// readPerYearCount takes as a sign to try digits.
std::optional<int> perYearOfWord(std::string_view word) {
  const auto named = std::find_if(CompoundingPerYearChoices.begin(), CompoundingPerYearChoices.end(),
                                  [&](const PerYearChoice& choice) { return sameWord(choice.word, word); });
  if (named == CompoundingPerYearChoices.end()) return std::nullopt;
  return named->perYear;
}

// The reverse of perYearOfWord. If several words share a count, the first in the list is given; a
// count without a word gives an empty text.
std::string_view perYearWord(int perYear) {
  const auto named = std::find_if(CompoundingPerYearChoices.begin(), CompoundingPerYearChoices.end(),
                                  [&](const PerYearChoice& choice) { return choice.perYear == perYear; });
  return named == CompoundingPerYearChoices.end() ? std::string_view() : named->word;
}

// Words are tried only for an option that has choices; any other option is read as digits straight
// away.
int readPerYearCount(const EntryOption& option, std::string_view given) {
  const std::string_view text = withoutSurroundingSpaces(given);
  if (!option.choices.empty()) {
    if (const std::optional<int> perYear = perYearOfWord(text)) return *perYear;
  }
  // A function and not a ready-made error, so the message is put together only on refusal.
  const auto refused = [&] {
    const std::string words = option.choices.empty() ? "" : ", or one of " + choiceList(option.choices);
    return entryError(option, given, "must be a whole number from 1 to " + std::to_string(MostPeriodsAYear) + words);
  };
  // Opening zeros are set aside before the length is tested, so "0012" reads as 12. At most seven
  // digits remain, 9,999,999 or less, which fits an int before the comparison with
  // MostPeriodsAYear.
  const std::string_view significant = text.substr(std::min(text.find_first_not_of('0'), text.size()));
  if (text.empty() || !allDigits(text) || significant.size() > 7) throw refused();
  int periods = 0;
  for (const char digit : significant) periods = periods * 10 + (digit - '0');
  if (periods > MostPeriodsAYear) throw refused();
  return periods;
}

std::string choiceList(std::span<const std::string_view> choices) { return wordList(choices, ", "); }

// The word's place decides, so words can be added only in pairs, no before yes. Anything else is
// refused by choiceIndex, with all six words in the message.
bool readYesOrNo(const EntryOption& option, std::string_view text) {
  // No and yes in turn, so the odd places are yes.
  constexpr std::array<std::string_view, 6> NoOrYes = {"0", "1", "no", "yes", "false", "true"};
  return choiceIndex(option.name, NoOrYes, text) % 2 == 1;
}

// One item stands alone, two give "a and b", and three give "a, b and c", with no comma before the
// conjunction.
std::string spokenList(std::span<const std::string> items, std::string_view conjunction) {
  std::string list;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) list += i + 1 == items.size() ? " " + std::string(conjunction) + " " : ", ";
    list += items[i];
  }
  return list;
}

// Surrounding spaces and the case of letters are ignored, but the whole word must match: a
// shortened word is refused. Several callers use the index as a number or an enum value, so the
// order of `choices` carries meaning.
size_t choiceIndex(std::string_view optionName, std::span<const std::string_view> choices, std::string_view text) {
  const std::string_view word = withoutSurroundingSpaces(text);
  const auto found = std::find_if(choices.begin(), choices.end(), [&](std::string_view c) { return sameWord(c, word); });
  if (found == choices.end()) {
    throw UsageError{"--" + std::string(optionName) + ": " + quoted(text) + " is not one of " + choiceList(choices)};
  }
  return static_cast<size_t>(found - choices.begin());
}

// Reads an entry the way the form would: the text is cleaned, decoded and handed to readEntryLine
// with the kind its field calls for, so both ways in share one set of rules for figures.
EntryValue readEntryOption(const EntryOption& option, const std::optional<std::string>& text) {
  const EntryKind kind = formKind(option.field);
  // An entry not given, or blank, is read as an empty line of the form, which supplies the
  // default.
  if (!isGiven(text)) return readEntryLine(U"", kind).value;
  if (!option.choices.empty()) {
    // The form's own numbers for the choices stand beside the words.
    const std::string_view given = withoutSurroundingSpaces(*text);
    // A single digit within the number of choices is taken as the form's own number. The words are
    // numbered from 1 for the form but indexed from 0 here: the second word and a typed "2" both
    // give index 1 and go on as "2". A digit out of range is treated as a word and refused by
    // choiceIndex.
    const bool number = given.size() == 1 && given[0] >= '1' && static_cast<size_t>(given[0] - '0') <= option.choices.size();
    const size_t index = number ? static_cast<size_t>(given[0] - '1') : choiceIndex(option.name, option.choices, *text);
    return readEntryLine(decodeUtf8(std::to_string(index + 1)), kind).value;
  }
  // The form takes negative figures, and reads "-0" as 0, so here it is 0
  // too, whose check, where there is one, is that of an entry left at 0; the
  // entries that refuse negatives are the lender's, read by its own readers.
  const EntryReading reading = readEntryLine(decodeUtf8(withoutSpreadsheetMarks(*text, option.marks)), kind);
  if (reading.failure != EntryFailure::None) {
    throw entryError(option, *text, failureText(reading.failure));
  }
  return reading.value;
}

// ---- Help ------------------------------------------------------------------

namespace {

constexpr size_t HelpWidth = 80;

// The choices win over a value name, so rows with choices can leave theirs empty.
std::string valueNameOf(std::string_view valueName, std::span<const std::string_view> choices) {
  return choices.empty() ? std::string(valueName) : wordList(choices, "|");
}

// "--name VALUE", or "--name" alone.
std::string optionWithValue(std::string_view name, const std::string& value) {
  return optionName(name) + (value.empty() ? "" : " " + value);
}

// `units` after `lead` separated by spaces, a line broken before a unit
// that would pass the help's width, the rest of the lines indented under
// the first unit.
std::string wrappedUsage(std::string lead, std::span<const std::string> units) {
  const size_t indent = lead.size();
  std::string text = std::move(lead);
  size_t lineStart = 0;
  for (size_t i = 0; i < units.size(); ++i) {
    // The 1 is the space that would part the unit from the one before. The first unit is never
    // moved down, and a unit wider than the line is left whole.
    if (i > 0 && text.size() - lineStart + 1 + units[i].size() > HelpWidth) {
      text += "\n";
      lineStart = text.size();
      text += std::string(indent, ' ');
    } else if (i > 0) {
      text += ' ';
    }
    text += units[i];
  }
  return text + "\n";
}

// "  --name VALUE" with the help in a column of its own; after an option too
// wide for it, on the next line. A value of words too wide for one line
// breaks after a "|", the rest on lines of their own under the value (the
// completion joins them again) and the help after them; a help of many lines
// has the rest under it.
std::string optionLine(std::string left, std::string_view help, size_t helpColumn) {
  left.insert(0, "  ");
  // The value starts after the first space behind the name: for "  --compounding ..." that space
  // is at 15, so the continued lines start at column 16.
  const size_t valueColumn = left.find(' ', 2) + 1;
  std::string lines;
  bool broken = false;
  while (left.size() > HelpWidth) {
    // Looks for the last bar that still fits, the bar itself included in the 80 columns. A bar
    // before the value's column would not shorten the rest, so the loop gives up there, which also
    // guarantees that it ends.
    const size_t breakAfter = left.rfind('|', HelpWidth - 1);
    if (breakAfter == std::string::npos || breakAfter < valueColumn) break;
    lines += left.substr(0, breakAfter + 1) + "\n";
    left = std::string(valueColumn, ' ') + left.substr(breakAfter + 1);
    broken = true;
  }
  lines += left;
  const std::string indent(helpColumn, ' ');
  // The rest of a broken value stands alone on its lines, so the completion
  // reads it as words and not as help.
  lines += left.size() + 2 > helpColumn || broken ? "\n" + indent : std::string(helpColumn - left.size(), ' ');
  // Goes through the help a line at a time. The first line follows the option or the indent
  // already written; the later ones get their own indent.
  for (size_t start = 0; start < help.size();) {
    const size_t end = std::min(help.find('\n', start), help.size());
    if (start > 0) lines += indent;
    lines += std::string(help.substr(start, end - start)) + "\n";
    start = end + 1;
  }
  return lines;
}

// Gives "-j, --jobs N" where there is a letter and "--format text|csv|json|html" where there is
// none; used both to measure the column and to print.
std::string controlLeft(const ControlOption& option) {
  const std::string left = optionWithValue(option.name, valueNameOf(option.valueName, option.choices));
  return option.letter != 0 ? "-" + std::string(1, option.letter) + ", " + left : left;
}

std::string entryLeft(const EntryOption& option) {
  return optionWithValue(option.name, valueNameOf(option.valueName, option.choices));
}

}  // namespace

std::string programHelp() {
  std::string usage;
  size_t widest = 0;
  for (const ControlOption& option : ProgramOptions) {
    usage += (usage.empty() ? "" : " | ") + optionWithValue(option.name, std::string(option.valueName));
    // Measured on the same text that optionLine prints later. The 4 added there is two columns of
    // indent and two of gap, so the widest option just keeps its help on the same line.
    widest = std::max(widest, controlLeft(option).size());
  }
  std::string help = "usage: quorvel [" + usage +
      "]\n"
      "       quorvel SUBCOMMAND [OPTION...]\n"
      "\n"
      "A personal-finance calculator for an 80 x 25 terminal: savings and\n"
      "retirement projections, compound growth, Canadian mortgage payments and\n"
      "schedules, with instructions and an essay on saving. Choose from the menu\n"
      "with the keys 1 to 7; 7 ends the program.\n"
      "\n"
      "Printouts go to the system print spooler (lp), one job per printout, on\n"
      "the default printer: choose it with lpoptions -d NAME or PRINTER=NAME.\n"
      "\n";
  for (const ControlOption& option : ProgramOptions) help += optionLine(controlLeft(option), option.help, widest + 4);
  help +=
      "\n"
      "With a subcommand it computes without the screen and writes the figures\n"
      "as text, CSV or JSON (quorvel SUBCOMMAND --help for its options):\n";
  for (const SubcommandDefinition& command : Subcommands) {
    std::string line = "  " + std::string(command.name);
    // Pads the indent and the name to a fixed column, but resize would also cut a longer name.
    // "mortgage", the longest now, takes ten columns and leaves two.
    line.resize(12, ' ');
    help += line + std::string(command.summary) + "\n";
  }
  return help + "\n" + std::string(OneAnswerPerLoan);
}

std::string subcommandHelp(const SubcommandDefinition& command) {
  std::vector<std::string> usage;
  // Without a usage of its own, the line lists each entry as a unit that may wrap: "usage: quorvel
  // growth --cost A --value A --years Y". A usage given in the table is one unit and is printed as
  // it stands.
  if (command.usage.empty()) {
    for (const EntryOption& option : command.entries) usage.push_back(entryLeft(option));
  } else {
    usage.emplace_back(command.usage);
  }
  std::string help = wrappedUsage("usage: quorvel " + std::string(command.name) + " ", usage);
  // Makes the first letter a capital by its distance in ASCII, which is right only for a
  // lower-case letter.
  help += "\n" + std::string(1, static_cast<char>(command.summary[0] - 'a' + 'A')) +
          std::string(command.summary.substr(1)) + ".\n" + std::string(command.leftOut) + "\n\n";
  // Fixed, so the help of all subcommands lines up. An option of up to 28 columns, indent
  // included, shares the line with its help; a longer one, as many with choices are, has the help
  // below it.
  constexpr size_t HelpColumn = 30;
  for (const EntryOption& option : command.entries) help += optionLine(entryLeft(option), option.help, HelpColumn);
  for (const FlagOption& flag : command.flags) help += optionLine(optionName(flag.name), flag.help, HelpColumn);
  for (const ControlOption& option : CaseOptions) help += optionLine(controlLeft(option), option.help, HelpColumn);
  if (!command.note.empty()) help += "\n" + std::string(command.note);
  help += "\nExample:\n  " + std::string(command.example) + "\n";
  return help;
}

}  // namespace quorvel
