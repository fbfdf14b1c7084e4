#pragma once
// The subcommands and their options: one table feeds the parser and the
// help, and the help feeds the shell's completion, so none can disagree.
//
//   quorvel compare --amount 100000 --rate=10 --years 25 --vary rate --step 0.5
//     -> compare, entries {100000, 10, 25, 2, 0.5}, format text

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/number_reader.h"

namespace quorvel {

enum class Subcommand { Project, Growth, Compare, Schedule, Mortgage };
enum class OutputFormat { Text, Csv, Json };

// One entry of a case, given as an option: for the menu's calculators a
// figure of the form, for the lender's mortgage a text it reads itself.
struct EntryOption {
  std::string_view name;  // without the leading "--": "amount"
  EntryKind kind;         // how the form stores it: Double, Single or Integer; Text when not a form's
  std::string_view valueName;
  std::string_view help;
  // Words that stand for the numbers 1, 2, 3, ... ("amount", "rate", "years").
  std::span<const std::string_view> choices = {};
  // Given again, it adds to the values before, a space between them.
  bool repeatable = false;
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

// The mortgage's flags: a row a year, or the summary alone.
inline constexpr std::string_view YearlyFlag = "yearly";
inline constexpr std::string_view SummaryFlag = "summary";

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
};

std::span<const SubcommandDefinition> subcommandDefinitions();
// Nothing for a name that is none of them.
const SubcommandDefinition* findSubcommand(std::string_view name);

// A command line that cannot be run: one line saying why ("--rate: \"5,5\"
// is not a number"), the subcommand's name and the hint added by the caller.
struct UsageError {
  std::string message;
};

// A text of the user's in a message, in double quotes, with its control
// characters, quotes and backslashes escaped, so the message stays one line
// and the terminal never acts on what it quotes: a\nb -> "a\x0ab".
std::string quoted(std::string_view text);

// What the options after the subcommand ask for.
struct CommandRequest {
  bool help = false;
  OutputFormat format = OutputFormat::Text;
  std::optional<std::string> inputPath;  // "-" for standard input
  // The text given for each entry, in the order of the form; nothing when left out.
  std::vector<std::optional<std::string>> entryTexts;
  std::vector<std::string_view> flags;  // the names of the flags given

  bool hasFlag(std::string_view name) const;
};

// "--name value" and "--name=value", "--flag"; -h and --help. Throws UsageError for an
// unknown option, a missing value or an argument that is no option.
CommandRequest parseCommandLine(const SubcommandDefinition& command, std::span<const std::string_view> arguments);

// The value of an entry as its form would store it: the same number reader
// as line entry (so "1e5", "100000!" and "-2.5" read as there), or one of its
// choice words. Nothing given is 0, as an empty form line is. Throws
// UsageError naming the option.
EntryValue readEntryOption(const EntryOption& option, const std::optional<std::string>& text);

// The help of the program (no subcommand) and of one subcommand.
std::string programHelp();
std::string subcommandHelp(const SubcommandDefinition& command);

}  // namespace quorvel
