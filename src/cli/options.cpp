#include "cli/options.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <stdexcept>
#include <type_traits>

#include "cli/csv.h"
#include "core/utf8.h"

namespace quorvel {

namespace {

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

constexpr std::array<EntryOption, 9> MortgageOptions = {{
    {"amount", bound(&LenderMortgage::amount), "A", "amount borrowed, in dollars and cents", Money, Needed},
    {"rate", bound(&LenderMortgage::ratePercent), "R", "annual interest rate, in percent, 0 to 100", Rate, Needed},
    {"amortization", bound(&LenderMortgage::amortizationYears), "Y",
     "years the payments pay the loan off in, 1 to 100", Plain, Needed},
    {"frequency", bound(&LenderMortgage::frequency), "", "how often you pay (monthly if left out)", Plain, Optional,
     FrequencyChoices},
    {"compounding", bound(&LenderMortgage::compounding), "", "how interest compounds (semi-annual if left out)",
     Plain, Optional, CompoundingChoices},
    {"term", bound(&LenderMortgage::termYears), "T", "years of the term, for its balance and interest", Plain},
    {"extra", bound(&LenderMortgage::extraEachPayment), "X", "prepaid with every payment, in dollars", Money},
    {"annual-lump-sum", bound(&LenderMortgage::annualLumpSum), "X", "prepaid after each year's last payment", Money},
    {"lump-sum", bound(&LenderMortgage::lumpSums), "X@K", "prepaid after payment K (may be given again)", Money,
     Optional, {}, true},
}};

// Every entry of a subcommand stores into the one struct its calculator reads.
template <class Entries, size_t Count>
constexpr bool allBindTo(const std::array<EntryOption, Count>& options) {
  return std::all_of(options.begin(), options.end(), [](const EntryOption& option) {
    if constexpr (std::is_same_v<Entries, LenderMortgage>) {
      return std::holds_alternative<LenderField>(option.field);
    } else {
      return std::holds_alternative<FormField<Entries>>(option.field);
    }
  });
}
static_assert(allBindTo<ProjectionInputs>(ProjectEntries));
static_assert(allBindTo<GrowthEntries>(GrowthOptions));
static_assert(allBindTo<ComparisonEntries>(CompareOptions));
static_assert(allBindTo<ScheduleEntries>(ScheduleOptions));
static_assert(allBindTo<LenderMortgage>(MortgageOptions));

constexpr std::array<FlagOption, 2> MortgageFlags = {{
    {YearlyFlag, "one row a year instead of one a payment"},
    {SummaryFlag, "the summary alone (in CSV one row a case)"},
}};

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

constexpr std::array<SubcommandDefinition, 5> Subcommands = {{
    {Subcommand::Project, "project", "year-by-year savings and retirement income projection", ProjectEntries,
     "quorvel project --start 1200 --add 1200 --rate 10 --years 25"},
    {Subcommand::Growth, "growth", "annual compound growth rate from a cost to a later value", GrowthOptions,
     "quorvel growth --cost 1000 --value 2000 --years 5"},
    {Subcommand::Compare, "compare", "ten rows of Canadian monthly mortgage payments", CompareOptions,
     "quorvel compare --amount 100000 --rate 10 --years 25 --vary rate --step 0.5", FormLeftOut, {}, {},
     OneAnswerPerLoan},
    {Subcommand::Schedule, "schedule", "month-by-month Canadian mortgage schedule", ScheduleOptions,
     "quorvel schedule --amount 100000 --rate 10 --years 25 --format csv", FormLeftOut, {}, {}, OneAnswerPerLoan},
    {Subcommand::Mortgage, "mortgage", "a Canadian lender's mortgage: frequencies, prepayments, the term",
     MortgageOptions, "quorvel mortgage --amount 300000 --rate 5.5 --amortization 25 --term 5",
     "--amount, --rate and --amortization are needed; the rest may be left out.", MortgageFlags,
     "--amount A --rate R --amortization Y [OPTION...]"},
}};

// ---- Options that are no entry -------------------------------------------

enum class Control { PrintTo, Help, Version, Format, Input, Jobs };

struct ControlOption {
  std::string_view name;
  Control action;
  std::string_view valueName;  // empty for an option without a value
  std::string_view help;       // its lines after the first indented under it
  std::span<const std::string_view> choices = {};
  char letter = 0;  // its one-letter form after one dash, if any: 'h' for -h
};

constexpr std::array<std::string_view, 3> FormatNames = {"text", "csv", "json"};

// The program's own, without a subcommand.
constexpr std::array<ControlOption, 3> ProgramOptions = {{
    {"print-to", Control::PrintTo, "FILE",
     "append every printout to FILE instead of printing it;\nFILE is created when missing and never truncated"},
    {"help", Control::Help, "", "show this text and exit", {}, 'h'},
    {"version", Control::Version, "", "show the version and exit"},
}};

// Every subcommand's besides its entries and flags.
constexpr std::array<ControlOption, 4> CaseOptions = {{
    {"format", Control::Format, "", "what to write: text (the default), CSV or JSON", FormatNames},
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
  if (longer - std::min(typed.size(), name.size()) > most) return most + 1;
  // Three rows of the table of distances between the prefixes.
  std::vector<size_t> beforeLast(name.size() + 1), last(name.size() + 1), row(name.size() + 1);
  for (size_t j = 0; j <= name.size(); ++j) last[j] = j;
  for (size_t i = 1; i <= typed.size(); ++i) {
    row[0] = i;
    for (size_t j = 1; j <= name.size(); ++j) {
      const size_t changed = last[j - 1] + (typed[i - 1] == name[j - 1] ? 0 : 1);
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, changed});
      if (i > 1 && j > 1 && typed[i - 1] == name[j - 2] && typed[i - 2] == name[j - 1]) {
        row[j] = std::min(row[j], beforeLast[j - 2] + 1);
      }
    }
    std::swap(beforeLast, last);
    std::swap(last, row);
  }
  return last[name.size()];
}

// "; did you mean 'schedule'?" for the name nearest `typed` within two
// edits (the first of the nearest), or nothing.
std::string suggestion(std::string_view typed, std::span<const std::string> names) {
  constexpr size_t MostEdits = 2;
  const std::string* nearest = nullptr;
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
  std::string_view written;  // as typed, without "=value"
  std::string_view name;
  std::optional<std::string_view> value;
};

// The option of ours that `letter` after one dash stands for: -h, -j.
const ControlOption* letterOption(char letter) {
  using Options = std::span<const ControlOption>;
  for (const Options options : {Options(ProgramOptions), Options(CaseOptions)}) {
    for (const ControlOption& option : options) {
      if (option.letter == letter) return &option;
    }
  }
  return nullptr;
}

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

OptionArgument optionArgument(std::string_view argument) {
  if (argument.size() >= 2 && argument[0] == '-' && isLetter(argument[1])) {
    const std::string_view written = argument.substr(0, 2);
    const ControlOption* option = letterOption(argument[1]);
    // As GNU tools read them, a letter that takes a value may have it
    // joined on: -j4 is -j 4.
    if (option != nullptr && argument.size() == 2) return {written, option->name, std::nullopt};
    if (option != nullptr && !option->valueName.empty()) return {written, option->name, argument.substr(2)};
    // Any other letter after one dash is an option we do not have; "-5" is no option at all.
    if (argument.size() == 2) return {argument, argument, std::nullopt};
  }
  if (!argument.starts_with("--") || argument.size() == 2) {
    throw UsageError{"unexpected argument " + quoted(argument)};
  }
  const size_t equals = argument.find('=');
  if (equals == std::string_view::npos) return {argument, argument.substr(2), std::nullopt};
  return {argument.substr(0, equals), argument.substr(2, equals - 2), argument.substr(equals + 1)};
}

// A word that is an option, so never the value of the one before it; a
// negative number ("-5") is a value.
bool isOptionWord(std::string_view word) {
  return word.starts_with("--") || (word.size() == 2 && word[0] == '-' && letterOption(word[1]) != nullptr);
}

std::string optionName(std::string_view name) { return "--" + std::string(name); }

// The value of an option that takes one: after "=", else the next argument.
std::string_view optionValue(const OptionArgument& option, std::span<const std::string_view> arguments, size_t& at) {
  if (option.value) return *option.value;
  if (at + 1 >= arguments.size() || isOptionWord(arguments[at + 1])) {
    throw UsageError{optionName(option.name) + " needs a value"};
  }
  return arguments[++at];
}

void requireNoValue(const OptionArgument& option) {
  if (option.value) throw UsageError{optionName(option.name) + " takes no value"};
}

UsageError unknownOption(const OptionArgument& option, std::span<const std::string> names) {
  return UsageError{"unknown option " + quoted(option.written, '\'') +
                    (option.written.starts_with("--") ? suggestion(option.written, names) : "")};
}

template <class Option>
const Option* named(std::span<const Option> options, std::string_view name) {
  const auto found = std::find_if(options.begin(), options.end(), [&](const Option& o) { return o.name == name; });
  return found == options.end() ? nullptr : &*found;
}

template <class Option>
void addNames(std::vector<std::string>& names, std::span<const Option> options) {
  for (const Option& option : options) names.push_back(optionName(option.name));
}

std::string fileName(const OptionArgument& option, std::string_view value) {
  if (value.empty()) throw UsageError{optionName(option.name) + ": the file name is empty"};
  return std::string(value);
}

// The count of --jobs: a whole number from 1 on, digits only, as GNU tools
// take it ("4"; not "0", "-2", "4.5" or "four").
unsigned jobCount(const OptionArgument& option, std::string_view value) {
  const std::string name = optionName(option.name);
  if (value.empty() || !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    throw UsageError{name + ": " + quoted(value) + " is not a whole number of jobs"};
  }
  // Beyond this many digits only the bound matters, and it is far below.
  constexpr unsigned MostJobs = 1000000;
  unsigned count = 0;
  for (const char digit : value) {
    count = count * 10 + static_cast<unsigned>(digit - '0');
    if (count > MostJobs) throw UsageError{name + ": " + quoted(value) + " is more jobs than can run"};
  }
  if (count == 0) throw UsageError{name + ": there must be at least one job"};
  return count;
}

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
  if constexpr (std::is_same_v<Value, double>) {
    return EntryKind::Double;
  } else if constexpr (std::is_same_v<Value, float>) {
    return EntryKind::Single;
  } else {
    static_assert(std::is_same_v<Value, Integer>);
    return EntryKind::Integer;
  }
}

// How the form reads the entry's field; Text for the lender's, which the form never reads.
EntryKind formKind(const EntryField& field) {
  return std::visit(
      [](const auto& fields) {
        if constexpr (std::is_same_v<std::decay_t<decltype(fields)>, LenderField>) {
          return EntryKind::Text;
        } else {
          return std::visit([](auto member) { return kindOf(member); }, fields);
        }
      },
      field);
}

std::string_view failureText(EntryFailure failure) {
  return failure == EntryFailure::Overflow ? "is too large for this entry" : "is not a number";
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Digits in groups of three after the first of one to three: "1,234,567".
bool isGroupedWhole(std::string_view digits) {
  const size_t first = digits.find(',');
  if (first == 0 || first > 3) return false;
  for (size_t at = first; at < digits.size(); at += 4) {
    if (digits[at] != ',' || digits.size() - at < 4) return false;
    if (!std::all_of(digits.begin() + at + 1, digits.begin() + at + 4, isDigit)) return false;
  }
  return true;
}

char lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string wordList(std::span<const std::string_view> words, std::string_view separator) {
  std::string list;
  for (const std::string_view word : words) list += (list.empty() ? "" : std::string(separator)) + std::string(word);
  return list;
}

}  // namespace

std::string quoted(std::string_view text, char mark) {
  // Bytes that begin a character, so a cut never splits one.
  constexpr size_t MostCharacters = 60;
  constexpr std::string_view Cut = "...";
  const auto boundary = [&](size_t characters) {
    size_t at = 0;
    for (size_t seen = 0; at < text.size(); ++at) {
      if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && seen++ == characters) break;
    }
    return at;
  };
  const bool cut = boundary(MostCharacters) < text.size();
  const std::string_view shown = cut ? text.substr(0, boundary(MostCharacters - Cut.size())) : text;
  std::string out(1, mark);
  for (const char c : shown) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == mark || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      constexpr char Hex[] = "0123456789abcdef";
      out += "\\x";
      out += Hex[byte >> 4];
      out += Hex[byte & 15];
    } else {
      out += c;
    }
  }
  if (cut) out += Cut;
  return out + mark;
}

std::span<const SubcommandDefinition> subcommandDefinitions() { return Subcommands; }

const SubcommandDefinition* findSubcommand(std::string_view name) {
  return named(std::span<const SubcommandDefinition>(Subcommands), name);
}

std::string unknownSubcommand(std::string_view name) {
  std::vector<std::string> names;
  for (const SubcommandDefinition& command : Subcommands) names.emplace_back(command.name);
  return "unknown subcommand " + quoted(name, '\'') + suggestion(name, names);
}

namespace {

// " (an option of compare and schedule: give the subcommand first)" for an
// option that only subcommands take, or nothing.
std::string subcommandsTaking(std::string_view name) {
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

ProgramRequest parseProgramOptions(std::span<const std::string_view> arguments) {
  ProgramRequest request;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const OptionArgument option = optionArgument(arguments[i]);
    const ControlOption* control = named(std::span<const ControlOption>(ProgramOptions), option.name);
    if (control == nullptr) {
      std::vector<std::string> names;
      addNames(names, std::span<const ControlOption>(ProgramOptions));
      throw UsageError{unknownOption(option, names).message + subcommandsTaking(option.name)};
    }
    switch (control->action) {
      case Control::Help:
      case Control::Version:
        requireNoValue(option);
        request.action = control->action == Control::Help ? ProgramAction::Help : ProgramAction::Version;
        return request;
      default:
        request.printFile = fileName(option, optionValue(option, arguments, i));
        break;
    }
  }
  return request;
}

bool CommandRequest::hasFlag(std::string_view name) const {
  return std::find(flags.begin(), flags.end(), name) != flags.end();
}

CommandRequest parseCommandLine(const SubcommandDefinition& command, std::span<const std::string_view> arguments) {
  CommandRequest request;
  request.entryTexts.resize(command.entries.size());
  for (size_t i = 0; i < arguments.size(); ++i) {
    const OptionArgument option = optionArgument(arguments[i]);
    if (const EntryOption* entry = named(command.entries, option.name)) {
      setEntry(*entry, request.entryTexts[static_cast<size_t>(entry - command.entries.data())],
               optionValue(option, arguments, i));
      continue;
    }
    if (named(command.flags, option.name)) {
      requireNoValue(option);
      request.flags.push_back(option.name);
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
        return request;
    }
  }
  return request;
}

size_t entryIndex(std::span<const EntryOption> options, const EntryField& field) {
  const auto found = std::find_if(options.begin(), options.end(), [&](const EntryOption& o) { return o.field == field; });
  if (found == options.end()) throw std::logic_error("no option stores into the field");
  return static_cast<size_t>(found - options.begin());
}

bool sameWord(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) { return lowered(x) == lowered(y); });
}

bool isGiven(const std::optional<std::string>& text) {
  return text && !withoutSurroundingSpaces(*text).empty();
}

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
    if (digits.empty()) takeSign();  // "$-5" as "-$5"
  }
  if (marks == NumberMarks::Rate && rest.ends_with('%')) rest.remove_suffix(1);
  const size_t wholeEnd = std::min(rest.find_first_not_of("0123456789,"), rest.size());
  const std::string_view whole = rest.substr(0, wholeEnd);
  if (whole.find(',') == std::string_view::npos || !isGroupedWhole(whole)) return digits + std::string(rest);
  std::copy_if(whole.begin(), whole.end(), std::back_inserter(digits), isDigit);
  return digits + std::string(rest.substr(wholeEnd));
}

std::string choiceList(std::span<const std::string_view> choices) { return wordList(choices, ", "); }

std::string spokenList(std::span<const std::string> items, std::string_view conjunction) {
  std::string list;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) list += i + 1 == items.size() ? " " + std::string(conjunction) + " " : ", ";
    list += items[i];
  }
  return list;
}

size_t choiceIndex(std::string_view optionName, std::span<const std::string_view> choices, std::string_view text) {
  const std::string_view word = withoutSurroundingSpaces(text);
  const auto found = std::find_if(choices.begin(), choices.end(), [&](std::string_view c) { return sameWord(c, word); });
  if (found == choices.end()) {
    throw UsageError{"--" + std::string(optionName) + ": " + quoted(text) + " is not one of " + choiceList(choices)};
  }
  return static_cast<size_t>(found - choices.begin());
}

EntryValue readEntryOption(const EntryOption& option, const std::optional<std::string>& text) {
  const EntryKind kind = formKind(option.field);
  if (!isGiven(text)) return readEntryLine(U"", kind).value;
  if (!option.choices.empty()) {
    // The form's own numbers for the choices stand beside the words.
    const std::string_view given = withoutSurroundingSpaces(*text);
    const bool number = given.size() == 1 && given[0] >= '1' && static_cast<size_t>(given[0] - '0') <= option.choices.size();
    const size_t index = number ? static_cast<size_t>(given[0] - '1') : choiceIndex(option.name, option.choices, *text);
    return readEntryLine(decodeUtf8(std::to_string(index + 1)), kind).value;
  }
  const EntryReading reading = readEntryLine(decodeUtf8(withoutSpreadsheetMarks(*text, option.marks)), kind);
  if (reading.failure != EntryFailure::None) {
    throw UsageError{"--" + std::string(option.name) + ": " + quoted(*text) + " " +
                     std::string(failureText(reading.failure))};
  }
  return reading.value;
}

// ---- Help ------------------------------------------------------------------

namespace {

constexpr size_t HelpWidth = 80;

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
// completion joins them again); a help of many lines has the rest under it.
std::string optionLine(std::string left, std::string_view help, size_t helpColumn) {
  left.insert(0, "  ");
  const size_t valueColumn = left.find(' ', 2) + 1;
  std::string lines;
  while (left.size() > HelpWidth) {
    const size_t breakAfter = left.rfind('|', HelpWidth - 1);
    if (breakAfter == std::string::npos || breakAfter < valueColumn) break;
    lines += left.substr(0, breakAfter + 1) + "\n";
    left = std::string(valueColumn, ' ') + left.substr(breakAfter + 1);
  }
  lines += left;
  const std::string indent(helpColumn, ' ');
  lines += left.size() + 2 > helpColumn ? "\n" + indent : std::string(helpColumn - left.size(), ' ');
  for (size_t start = 0; start < help.size();) {
    const size_t end = std::min(help.find('\n', start), help.size());
    if (start > 0) lines += indent;
    lines += std::string(help.substr(start, end - start)) + "\n";
    start = end + 1;
  }
  return lines;
}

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
    line.resize(12, ' ');
    help += line + std::string(command.summary) + "\n";
  }
  return help + "\n" + std::string(OneAnswerPerLoan);
}

std::string subcommandHelp(const SubcommandDefinition& command) {
  std::vector<std::string> usage;
  if (command.usage.empty()) {
    for (const EntryOption& option : command.entries) usage.push_back(entryLeft(option));
  } else {
    usage.emplace_back(command.usage);
  }
  std::string help = wrappedUsage("usage: quorvel " + std::string(command.name) + " ", usage);
  help += "\n" + std::string(1, static_cast<char>(command.summary[0] - 'a' + 'A')) +
          std::string(command.summary.substr(1)) + ".\n" + std::string(command.leftOut) + "\n\n";
  constexpr size_t HelpColumn = 30;
  for (const EntryOption& option : command.entries) help += optionLine(entryLeft(option), option.help, HelpColumn);
  for (const FlagOption& flag : command.flags) help += optionLine(optionName(flag.name), flag.help, HelpColumn);
  for (const ControlOption& option : CaseOptions) help += optionLine(controlLeft(option), option.help, HelpColumn);
  if (!command.note.empty()) help += "\n" + std::string(command.note);
  help += "\nExample:\n  " + std::string(command.example) + "\n";
  return help;
}

}  // namespace quorvel
