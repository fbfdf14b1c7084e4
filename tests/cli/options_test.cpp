/*
 * Checks how command-line words become typed entries and what is said when they cannot. One group
 * of tests sends arguments through the parser of a subcommand or of the program itself and
 * compares the stored fields, the chosen action or the exact error message. Another covers the
 * text helpers that quote what the user typed and strip currency, percent and grouping marks. The
 * last walks through the help of the program and its subcommands, measuring line lengths and
 * looking for one shared explanation.
 */
#include "cli/options.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "cli/cases.h"

namespace quorvel {
namespace {

// The case an argument list stands for, read as the command line reads it.
CaseEntries entriesOf(std::string_view name, std::vector<std::string_view> arguments) {
  // The lookup result is dereferenced unchecked, so the name must be that of an existing
  // subcommand. The caller then picks the entry type with std::get, which throws if the subcommand
  // yields another type.
  const SubcommandDefinition& command = *findSubcommand(name);
  const CommandRequest request = parseCommandLine(command, arguments);
  return caseEntries(command, request, request.entryTexts);
}

// Each entry a value of its own, so an option stored into another's field
// shows as a wrong field.
TEST(Options, EachEntryIsStoredIntoTheFieldOfItsName) {
  const auto project = std::get<ProjectionInputs>(entriesOf(
      "project", {"--start", "1", "--add", "2", "--rate", "3", "--inflation", "4", "--years", "5", "--withdraw", "6"}));
  EXPECT_EQ(std::tuple(project.startingAmount, project.amountAdded, project.ratePercent, project.inflationPercent,
                       project.years, project.withdrawalPercent),
            std::tuple(1.0, 2.0, 3.0f, 4.0f, 5.0f, 6.0f));

  // The options come in the reverse of the order compared below, so storing them by position would
  // give 3, 2, 1 instead of 1, 2, 3.
  const auto growth = std::get<GrowthEntries>(entriesOf("growth", {"--years", "3", "--value", "2", "--cost", "1"}));
  EXPECT_EQ(std::tuple(growth.cost, growth.laterValue, growth.yearsHeld), std::tuple(1.0, 2.0, 3.0f));

  const auto compare = std::get<ComparisonEntries>(
      entriesOf("compare", {"--amount", "1", "--rate", "2", "--years", "4", "--vary", "years", "--step", "5"}));
  EXPECT_EQ(std::tuple(compare.loanAmount, compare.interestPercent, compare.termYears, compare.varyChoice,
                       compare.stepSize),
            std::tuple(1.0, 2.0f, 4.0f, VaryTerm, 5.0f));

  const auto schedule = std::get<ScheduleEntries>(entriesOf("schedule", {"--amount", "1", "--rate", "2", "--years", "3"}));
  EXPECT_EQ(std::tuple(schedule.loanAmount, schedule.interestPercent, schedule.termYears),
            std::tuple(1.0, 2.0f, Integer{3}));

  // One option can need converting: --amount 100000 is held in cents as 100000'00, and 8@9 is
  // split into 8.00 and the payment it follows, 9. The rate is also kept as the text typed, which
  // is what is compared here.
  const auto lender = std::get<MortgageCase>(
      entriesOf("mortgage", {"--amount", "100000", "--rate", "2", "--amortization", "30", "--frequency", "weekly",
                             "--compounding", "monthly", "--term", "5", "--extra", "6", "--annual-lump-sum", "7",
                             "--lump-sum", "8@9"}));
  const LenderMortgage& mortgage = lender.mortgage;
  EXPECT_EQ(mortgage.amount, 100000'00);
  EXPECT_EQ(lender.rateText, "2");
  EXPECT_EQ(mortgage.amortizationYears, 30);
  EXPECT_EQ(mortgage.frequency, PaymentFrequency::Weekly);
  EXPECT_EQ(mortgage.compounding, Compounding::Monthly);
  EXPECT_EQ(mortgage.termYears, 5);
  EXPECT_EQ(mortgage.extraEachPayment, 6'00);
  EXPECT_EQ(mortgage.annualLumpSum, 7'00);
  // An ASSERT, because the lines after it index the first element, which an empty list does not
  // have.
  ASSERT_EQ(mortgage.lumpSums.size(), 1u);
  EXPECT_EQ(mortgage.lumpSums[0].amount, 8'00);
  EXPECT_EQ(mortgage.lumpSums[0].afterPayment, 9);
}

TEST(Options, TheProgramsOwnOptionsComeFromTheTable) {
  // With no arguments the action is the menu. A value that begins with a hyphen is accepted when
  // joined by an equals sign, as in --print-to=-x; the list of errors below shows that a separate
  // --help is not taken as the value.
  struct {
    std::vector<std::string_view> arguments;
    ProgramAction action;
    std::optional<std::string> printFile;
  } const good[] = {
      {{}, ProgramAction::Menu, std::nullopt},
      {{"--print-to", "out.txt"}, ProgramAction::Menu, "out.txt"},
      {{"--print-to=-x"}, ProgramAction::Menu, "-x"},
      {{"--help"}, ProgramAction::Help, std::nullopt},
      {{"-h"}, ProgramAction::Help, std::nullopt},
      {{"--version", "--bogus"}, ProgramAction::Version, std::nullopt},  // the first decides
  };
  for (const auto& c : good) {
    const ProgramRequest request = parseProgramOptions(c.arguments);
    EXPECT_EQ(request.action, c.action) << testing::PrintToString(c.arguments);
    EXPECT_EQ(request.printFile, c.printFile) << testing::PrintToString(c.arguments);
  }
  // A near miss gets a suggestion, while --frobnicate and -v, which resemble nothing closely
  // enough, do not. An option that belongs to subcommands is reported with their names, or as one
  // of every subcommand, and a value joined to it, as in --input=x.csv, is left out of the
  // message.
  struct {
    std::vector<std::string_view> arguments;
    const char* message;
  } const bad[] = {
      {{"--versoin"}, "unknown option '--versoin'; did you mean '--version'?"},
      {{"--print_to", "x"}, "unknown option '--print_to'; did you mean '--print-to'?"},
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"-v"}, "unknown option '-v'"},
      // A subcommand's option given before any subcommand.
      {{"--yearly"}, "unknown option '--yearly' (an option of mortgage and save: give the subcommand first)"},
      {{"--rate", "5"},
       "unknown option '--rate' (an option of project, compare, schedule, mortgage, tvm, rate and save: "
       "give the subcommand first)"},
      {{"--input=x.csv"}, "unknown option '--input' (an option of every subcommand: give the subcommand first)"},
      {{"--print-to"}, "--print-to needs a value"},
      {{"--print-to", "--help"}, "--print-to needs a value"},
      {{"--print-to="}, "--print-to: the file name is empty"},
      {{"--version=2"}, "--version takes no value"},
      {{"--print-to", "out.txt", "schedule"}, "unexpected argument \"schedule\""},
  };
  for (const auto& c : bad) {
    try {
      parseProgramOptions(c.arguments);
      // Reached only when the parser accepts the arguments; the expected message tells which case
      // that was.
      ADD_FAILURE() << c.message;
    } catch (const UsageError& error) {
      EXPECT_EQ(error.message, c.message);
    }
  }
}

TEST(Options, AQuotedTextStaysOneShortLine) {
  const std::string sixty(60, 'a');
  // Sixty characters are the most shown whole. One more and the text is cut to 57, so that with
  // the three dots it is 60 again. The qualified name keeps argument-dependent lookup on
  // std::string from bringing in std::quoted as well.
  EXPECT_EQ(quorvel::quoted(sixty), "\"" + sixty + "\"");
  EXPECT_EQ(quorvel::quoted(sixty + "b"), "\"" + std::string(57, 'a') + "...\"");
  // Cut between characters, never inside one.
  std::string accents;
  // Each of these characters takes two bytes, so the 57 that are kept are 114 bytes.
  for (int i = 0; i < 61; ++i) accents += "\xc3\xa9";
  EXPECT_EQ(quorvel::quoted(accents), "\"" + accents.substr(0, 2 * 57) + "...\"");
  // Only the quote mark in use is escaped, which is why the apostrophe gets a backslash here.
  EXPECT_EQ(quorvel::quoted("it's", '\''), "'it\\'s'");
  EXPECT_EQ(quorvel::quoted("a\nb\"\\"), "\"a\\x0ab\\\"\\\\\"");
}

TEST(Options, AQuotedTextEscapesEveryControlAndEveryByteThatIsNoCharacter) {
  // Some literals are split in two because a hex escape in C++ takes in every hex digit that
  // follows: without the split, the 31 of "31m" would be read as part of \x9b.
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"\t\r\n\x1b\x7f", R"("\x09\x0d\x0a\x1b\x7f")"},
      // C1 as a character, each of its bytes as C0's are.
      {"\xc2\x9b" "31m", R"("\xc2\x9b31m")"},
      {"\xc2\x80\xc2\x9f", R"("\xc2\x80\xc2\x9f")"},
      // Bytes that are no character, C1's range among them.
      {"\x9b" "1", R"("\x9b1")"},
      {"a\xff\xc3", R"("a\xff\xc3")"},
      {"\xe2\x82", R"("\xe2\x82")"},
      // Characters beyond C1 stand as they are.
      {"\xc2\xa0" "caf\xc3\xa9 \xe2\x82\xac", "\"\xc2\xa0" "caf\xc3\xa9 \xe2\x82\xac\""},
  };
  for (const auto& c : cases) EXPECT_EQ(quorvel::quoted(c.text), c.shown) << testing::PrintToString(c.text);
  // A byte that is no character counts as one where a long text is cut.
  std::string escaped;
  // The limit counts what was typed, not what is printed: 57 bytes are kept although each one is
  // shown as four characters.
  for (int i = 0; i < 57; ++i) escaped += "\\xff";
  EXPECT_EQ(quorvel::quoted(std::string(61, '\xff')), "\"" + escaped + "...\"");
}

TEST(Options, SpreadsheetMarksComeOffOnlyWhereTheyBelong) {
  // Commas go only where they group digits in threes, so 35,0000 and 1234,567 come back as they
  // were. A dollar sign goes only for Money and a percent sign only for Rate. With a mark that
  // does not belong, the whole text stays, its commas too, as $1,000 shows for None.
  struct {
    std::string_view text;
    NumberMarks marks;
    std::string_view digits;
  } const cases[] = {
      {"$350,000.00", NumberMarks::Money, "350000.00"}, {"1,234,567.89", NumberMarks::None, "1234567.89"},
      {"5.09%", NumberMarks::Rate, "5.09"},             {" -$1,234 ", NumberMarks::Money, "-1234"},
      {"$-5", NumberMarks::Money, "-5"},                {"999,999e3", NumberMarks::None, "999999e3"},
      {"35,0000", NumberMarks::None, "35,0000"},        {"5,5", NumberMarks::Rate, "5,5"},
      {",500", NumberMarks::None, ",500"},              {"1234,567", NumberMarks::None, "1234,567"},
      {"1,000,", NumberMarks::None, "1,000,"},          {"$5", NumberMarks::Rate, "$5"},
      {"5%", NumberMarks::Money, "5%"},                 {"$1,000", NumberMarks::None, "$1,000"},
  };
  for (const auto& c : cases) EXPECT_EQ(withoutSpreadsheetMarks(c.text, c.marks), c.digits) << c.text;
}

TEST(Options, EveryHelpFitsEightyColumnsAndTheFormsCalculatorsSayWhyALoanHasTwoAnswers) {
  const std::string why = "$266,074.96 for the same loan.";
  std::vector<std::pair<std::string, std::string>> helps = {{"quorvel", programHelp()}};
  for (const SubcommandDefinition& command : subcommandDefinitions()) {
    helps.emplace_back(command.name, subcommandHelp(command));
  }
  for (const auto& [name, help] : helps) {
    // Every help must end in a newline, which takes start to help.size() and ends the loop.
    // Without it find returns npos, and npos + 1 wraps round to 0. Lengths are counted in bytes.
    for (size_t start = 0; start < help.size(); start = help.find('\n', start) + 1) {
      EXPECT_LE(help.find('\n', start) - start, 80u) << name << ": " << help.substr(start, help.find('\n', start) - start);
    }
    // Checked both ways: these three helps must contain the sentence and the others must not.
    const bool explains = name == "quorvel" || name == "compare" || name == "schedule";
    EXPECT_EQ(help.find(why) != std::string::npos, explains) << name;
  }
}

}  // namespace
}  // namespace quorvel
