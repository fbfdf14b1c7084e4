/*
 * Turns the arguments after a subcommand into a CommandRequest, reads entry texts as numbers and
 * builds the help, all from the constant tables at the top. A caller finds a subcommand by name,
 * then hands its definition to parseCommandLine or subcommandHelp. The parser stores each entry's
 * text at that entry's position in the subcommand's table, so position links a text to its option.
 * Parsing checks option names, the format and an empty input name but leaves entry texts unread; a
 * bad number comes to light only when readEntryOption is called with the matching option and text.
 * Bad input leaves as a thrown UsageError.
 */
#include "cli/options.h"

#include <algorithm>
#include <array>

#include "core/utf8.h"

namespace quorvel {

namespace {

// The order of these rows is the order of entryTexts and of the options in the help, so moving a
// row also moves the slot its text lands in.
constexpr std::array<EntryOption, 6> ProjectEntries = {{
    {"start", EntryKind::Double, "A", "starting amount the first year, in dollars"},
    {"add", EntryKind::Double, "A", "amount added each year from year 2, in dollars"},
    {"rate", EntryKind::Single, "R", "annual interest/growth rate, in percent"},
    {"inflation", EntryKind::Single, "R", "annual anticipated inflation rate, in percent"},
    {"years", EntryKind::Single, "Y", "invested for how many years"},
    {"withdraw", EntryKind::Single, "R", "annual percent of the current amount withdrawn"},
}};

constexpr std::array<EntryOption, 3> GrowthEntries = {{
    {"cost", EntryKind::Double, "A", "cost of the investment, in dollars"},
    {"value", EntryKind::Double, "A", "present or future value, in dollars"},
    {"years", EntryKind::Single, "Y", "number of years the investment is held"},
}};

// "vary" is the one entry here with choice words: readEntryOption turns "rate" into 2, its place
// in VaryChoices counted from 1.
constexpr std::array<EntryOption, 5> CompareEntries = {{
    {"amount", EntryKind::Double, "A", "amount of the mortgage, in dollars"},
    {"rate", EntryKind::Single, "R", "interest rate, in percent"},
    {"years", EntryKind::Single, "Y", "amortization period, in years"},
    {"vary", EntryKind::Integer, "amount|rate|years", "the entry stepped from row to row", VaryChoices},
    {"step", EntryKind::Single, "S", "what the varied entry grows by from row to row"},
}};

constexpr std::array<EntryOption, 3> ScheduleEntries = {{
    {"amount", EntryKind::Double, "A", "principal amount of the mortgage, in dollars"},
    {"rate", EntryKind::Single, "R", "rate of interest, in percent"},
    {"years", EntryKind::Integer, "Y", "amortized over how many years, -2730 to 2730"},
}};

// These entries have the kind Text, and mortgageCase expects their texts in this order. "lump-sum"
// is the only repeatable entry, so its slot can hold several values separated by spaces.
constexpr std::array<EntryOption, 9> MortgageEntries = {{
    {"amount", EntryKind::Text, "A", "amount borrowed, in dollars and cents"},
    {"rate", EntryKind::Text, "R", "annual interest rate, in percent, 0 to 100"},
    {"amortization", EntryKind::Text, "Y", "years the payments pay the loan off in, 1 to 100"},
    {"frequency", EntryKind::Text, "monthly|semi-monthly|bi-weekly|weekly|accelerated-bi-weekly|accelerated-weekly",
     "how often you pay (monthly if left out)", FrequencyChoices},
    {"compounding", EntryKind::Text, "semi-annual|monthly", "how interest compounds (semi-annual if left out)",
     CompoundingChoices},
    {"term", EntryKind::Text, "T", "years of the term, for its balance and interest"},
    {"extra", EntryKind::Text, "X", "prepaid with every payment, in dollars"},
    {"annual-lump-sum", EntryKind::Text, "X", "prepaid after each year's last payment"},
    {"lump-sum", EntryKind::Text, "X@K", "prepaid after payment K (may be given again)", {}, true},
}};

constexpr std::array<FlagOption, 2> MortgageFlags = {{
    {YearlyFlag, "one row a year instead of one a payment"},
    {SummaryFlag, "the summary alone (in CSV one row a case)"},
}};

// Each row views the arrays above, which live as long as the program. A summary must start with a
// lowercase ASCII letter, because subcommandHelp capitalizes it by arithmetic, and a name should
// stay under ten characters to keep its gap in programHelp's list.
constexpr std::array<SubcommandDefinition, 5> Subcommands = {{
    {Subcommand::Project, "project", "year-by-year savings and retirement income projection", ProjectEntries,
     "quorvel project --start 1200 --add 1200 --rate 10 --years 25"},
    {Subcommand::Growth, "growth", "annual compound growth rate from a cost to a later value", GrowthEntries,
     "quorvel growth --cost 1000 --value 2000 --years 5"},
    {Subcommand::Compare, "compare", "ten rows of Canadian monthly mortgage payments", CompareEntries,
     "quorvel compare --amount 100000 --rate 10 --years 25 --vary rate --step 0.5"},
    {Subcommand::Schedule, "schedule", "month-by-month Canadian mortgage schedule", ScheduleEntries,
     "quorvel schedule --amount 100000 --rate 10 --years 25 --format csv"},
    {Subcommand::Mortgage, "mortgage", "a Canadian lender's mortgage in cents: frequencies, prepayments, the term",
     MortgageEntries, "quorvel mortgage --amount 300000 --rate 5.5 --amortization 25 --term 5",
     "--amount, --rate and --amortization are needed; the rest may be left out.", MortgageFlags,
     "--amount A --rate R --amortization Y [OPTION...]"},
}};

// The options every subcommand has besides its entries.
constexpr std::string_view FormatOption = "format";
constexpr std::string_view InputOption = "input";
// Must stay in the order of OutputFormat, since formatNamed casts a position here straight to the
// enum.
constexpr std::array<std::string_view, 3> FormatNames = {"text", "csv", "json"};

// The match is exact, so "CSV" is refused. "json" is found at position 2, which is
// OutputFormat::Json.
OutputFormat formatNamed(std::string_view name) {
  const auto* found = std::find(FormatNames.begin(), FormatNames.end(), name);
  if (found == FormatNames.end()) {
    throw UsageError{"--format: " + quoted(name) + " is not one of text, csv, json"};
  }
  return static_cast<OutputFormat>(found - FormatNames.begin());
}

// The parser asks this before takesValue, so a name found among the flags never consumes the
// argument after it.
bool isFlag(const SubcommandDefinition& command, std::string_view name) {
  return std::any_of(command.flags.begin(), command.flags.end(), [&](const FlagOption& flag) { return flag.name == name; });
}

// The position of the entry called `name`, or nothing.
std::optional<size_t> entryIndex(const SubcommandDefinition& command, std::string_view name) {
  for (size_t i = 0; i < command.entries.size(); ++i) {
    if (command.entries[i].name == name) return i;
  }
  return std::nullopt;
}

// Needs a name that takesValue has accepted. A format, input file or ordinary entry given twice
// keeps the last value.
void setOption(const SubcommandDefinition& command, CommandRequest& request, std::string_view name, std::string_view value) {
  if (name == FormatOption) {
    request.format = formatNamed(value);
  } else if (name == InputOption) {
    if (value.empty()) throw UsageError{"--input: the file name is empty"};
    request.inputPath = std::string(value);
  } else {
    // The dereference relies on the caller's takesValue check: a name that is neither "format" nor
    // "input" must be in the table. The index is within entryTexts because the parser sized it to
    // the same table.
    const size_t index = *entryIndex(command, name);
    std::optional<std::string>& text = request.entryTexts[index];
    // The first value is stored as it is and later ones are appended: --lump-sum 500@3 --lump-sum
    // 200@7 leaves "500@3 200@7".
    if (command.entries[index].repeatable && text) {
      *text += ' ';
      *text += value;
    } else {
      text = std::string(value);
    }
  }
}

bool takesValue(const SubcommandDefinition& command, std::string_view name) {
  return name == FormatOption || name == InputOption || entryIndex(command, name).has_value();
}

// Meant for a reading that failed: every value but Overflow, None included, gives the "not a
// number" wording.
std::string_view failureText(EntryFailure failure) {
  return failure == EntryFailure::Overflow ? "is too large for this entry" : "is not a number";
}

}  // namespace

// Bytes from 0x80 up pass through unchanged, so UTF-8 letters stay readable.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    // Where char is signed, a byte of 0x80 or more is negative and would pass the test for below
    // 0x20; as unsigned it does not.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      constexpr char Hex[] = "0123456789abcdef";
      out += "\\x";
      // The high four bits give the first digit and the low four the second: a line feed, 0x0A,
      // gives '0' then 'a'.
      out += Hex[byte >> 4];
      out += Hex[byte & 15];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::span<const SubcommandDefinition> subcommandDefinitions() { return Subcommands; }

// The pointer leads into the constant table, so it stays valid and the caller must not free it.
const SubcommandDefinition* findSubcommand(std::string_view name) {
  for (const SubcommandDefinition& command : Subcommands) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

bool CommandRequest::hasFlag(std::string_view name) const {
  return std::find(flags.begin(), flags.end(), name) != flags.end();
}

// The request's flags are views into the arguments, so the argument texts must outlive the
// request; entry texts and the input path are copied.
CommandRequest parseCommandLine(const SubcommandDefinition& command, std::span<const std::string_view> arguments) {
  CommandRequest request;
  // Every slot exists from the start and is empty, so an option left out stays distinguishable
  // from one given an empty text.
  request.entryTexts.resize(command.entries.size());
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    // Parsing goes on after a help request, so a bad argument later in the line still throws.
    if (argument == "-h" || argument == "--help") {
      request.help = true;
      continue;
    }
    // A bare "--" is refused here too, as are a lone "-" and single-dash words other than -h.
    if (!argument.starts_with("--") || argument.size() == 2) {
      throw UsageError{"unexpected argument " + quoted(argument)};
    }
    const size_t equals = argument.find('=');
    // Without '=' the count is npos and the name runs to the end. In "--rate=10" the '=' is at 6,
    // so 4 characters are taken after the dashes: "rate".
    const std::string_view name = argument.substr(2, equals == std::string_view::npos ? equals : equals - 2);
    if (isFlag(command, name)) {
      if (equals != std::string_view::npos) throw UsageError{"--" + std::string(name) + " takes no value"};
      request.flags.push_back(name);
      continue;
    }
    if (!takesValue(command, name)) throw UsageError{"unknown option " + quoted(argument.substr(0, equals))};
    // "--rate=" counts as given, with an empty value; only an option at the very end without '='
    // lacks one.
    if (equals != std::string_view::npos) {
      setOption(command, request, name, argument.substr(equals + 1));
    } else if (i + 1 < arguments.size()) {
      // The next argument is taken whatever it looks like, so "--rate -2.5" works, and "--rate
      // --help" makes "--help" the rate's text. The increment keeps the loop from reading it again
      // as an option.
      setOption(command, request, name, arguments[++i]);
    } else {
      throw UsageError{"--" + std::string(name) + ": a value is needed"};
    }
  }
  return request;
}

// Choice words are tried first; any other text goes to the number reader, so "--vary rate" and
// "--vary 2" give the same value.
EntryValue readEntryOption(const EntryOption& option, const std::optional<std::string>& text) {
  if (!text) return readEntryLine(U"", option.kind).value;
  const std::string_view given = *text;
  if (const auto word = std::find(option.choices.begin(), option.choices.end(), given); word != option.choices.end()) {
    // The word's number goes through the reader as digits so that it is stored in the option's
    // kind: "rate" is at position 1 of VaryChoices and is read as "2".
    return readEntryLine(decodeUtf8(std::to_string(word - option.choices.begin() + 1)), option.kind).value;
  }
  const EntryReading reading = readEntryLine(decodeUtf8(given), option.kind);
  if (reading.failure != EntryFailure::None) {
    throw UsageError{"--" + std::string(option.name) + ": " + quoted(given) + " " +
                     std::string(failureText(reading.failure))};
  }
  return reading.value;
}

std::string programHelp() {
  std::string help =
      "usage: quorvel [--print-to FILE | --help | --version]\n"
      "       quorvel SUBCOMMAND [OPTION...]\n"
      "\n"
      "A personal-finance calculator for an 80 x 25 terminal: savings and\n"
      "retirement projections, compound growth, Canadian mortgage payments and\n"
      "schedules, with instructions and an essay on saving. Choose from the menu\n"
      "with the keys 1 to 7; 7 ends the program.\n"
      "\n"
      "Printouts go to the system print spooler (lp), one job per printout, on\n"
      "the default printer: choose it with lpoptions -d NAME or PRINTER=NAME.\n"
      "\n"
      "  --print-to FILE  append every printout to FILE instead of printing it;\n"
      "                   FILE is created when missing and never truncated\n"
      "  --help           show this text and exit\n"
      "  --version        show the version and exit\n"
      "\n"
      "With a subcommand it computes without the screen and writes the figures\n"
      "as text, CSV or JSON (quorvel SUBCOMMAND --help for its options):\n";
  for (const SubcommandDefinition& command : Subcommands) {
    std::string line = "  " + std::string(command.name);
    // Pads the name so that the summaries line up at column 12: "  growth" is 8 characters and
    // gains 4 spaces. resize would also cut a longer line.
    line.resize(12, ' ');
    help += line + std::string(command.summary) + "\n";
  }
  return help;
}

std::string subcommandHelp(const SubcommandDefinition& command) {
  std::string help = "usage: quorvel " + std::string(command.name);
  // Without a usage text of its own, a subcommand shows all its entries as a plain sequence; the
  // mortgage has one, which brackets its optional part.
  if (command.usage.empty()) {
    for (const EntryOption& option : command.entries) {
      help += " --" + std::string(option.name) + " " + std::string(option.valueName);
    }
  } else {
    help += " " + std::string(command.usage);
  }
  // Shifts the first letter from lowercase to uppercase, so "ten rows" becomes "Ten rows"; the
  // summary must not be empty.
  help += "\n\n" + std::string(1, static_cast<char>(command.summary[0] - 'a' + 'A')) +
          std::string(command.summary.substr(1)) + ".\n" + std::string(command.leftOut) + "\n\n";
  // The help in a column of its own; after an option too wide for it, on the next line.
  const auto optionLine = [](std::string_view left, std::string_view text) {
    constexpr size_t HelpColumn = 30;
    const std::string option = "  " + std::string(left);
    // At least two spaces must separate option and help. "  --years Y" is 11 characters and gets
    // 19 spaces; 28 characters still fit with 2, while 29 move the help to the next line. The test
    // also keeps the unsigned subtraction from wrapping.
    const std::string gap = option.size() + 2 > HelpColumn ? "\n" + std::string(HelpColumn, ' ')
                                                          : std::string(HelpColumn - option.size(), ' ');
    return option + gap + std::string(text) + "\n";
  };
  for (const EntryOption& option : command.entries) {
    help += optionLine("--" + std::string(option.name) + " " + std::string(option.valueName), option.help);
  }
  for (const FlagOption& flag : command.flags) help += optionLine("--" + std::string(flag.name), flag.help);
  help += optionLine("--format text|csv|json", "what to write: text (the default), CSV or JSON");
  help += optionLine("--input FILE", "many cases from a CSV file (- for standard input)");
  // The empty left side leaves only the indent, so this text continues the --input help in the
  // same column.
  help += optionLine("", "whose header names the options, one case a row");
  help += optionLine("-h, --help", "show this text and exit");
  help += "\nExample:\n  " + std::string(command.example) + "\n";
  return help;
}

}  // namespace quorvel
