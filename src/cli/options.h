#pragma once
// The program's options and its subcommands': one table feeds the parser,
// the help and the binding of every entry to its field, and the help feeds
// the shell's completion, so none can disagree.
//
//   quorvel compare --amount 100000 --rate=10 --years 25 --vary rate --step 0.5
//     -> compare, ComparisonEntries {100000, 10, 25, 2, 0.5}, format text

#include <array>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "cli/rate_entries.h"
#include "cli/save_entries.h"
#include "core/number_reader.h"
#include "figures/comparison.h"
#include "figures/growth.h"
#include "figures/lender_mortgage.h"
#include "figures/projection.h"
#include "figures/schedule.h"
#include "figures/time_value.h"

namespace quorvel {

enum class Subcommand { Project, Growth, Compare, Schedule, Mortgage, Tvm, Rate, Save };
enum class OutputFormat { Text, Csv, Json, Html };

// The field of its calculator's entries that an option stores into. The
// field's type says how the text is read: a double, a float and an Integer as
// the form reads a Double, a Single and an Integer; the lender's cents, rate,
// years, words and lump sums by the mortgage's own readers.
template <class Entries>
using FormField = std::variant<double Entries::*, float Entries::*, Integer Entries::*>;
using LenderField = std::variant<Cents LenderMortgage::*, Extended LenderMortgage::*, int LenderMortgage::*,
                                 std::optional<int> LenderMortgage::*, PaymentFrequency LenderMortgage::*,
                                 Compounding LenderMortgage::*, std::vector<LumpSum> LenderMortgage::*,
                                 std::vector<Renewal> LenderMortgage::*>;
using TvmField = std::variant<std::optional<Extended> TimeValueQuestion::*, std::optional<TimeValueKey> TimeValueQuestion::*,
                              int TimeValueQuestion::*, std::optional<int> TimeValueQuestion::*,
                              std::optional<bool> TimeValueQuestion::*>;
// A rate, or a count a year (a number or one of its words).
using RateField = std::variant<std::optional<Extended> RateEntries::*, std::optional<int> RateEntries::*>;
// Money in cents, a rate, years, a count a year (by its word) or when deposited.
using SaveField = std::variant<Cents SaveEntries::*, std::optional<Cents> SaveEntries::*, Extended SaveEntries::*,
                               std::optional<Extended> SaveEntries::*, int SaveEntries::*, std::optional<int> SaveEntries::*,
                               std::optional<bool> SaveEntries::*>;
using EntryField = std::variant<FormField<ProjectionInputs>, FormField<GrowthEntries>, FormField<ComparisonEntries>,
                                FormField<ScheduleEntries>, LenderField, TvmField, RateField, SaveField>;

// &GrowthEntries::cost -> the field of growth's --cost.
template <class Entries, class Value>
constexpr EntryField bound(Value Entries::*field) {
  if constexpr (std::is_same_v<Entries, LenderMortgage>) {
    return LenderField{field};
  } else if constexpr (std::is_same_v<Entries, TimeValueQuestion>) {
    return TvmField{field};
  } else if constexpr (std::is_same_v<Entries, RateEntries>) {
    return RateField{field};
  } else if constexpr (std::is_same_v<Entries, SaveEntries>) {
    return SaveField{field};
  } else {
    return FormField<Entries>{field};
  }
}

// What a spreadsheet may write around a number's digits besides thousands
// separators, which every number may have: a leading "$" on money, a
// trailing "%" on a rate.
enum class NumberMarks { None, Money, Rate };

// One entry of a case, given as an option.
struct EntryOption {
  std::string_view name;  // without the leading "--": "amount"
  EntryField field;
  std::string_view valueName;  // "A"; none for a choice, whose words the help shows
  std::string_view help;
  NumberMarks marks = NumberMarks::None;
  // A case cannot run without it: given, and for a figure of the form not 0.
  bool needed = false;
  // Words that stand for the choices 1, 2, 3, ... ("amount", "rate", "years").
  std::span<const std::string_view> choices = {};
  // Given again, it adds to the values before, a space between them.
  bool repeatable = false;
  // On the command line a flag, given bare ("--begin") and held among the
  // request's flags; a column of --input gives it a value (yes or no) case
  // by case, and one left empty leaves the flag's.
  bool flag = false;
};

// An option without a value that shapes what is written ("--yearly").
struct FlagOption {
  std::string_view name;
  std::string_view help;
};

// The words of --vary, for the form's choices 1, 2 and 3 in that order.
inline constexpr std::array<std::string_view, 3> VaryChoices = {"amount", "rate", "years"};

// The words of the lender's mortgage, in the order of PaymentFrequency and Compounding.
inline constexpr std::array<std::string_view, 6> FrequencyChoices = {
    "monthly", "semi-monthly", "bi-weekly", "weekly", "accelerated-bi-weekly", "accelerated-weekly"};
inline constexpr std::array<std::string_view, 2> CompoundingChoices = {"semi-annual", "monthly"};

// A count a year given by its word: --compounding semi-annual is 2.
struct PerYearChoice {
  std::string_view word;
  int perYear;
};

// The words --compounding takes besides a number, with the counts they stand for.
inline constexpr std::array<PerYearChoice, 8> CompoundingPerYearChoices = {{
    {"annual", 1},
    {"semi-annual", 2},
    {"quarterly", 4},
    {"monthly", 12},
    {"semi-monthly", 24},
    {"bi-weekly", 26},
    {"weekly", 52},
    {"daily", 365},
}};

template <size_t Count>
constexpr std::array<std::string_view, Count> choiceWords(const std::array<PerYearChoice, Count>& choices) {
  std::array<std::string_view, Count> words{};
  for (size_t i = 0; i < Count; ++i) words[i] = choices[i].word;
  return words;
}
inline constexpr std::array<std::string_view, CompoundingPerYearChoices.size()> CompoundingPerYearWords =
    choiceWords(CompoundingPerYearChoices);

// The mortgage's flags: a row a year, the summary alone, or a row a term.
inline constexpr std::string_view YearlyFlag = "yearly";
inline constexpr std::string_view SummaryFlag = "summary";
inline constexpr std::string_view TermsFlag = "terms";
// Every row in a report, where a long one shows a row a year.
inline constexpr std::string_view AllRowsFlag = "all-rows";

// The words of save's --frequency and --compounding, each one of
// CompoundingPerYearChoices, which says how many a year it stands for.
inline constexpr std::array<std::string_view, 6> SaveFrequencyChoices = {"monthly", "semi-monthly", "bi-weekly",
                                                                         "weekly",  "quarterly",    "annual"};
inline constexpr std::array<std::string_view, 5> SaveCompoundingChoices = {"annual", "semi-annual", "quarterly",
                                                                           "monthly", "daily"};

// The five keys of tvm, in the order of TimeValueKey, and the flag of tvm and
// save that is a column of --input too.
inline constexpr std::array<std::string_view, 5> TimeValueKeyChoices = {"n", "rate", "pv", "pmt", "fv"};
inline constexpr std::string_view BeginFlag = "begin";

struct SubcommandDefinition {
  Subcommand id;
  std::string_view name;
  std::string_view summary;
  std::span<const EntryOption> entries;  // in the order of the form
  std::string_view example;
  // What an entry left out stands for, for the help.
  std::string_view leftOut = "An entry left out is 0, as an empty line of the form is.";
  std::span<const FlagOption> flags = {};
  // The usage line's arguments; when empty, every entry.
  std::string_view usage = {};
  // A paragraph of the help after the options, wrapped to fit 80 columns.
  std::string_view note = {};
};

std::span<const SubcommandDefinition> subcommandDefinitions();
// Nothing for a name that is none of them.
const SubcommandDefinition* findSubcommand(std::string_view name);

// A command line that cannot be run: one line saying why ("--rate: \"5,5\"
// is not a number"), to which the caller adds the program's or the
// subcommand's name and the hint.
struct UsageError : std::exception {
  explicit UsageError(std::string why) : message(std::move(why)) {}
  const char* what() const noexcept override { return message.c_str(); }
  std::string message;
};

// A text of the user's in a message, between `mark`s, with its control
// characters (C0, DEL, C1), the bytes that are no UTF-8, marks and
// backslashes escaped, so the message stays one line and the terminal never
// acts on what it quotes; beyond 60 characters it is cut to 57 and "...":
//   a\nb -> "a\x0ab"   'x -> '\'x'   U+009B -> "\xc2\x9b"   \xff -> "\xff"   café -> "café"
std::string quoted(std::string_view text, char mark = '"');

// "unknown subcommand 'shedule'; did you mean 'schedule'?", for a name
// findSubcommand does not know.
std::string unknownSubcommand(std::string_view name);

// What the program's own options (no subcommand) ask for.
enum class ProgramAction { Menu, Help, Version };
struct ProgramRequest {
  ProgramAction action = ProgramAction::Menu;
  std::optional<std::string> printFile;  // the menu's printouts appended to it
};

// "--print-to FILE" (or "--print-to=FILE"), "--help" (-h), "--version"; the
// first --help or --version decides. Throws UsageError for anything else.
ProgramRequest parseProgramOptions(std::span<const std::string_view> arguments);

// What the options after the subcommand ask for.
struct CommandRequest {
  bool help = false;
  OutputFormat format = OutputFormat::Text;
  std::optional<std::string> inputPath;  // "-" for standard input
  // The cases of --input computed at a time (--jobs); none for one a CPU
  // the process may use.
  std::optional<unsigned> jobs;
  // The text given for each entry, in the order of the form; nothing when left out.
  std::vector<std::optional<std::string>> entryTexts;
  std::vector<std::string_view> flags;  // the names of the flags given

  bool hasFlag(std::string_view name) const;
};

// "--name value" and "--name=value", "--flag"; -j N, -jN and --jobs=N; -h and --help, after which nothing more is read. Throws
// UsageError for an unknown option, a missing value (the next argument is
// another option: "--rate --years 25") or an argument that is no option.
CommandRequest parseCommandLine(const SubcommandDefinition& command, std::span<const std::string_view> arguments);

// The place among `options` of the one that stores into `field`.
//   entryIndex(command.entries, bound(&ScheduleEntries::termYears)) -> 2, the place of --years
size_t entryIndex(std::span<const EntryOption> options, const EntryField& field);

// Whether two words are the same but for the case of their ASCII letters:
// "Amount" and "amount", "CSV" and "csv".
bool sameWord(std::string_view a, std::string_view b);

// Whether an entry's text gives it: an empty field of --input leaves it
// out, as not giving the option does.
bool isGiven(const std::optional<std::string>& text);

// The digits a spreadsheet's number stands for, its marks taken off where
// the entry takes them; a number whose commas are not thousands separators
// keeps them, and so stays an error.
//   "$350,000.00" Money -> "350000.00"   "5.09%" Rate -> "5.09"   "-$1,234" Money -> "-1234"
//   "35,0000" -> "35,0000"   "$5" Rate -> "$5"   " 12 " -> "12"
std::string withoutSpreadsheetMarks(std::string_view text, NumberMarks marks);

// A count a year by its word, regardless of case ("Monthly" -> 12), and the
// word of a count ("" for a count without one: 7).
std::optional<int> perYearOfWord(std::string_view word);
std::string_view perYearWord(int perYear);

// Whether every character is one of 0 to 9 (the empty text too).
bool allDigits(std::string_view text);

// A decimal written plainly, without a sign: digits, a point and digits,
// either side of the point may be empty, not both.  "12.50" -> 12, 50
struct PlainDecimal {
  std::string_view whole;
  std::string_view fraction;
};
std::optional<PlainDecimal> plainDecimal(std::string_view text);

// An entry's text refused, naming the option: --rate: "x" is not a number
UsageError entryError(const EntryOption& option, std::string_view given, std::string_view why);

// A plain decimal's value, correctly rounded to Extended in one division:
// its whole part's digits and its fraction's (no sign, no point), trailing
// zeros of the fraction allowed. Nothing when it has more significant
// digits than 64 bits hold (19) or more places than a power of ten exact in
// Extended (27).  "007", "50" -> 7.5
std::optional<Extended> plainDecimalValue(std::string_view whole, std::string_view fraction);

// Far beyond compounding by the second; keeps every count a year a plain int.
inline constexpr int MostPeriodsAYear = 1'000'000;

// A figure written plainly, correctly rounded to Extended once, so 5.49 is
// the Extended nearest 5.49: a sign, digits, a point and digits (either side
// of the point may be empty, not both), with the spreadsheet's marks the
// option takes. Throws UsageError naming the option for anything else, a
// size beyond 10^10 or money finer than a cent.
//   "-1,234.50" Money -> -1234.5   "5.49%" Rate -> 5.49   "0.001" Money -> refused
Extended readPlainFigure(const EntryOption& option, std::string_view text);

// The program's money is whole cents, shown as cents: a fraction of more
// than two places would be shown other than it is used. Throws UsageError
// naming the option: --pv: "0.001" has more than two decimal places
void requireWholeCents(const EntryOption& option, std::string_view given, std::string_view fraction);

// A count a year: a whole number from 0 to MostPeriodsAYear (what 0 means
// is the caller's to say) or, where the option takes words, one of
// CompoundingPerYearChoices. Throws UsageError naming the option and the
// words.   "Semi-Annual" -> 2   " 26 " -> 26
int readPerYearCount(const EntryOption& option, std::string_view text);

// "amount, rate, years": the words of a choice, for a message.
std::string choiceList(std::span<const std::string_view> choices);

// The items as a sentence names them: {"a", "b", "c"}, "and" -> "a, b and c";
// {"a", "b"}, "or" -> "a or b".
std::string spokenList(std::span<const std::string> items, std::string_view conjunction);

// The place of `text` among `choices`, regardless of case and of the
// spaces around it. Throws UsageError naming the option and the words:
// --vary: "none" is not one of amount, rate, years
size_t choiceIndex(std::string_view optionName, std::span<const std::string_view> choices, std::string_view text);

// A flag's value in a column of --input, in the pairs a spreadsheet writes
// for no and yes. Throws UsageError naming the option and the words.
//   "1", "Yes", " TRUE " -> true   "0", "no", "false" -> false
bool readYesOrNo(const EntryOption& option, std::string_view text);

// The value of a figure of the form as the form would store it: the same
// number reader as line entry (so "1e5", "100000!" and "-2.5" read as
// there) once the spreadsheet's marks are off, or one of its choice words
// (or 1, 2, 3, ...). Nothing given is 0, as an empty form line is. Throws
// UsageError naming the option.
EntryValue readEntryOption(const EntryOption& option, const std::optional<std::string>& text);

// The help of the program (no subcommand) and of one subcommand, every line
// within 80 columns.
std::string programHelp();
std::string subcommandHelp(const SubcommandDefinition& command);

}  // namespace quorvel
