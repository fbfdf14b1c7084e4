/*
 * Feeds argument lists and in-memory input to runCommandLine and compares the exit status,
 * standard output and standard error with what is expected, often byte for byte. The helper run
 * builds fresh streams for each call, so nothing carries over from one run to the next; tests that
 * need a write or a read to fail set up their own streams and call runCommandLine directly. Input
 * reaches the reader through the TextSource that openInput hands out. In these tests status 0 is a
 * run with nothing wrong, 1 a run that lost a case, its input or its output, and 2 arguments or a
 * header line that cannot be used.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/csv.h"
#include "core/utf8.h"

namespace quorvel {
namespace {

// A text given whole, then its end.
class WholeText : public TextSource {
 public:
  explicit WholeText(std::string text) : text_(std::move(text)) {}
  // Appends to the caller's buffer and returns true only when it added something. An empty text is
  // at its end on the first call, so a reader never gets true with nothing new.
  bool readMore(std::string& text) override {
    if (given_ || text_.empty()) return false;
    text += text_;
    given_ = true;
    return true;
  }

 private:
  std::string text_;
  bool given_ = false;
};

// Standard output and error as strings; the input text given up front; a
// write that fails on demand.
class StringStreams : public CommandStreams {
 public:
  std::string out;
  std::string err;
  std::string input;
  // While this holds a value each write throws a copy of it and keeps nothing. error() does not
  // look at it, so a test can still read what was reported about the lost output.
  std::optional<OutputLost> failWrites;
  // What processorsAvailable reports. One unless a test asks for more, so that results do not
  // depend on the machine the tests run on.
  unsigned processors = 1;

  void write(std::string_view bytes) override {
    if (failWrites) throw *failWrites;
    out += bytes;
  }
  void error(std::string_view line) override {
    err += line;
    err += '\n';
  }
  // Only "-" can be opened. Any other path throws, in the words a system gives for a missing file,
  // which is how a test gets an unreadable file without touching the disk. The source gets its own
  // copy of the input, so the member stays as the test set it.
  std::unique_ptr<TextSource> openInput(std::string_view path) override {
    if (path != "-") throw InputUnreadable{"cannot open \"" + std::string(path) + "\": No such file or directory"};
    return std::make_unique<WholeText>(input);
  }
  unsigned processorsAvailable() const override { return processors; }
};

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// The arguments are views, so the text behind them must live until the call returns; literals do,
// and a std::string must be held in a variable by the caller. The outcome holds copies of both
// outputs, so it can be kept and compared after the streams are gone.
Outcome run(std::vector<std::string_view> arguments, std::string input = "", unsigned processors = 1) {
  StringStreams streams;
  streams.input = std::move(input);
  streams.processors = processors;
  const int status = runCommandLine(arguments, streams);
  return {status, streams.out, streams.err};
}

TEST(CommandLine, UsageErrorsNameTheOptionAndTheTextInOneLineAndGiveTheHint) {
  // One "x" and 2,097,152 nines. The table below holds a view of it, so it has to be declared
  // before the table and outlive the loop. The message keeps "x" and 56 nines and then adds "...",
  // 60 characters in all, however long the value was.
  const std::string LongText = "x" + std::string(2 << 20, '9');
  // The message is given without the hint line, which the loop adds from the first argument. Each
  // argument list must therefore begin with a subcommand that exists. Where several things are
  // wrong, the message shows which complaint comes first: with "--step 1" and no --vary it is the
  // missing --vary.
  struct {
    std::vector<std::string_view> arguments;
    std::string message;
  } const cases[] = {
      {{"compare", "--rate", "5,5"}, "quorvel: compare: --rate: \"5,5\" is not a number"},
      {{"compare", "--rate=5,5"}, "quorvel: compare: --rate: \"5,5\" is not a number"},
      // A value left out names its option, also when another option follows; a negative number is a value.
      {{"compare", "--rate"}, "quorvel: compare: --rate needs a value"},
      {{"compare", "--jobs", "0"}, "quorvel: compare: --jobs: there must be at least one job"},
      {{"compare", "-j", "-2"}, "quorvel: compare: --jobs: \"-2\" is not a whole number of jobs"},
      {{"compare", "-j2.5"}, "quorvel: compare: --jobs: \"2.5\" is not a whole number of jobs"},
      {{"compare", "--jobs=four"}, "quorvel: compare: --jobs: \"four\" is not a whole number of jobs"},
      {{"compare", "--jobs="}, "quorvel: compare: --jobs: \"\" is not a whole number of jobs"},
      {{"compare", "--jobs", "99999999999"}, "quorvel: compare: --jobs: \"99999999999\" is more jobs than can run"},
      {{"compare", "--input", "-", "-j"}, "quorvel: compare: --jobs needs a value"},
      {{"compare", "--rate", "--years", "25"}, "quorvel: compare: --rate needs a value"},
      {{"mortgage", "--amount", "1000", "--rate", "-h"}, "quorvel: mortgage: --rate needs a value"},
      {{"compare", "--help=yes"}, "quorvel: compare: --help takes no value"},
      // An unknown option, with the nearest spelling within two edits.
      {{"compare", "--bogus", "1"}, "quorvel: compare: unknown option '--bogus'"},
      {{"compare", "--bogus=1"}, "quorvel: compare: unknown option '--bogus'"},
      {{"compare", "--ammount", "1"}, "quorvel: compare: unknown option '--ammount'; did you mean '--amount'?"},
      {{"mortgage", "--amortisation=25"},
       "quorvel: mortgage: unknown option '--amortisation'; did you mean '--amortization'?"},
      {{"mortgage", "--sumary"}, "quorvel: mortgage: unknown option '--sumary'; did you mean '--summary'?"},
      {{"schedule", "--fromat", "csv"}, "quorvel: schedule: unknown option '--fromat'; did you mean '--format'?"},
      {{"compare", "--"}, "quorvel: compare: unexpected argument \"--\""},
      {{"project", "100"}, "quorvel: project: unexpected argument \"100\""},
      {{"schedule", "--years", "40000"}, "quorvel: schedule: --years: \"40000\" is too large for this entry"},
      {{"growth", "--years", "7.5%"}, "quorvel: growth: --years: \"7.5%\" is not a number"},
      // A choice is one of its words (or the form's numbers), and nothing else.
      {{"compare", "--vary", "term"}, "quorvel: compare: --vary: \"term\" is not one of amount, rate, years"},
      {{"compare", "--vary", "none"}, "quorvel: compare: --vary: \"none\" is not one of amount, rate, years"},
      {{"compare", "--vary", "7"}, "quorvel: compare: --vary: \"7\" is not one of amount, rate, years"},
      {{"compare", "--vary", "0"}, "quorvel: compare: --vary: \"0\" is not one of amount, rate, years"},
      {{"compare", "--amount", "100000", "--rate", "10", "--years", "25", "--step", "1"},
       "quorvel: compare: --vary is needed: one of amount, rate, years"},
      {{"growth", "--format", "xml"}, "quorvel: growth: --format: \"xml\" is not one of text, csv, json, html"},
      // None of the entries: those needed, or any one of them.
      {{"project"}, "quorvel: project: at least one of --start, --add, --rate, --inflation, --years or --withdraw is needed"},
      {{"growth", "--format", "csv"}, "quorvel: growth: --cost, --value and --years are needed"},
      {{"compare"}, "quorvel: compare: --amount, --rate, --years and --vary are needed"},
      {{"schedule", "--years", ""}, "quorvel: schedule: --amount, --rate and --years are needed"},
      {{"mortgage", "--yearly"}, "quorvel: mortgage: --rate is needed"},
      // Marks a spreadsheet writes, each only where it belongs; a comma out of place stays an error.
      {{"schedule", "--amount", "35,0000", "--rate", "5", "--years", "25"},
       "quorvel: schedule: --amount: \"35,0000\" is not a number"},
      {{"schedule", "--amount", "1,000,00", "--rate", "5", "--years", "25"},
       "quorvel: schedule: --amount: \"1,000,00\" is not a number"},
      {{"schedule", "--amount", "100000", "--rate", "$5", "--years", "25"},
       "quorvel: schedule: --rate: \"$5\" is not a number"},
      {{"schedule", "--amount", "7.5%", "--rate", "5", "--years", "25"},
       "quorvel: schedule: --amount: \"7.5%\" is not a number"},
      {{"project", "--years", "$25"}, "quorvel: project: --years: \"$25\" is not a number"},
      {{"mortgage", "--amount", "35,0000", "--rate", "5", "--amortization", "25"},
       "quorvel: mortgage: --amount: \"35,0000\" is not an amount in dollars, such as 1500 or 1500.25"},
      {{"mortgage", "--amount", "1000%", "--rate", "5", "--amortization", "25"},
       "quorvel: mortgage: --amount: \"1000%\" is not an amount in dollars, such as 1500 or 1500.25"},
      {{"mortgage", "--amount", "1000", "--rate", "$5", "--amortization", "25"},
       "quorvel: mortgage: --rate: \"$5\" is not a rate in percent, such as 5 or 5.25"},
      {{"mortgage", "--amount", "-$1,000", "--rate", "5", "--amortization", "25"},
       "quorvel: mortgage: --amount: \"-$1,000\" must not be negative"},
      {{"mortgage", "--amount", "1000", "--rate", "5", "--amortization", "2,5"},
       "quorvel: mortgage: --amortization: \"2,5\" must be a whole number from 1 to 100 years"},
      // A long value is cut in the message.
      {{"growth", "--cost", LongText}, "quorvel: growth: --cost: \"x" + std::string(56, '9') + "...\" is not a number"},
      {{"growth", "--input="}, "quorvel: growth: --input: the file name is empty"},
      // A message stays one line, and the terminal is never sent what the user typed raw.
      {{"growth", "--cost", "1\n\x1b[2J\"\\"},
       "quorvel: growth: --cost: \"1\\x0a\\x1b[2J\\\"\\\\\" holds a control character"},
      // What the forms answer with their entry notice.
      {{"growth", "--cost", "1000", "--years", "5"},
       "quorvel: growth: --cost, --value and --years must be numbers other than 0"},
      {{"compare", "--amount", "100000", "--rate", "10"},
       "quorvel: compare: --amount, --rate and --years must be numbers other than 0"},
      {{"schedule", "--amount", "1", "--rate", "10", "--years", "2731"},
       "quorvel: schedule: --years: the term must be from -2730 to 2730 years"},
      {{"schedule", "--amount", "1", "--rate", "-200", "--years", "25"},
       "quorvel: schedule: --rate: the rate must be above -200%"},
      // The lender's mortgage reads its own entries: cents exactly, whole years, words.
      {{"mortgage", "--amount", "-1", "--rate", "5", "--amortization", "25"},
       "quorvel: mortgage: --amount: \"-1\" must not be negative"},
      {{"mortgage", "--amount", "1.005", "--rate", "5", "--amortization", "25"},
       "quorvel: mortgage: --amount: \"1.005\" has more than two decimal places"},
      {{"mortgage", "--amount", "1,00", "--rate", "5", "--amortization", "25"},
       "quorvel: mortgage: --amount: \"1,00\" is not an amount in dollars, such as 1500 or 1500.25"},
      {{"mortgage", "--amount", "1000000000000", "--rate", "5", "--amortization", "25"},
       "quorvel: mortgage: --amount: \"1000000000000\" is more than 999999999999.99"},
      {{"mortgage", "--amount", "0", "--rate", "5", "--amortization", "25"},
       "quorvel: mortgage: --amount: \"0\" must be more than 0"},
      {{"mortgage", "--amount", "1000", "--rate", "5", "--amortization", "0"},
       "quorvel: mortgage: --amortization: \"0\" must be a whole number from 1 to 100 years"},
      {{"mortgage", "--amount", "1000", "--rate", "5", "--amortization", "2.5"},
       "quorvel: mortgage: --amortization: \"2.5\" must be a whole number from 1 to 100 years"},
      {{"mortgage", "--amount", "1000", "--rate", "100.5", "--amortization", "25"},
       "quorvel: mortgage: --rate: \"100.5\" must be from 0 to 100 percent"},
      {{"mortgage", "--amount", "1000", "--rate", "-1", "--amortization", "25"},
       "quorvel: mortgage: --rate: \"-1\" must be from 0 to 100 percent"},
      {{"mortgage", "--amount", "1000", "--rate", "1.00000000000000000001", "--amortization", "25"},
       "quorvel: mortgage: --rate: \"1.00000000000000000001\" has more digits than a rate can hold"},
      {{"mortgage", "--amount", "1000", "--amortization", "25"}, "quorvel: mortgage: --rate is needed"},
      {{"mortgage", "--amount", "1000", "--rate", "5", "--amortization", "25", "--term", "0"},
       "quorvel: mortgage: --term: \"0\" must be a whole number from 1 to 100 years"},
      {{"mortgage", "--amount", "1000", "--rate", "5", "--amortization", "25", "--frequency", "daily"},
       "quorvel: mortgage: --frequency: \"daily\" is not one of monthly, semi-monthly, bi-weekly, weekly, "
       "accelerated-bi-weekly, accelerated-weekly"},
      {{"mortgage", "--amount", "1000", "--rate", "5", "--amortization", "25", "--term", "26"},
       "quorvel: mortgage: --term: \"26\" must be a whole number from 1 to 25 years (the amortization)"},
      {{"mortgage", "--amount", "1000", "--rate", "5", "--amortization", "25", "--lump-sum", "500@2",
        "--lump-sum", "500"},
       "quorvel: mortgage: --lump-sum: \"500\" needs @K, the payment it comes after: 5000@12"},
      {{"mortgage", "--amount", "1000", "--rate", "5", "--amortization", "25", "--lump-sum", "500@0"},
       "quorvel: mortgage: --lump-sum: \"0\" must be a whole number from 1 to 99999999 after @"},
      {{"mortgage", "--amount", "1000", "--rate", "5", "--amortization", "25", "--yearly=yes"},
       "quorvel: mortgage: --yearly takes no value"},
  };
  // The whole of standard error is compared, so a second complaint or a stray line fails the case
  // as surely as a wrong one. Standard output must stay empty, because a usage error is found
  // before anything is written.
  for (const auto& c : cases) {
    const Outcome result = run(c.arguments);
    const std::string subcommand(c.arguments[0]);
    EXPECT_EQ(result.status, 2) << c.message;
    EXPECT_EQ(result.err, c.message + "\nTry 'quorvel " + subcommand + " --help'.\n");
    EXPECT_EQ(result.out, "") << c.message;
  }
  // Without a known subcommand the message has no subcommand prefix and the hint names the general
  // help. "shedule" lacks one letter and "comapre" has two swapped, so both get a suggestion;
  // "loan" is near nothing and gets none. Each pair must deduce the same type, two const char
  // pointers, or the braced list would not compile.
  for (const auto& [name, message] : {std::pair{"loan", "unknown subcommand 'loan'"},
                                      std::pair{"shedule", "unknown subcommand 'shedule'; did you mean 'schedule'?"},
                                      std::pair{"comapre", "unknown subcommand 'comapre'; did you mean 'compare'?"}}) {
    const Outcome unknown = run({name});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.err, "quorvel: " + std::string(message) + "\nTry 'quorvel --help'.\n");
  }
}

// One plain run is the yardstick, and the same question spelled in other ways must give the same
// bytes. The yardstick itself is checked against fixed numbers first, as otherwise equal but wrong
// outputs would pass.
TEST(CommandLine, ValuesReadAsTheFormsReadThemWithEitherSpelling) {
  const Outcome plain = run({"compare", "--amount", "100000", "--rate", "10", "--years", "25", "--vary", "rate",
                         "--step", "0.5", "--format", "csv"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  // The inner find gets the end of the header, the outer one the end of the first row, and + 2
  // takes in that row's CRLF, so exactly two lines are compared. In the row the interest is the
  // payments less the amount: 268346.17 - 100000.00 = 168346.17.
  EXPECT_EQ(plain.out.substr(0, plain.out.find("\r\n", plain.out.find("\r\n") + 2) + 2),
            "row,years,rate_percent,amount,monthly_payment,total_interest,total_payments,note\r\n"
            "1,25,10.00,100000.00,894.49,168346.17,268346.17,\r\n");
  // The first row stands at the rate given and each later one a step further on, so row 10 is at
  // 10 + 9 * 0.5 = 14.50 percent.
  EXPECT_NE(plain.out.find("\r\n10,25,14.50,100000.00,1209.92,"), std::string::npos) << plain.out;
  // The spellings differ in the order of options, in "=" against a separate argument, and in how a
  // number or choice is written. --vary=2 picks the second word of amount, rate, years, so it must
  // equal "rate".
  for (const std::vector<std::string_view>& spelling : {
           std::vector<std::string_view>{"compare", "--amount=1e5", "--rate=10", "--years=25", "--vary=2",
                                         "--step=.5", "--format=csv"},
           std::vector<std::string_view>{"compare", "--format", "csv", "--step", "0.5", "--vary", "rate", "--years",
                                         "25", "--rate", "10%", "--amount", "100000!"},
           // As a spreadsheet writes them; a choice in any case, with spaces around.
           std::vector<std::string_view>{"compare", "--amount", "$100,000.00", "--rate", "10.0%", "--years", "25",
                                         "--vary", " Rate ", "--step", "0.5", "--format", "CSV"},
       }) {
    const Outcome other = run(spelling);
    EXPECT_EQ(other.status, 0) << other.err;
    EXPECT_EQ(other.out, plain.out);
  }
}

TEST(CommandLine, NumbersAsSpreadsheetsWriteThemReadAsTheirDigits) {
  // Each pair must print the same, so a mark may stand on either side: the second pair has "1,000"
  // years in its plain list. The third marked list also names a frequency and a compounding that
  // the plain one leaves out. Equal JSON therefore shows that monthly and semi-annual are the
  // defaults too, and that words match in any case.
  struct {
    std::vector<std::string_view> plain;
    std::vector<std::string_view> marked;
  } const cases[] = {
      {{"schedule", "--amount", "1234567.89", "--rate", "5.09", "--years", "3", "--format", "csv"},
       {"schedule", "--amount", "$1,234,567.89", "--rate", "5.09%", "--years", "3", "--format", "csv"}},
      {{"project", "--start", "-1500", "--add", "1000", "--rate", "4.5", "--years", "1,000", "--withdraw", "2"},
       {"project", "--start", "-$1,500", "--add", "$1000", "--rate", "4.5%", "--years", "1000", "--withdraw", "2%"}},
      {{"mortgage", "--amount", "350000", "--rate", "5.09", "--amortization", "25", "--lump-sum", "1000@12",
        "--summary", "--format", "json"},
       {"mortgage", "--amount", "$350,000.00", "--rate", " 5.09% ", "--amortization", "25", "--lump-sum", "$1,000@12",
        "--frequency", "Monthly", "--compounding", "SEMI-ANNUAL", "--summary", "--format", "json"}},
  };
  // The plain run must succeed before the two are compared. If both failed, both outputs could be
  // empty and the comparison would hold for nothing.
  for (const auto& c : cases) {
    const Outcome plain = run(c.plain);
    const Outcome marked = run(c.marked);
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(marked.status, 0) << marked.err;
    EXPECT_EQ(marked.out, plain.out);
  }
  // The same in a file of many cases, in quoted fields.
  const Outcome many = run({"mortgage", "--input", "-", "--summary", "--format", "csv"},
                           "amount,rate,amortization\n\"$350,000.00\",5.09%,25\n350000,5.09,25\n\"35,0000\",5,25\n");
  // One bad case makes the status 1 though the other two are written. The quotes in the input
  // matter: without them the commas inside the amounts would split the fields.
  EXPECT_EQ(many.status, 1);
  EXPECT_EQ(many.err,
            "quorvel: mortgage: line 4: --amount: \"35,0000\" is not an amount in dollars, such as 1500 or 1500.25\n");
  // A header and the two cases' rows, the same but for the case.
  const size_t first = many.out.find("\r\n1,") + 4;
  const size_t second = many.out.find("\r\n2,") + 4;
  // If a row is missing, find gives npos and npos + 4 wraps round to 3. With both rows there,
  // second lies beyond first; with the second one missing it is 3 and this stops the test before
  // the lengths below are worked out from it.
  ASSERT_LT(first, second) << many.out;
  // The + 4 skipped the CRLF, the digit and the comma, so both positions stand just after the case
  // number and second - 4 is the CRLF that ends the first row. That CRLF is put back on the left
  // because the right side runs to the end of the output, which also shows that nothing follows
  // the second row.
  EXPECT_EQ(many.out.substr(first, second - 4 - first) + "\r\n", many.out.substr(second)) << many.out;
}

// The entries are well-formed numbers, so this is a fault of the calculation and not of usage:
// status 1 and no hint line. The ratio of value to cost is negative, and its seventh root is taken
// as a power.
TEST(CommandLine, AFaultNamesItselfAfterTheRowsBeforeIt) {
  const Outcome text = run({"growth", "--cost", "-250000", "--value", "400000", "--years", "7"});
  EXPECT_EQ(text.status, 1);
  EXPECT_EQ(text.out, "");
  EXPECT_EQ(text.err, "quorvel: growth: Illegal function call\n");

  const Outcome csv = run({"growth", "--cost", "-250000", "--value", "400000", "--years", "7", "--format", "csv"});
  // CSV keeps its header since that goes out before the first row is worked out, while text has
  // nothing to show before the fault.
  EXPECT_EQ(csv.status, 1);
  EXPECT_EQ(csv.out, "cost,value,years,growth_percent\r\n");
}

TEST(CommandLine, AValueHoldingAControlCharacterIsRefusedNamingTheOption) {
  const std::vector<std::string_view> mortgage = {"mortgage", "--amount", "1000", "--rate", "5", "--amortization", "25"};
  // Takes the list by value, so the shared mortgage arguments stay as they are and each case adds
  // its one option to a fresh copy.
  const auto with = [](std::vector<std::string_view> arguments, std::string_view option, std::string_view value) {
    arguments.push_back(option);
    arguments.push_back(value);
    return arguments;
  };
  // In "\x7f" "5" the literal is split because a hex escape takes every hex digit after it;
  // joined, the 5 would become part of the escape. The last case also has an amount of "x", and
  // the complaint is still about the lump sum: control characters are looked for in all the values
  // before any value is read.
  struct {
    std::vector<std::string_view> arguments;
    std::string message;
  } const cases[] = {
      // The number reader alone would pass over each of these and read 1000.
      {{"growth", "--cost", "10\n00", "--value", "2000", "--years", "1"},
       "quorvel: growth: --cost: \"10\\x0a00\" holds a control character"},
      {{"growth", "--cost", "10\r00", "--value", "2000", "--years", "1"},
       "quorvel: growth: --cost: \"10\\x0d00\" holds a control character"},
      {{"growth", "--cost=10\t00", "--value", "2000", "--years", "1"},
       "quorvel: growth: --cost: \"10\\x0900\" holds a control character"},
      {{"project", "--years", "\x7f" "5"}, "quorvel: project: --years: \"\\x7f5\" holds a control character"},
      {{"schedule", "--amount", "1000", "--rate", "5\xc2\x85", "--years", "25"},
       "quorvel: schedule: --rate: \"5\\xc2\\x85\" holds a control character"},
      {{"compare", "--amount", "1000", "--rate", "5", "--years", "25", "--vary", "rate\x9b"},
       "quorvel: compare: --vary: \"rate\\x9b\" holds a control character"},
      // Before any other complaint, the lender's entries too.
      {with(mortgage, "--term", "5\x1b"), "quorvel: mortgage: --term: \"5\\x1b\" holds a control character"},
      {with(mortgage, "--frequency", "weekly\n"),
       "quorvel: mortgage: --frequency: \"weekly\\x0a\" holds a control character"},
      {{"mortgage", "--amount", "x", "--rate", "5", "--amortization", "25", "--lump-sum", "500@2\x01"},
       "quorvel: mortgage: --lump-sum: \"500@2\\x01\" holds a control character"},
  };
  for (const auto& c : cases) {
    const Outcome result = run(c.arguments);
    EXPECT_EQ(result.status, 2) << c.message;
    EXPECT_EQ(result.err, c.message + "\nTry 'quorvel " + std::string(c.arguments[0]) + " --help'.\n");
    EXPECT_EQ(result.out, "") << c.message;
  }

  // In --input, as in a spreadsheet's quoted field: that case alone is refused.
  const Outcome many = run({"growth", "--input", "-", "--format", "csv"},
                           "cost,value,years\n\"1\n0\",20,1\n1000,2000,5\n1\t,2,3\n");
  EXPECT_EQ(many.status, 1);
  EXPECT_EQ(many.err,
            "quorvel: growth: line 2: --cost: \"1\\x0a0\" holds a control character\n"
            "quorvel: growth: line 5: --cost: \"1\\x09\" holds a control character\n");
  // The growth is the yearly rate that turns cost into value: 2000 / 1000 to the power 1/5 is
  // 1.148698, hence 14.8698 percent. The same figure returns in later tests with a cost of 1000, a
  // value of 2000 and 5 years.
  EXPECT_EQ(many.out, "case,cost,value,years,growth_percent\r\n2,1000.00,2000.00,5.00,14.8698\r\n");
}

TEST(CommandLine, AFaultingCaseLeavesOneWholeJsonDocumentWithItsError) {
  // No row before the fault.
  const Outcome growth = run({"growth", "--cost", "1", "--value", "2000", "--years", "1e-45", "--format", "json"});
  // With years of 1e-45 the exponent 1 / years is about 1e45, and 2000 raised to that overflows.
  // The value itself is a valid entry, so the fault comes only once the case runs.
  EXPECT_EQ(growth.status, 1);
  EXPECT_EQ(growth.err, "quorvel: growth: Overflow\n");
  EXPECT_EQ(growth.out,
            R"({"entries": {"cost": 1, "value": 2000, "years": 0.000000000000000000000000000000000000000000001}, )"
            R"("rows": [], "error": "Overflow"})"
            "\n");
  // Rows before it: they stand, then the error closes the case.
  const Outcome project = run({"project", "--start", "1e30", "--rate", "1e35", "--years", "9", "--format", "json"});
  // A rate of 1e35 percent makes the amounts grow so fast that some years come out and a later one
  // overflows within the nine asked for. The checks below ask for years 1 and 6 and for the error
  // closing the document, not for the exact year of the fault.
  EXPECT_EQ(project.status, 1);
  EXPECT_EQ(project.err, "quorvel: project: Overflow\n");
  EXPECT_TRUE(project.out.starts_with(R"({"entries": {"start": )")) << project.out;
  EXPECT_NE(project.out.find("\"rows\": [\n  {\"year\": 1, "), std::string::npos) << project.out;
  EXPECT_NE(project.out.find("\n  {\"year\": 6, "), std::string::npos) << project.out;
  EXPECT_TRUE(project.out.ends_with("}\n], \"error\": \"Overflow\"}\n")) << project.out;

  // With many cases each faulting case's object carries its error, a label
  // as the case is labelled; one that cannot run has its error alone.
  const Outcome many = run({"growth", "--input", "-", "--format", "json"},
                           "case,cost,value,years\n"
                           "a,1000,2000,5\n"
                           "b,1,2000,1e-45\n"
                           "c,x,2,3\n"
                           "1,2\n"
                           "\"\n");
  EXPECT_EQ(many.status, 1);
  EXPECT_EQ(many.err,
            "quorvel: growth: line 3: Overflow\n"
            "quorvel: growth: line 4: --cost: \"x\" is not a number\n"
            "quorvel: growth: line 5: has 2 fields where the header has 4\n"
            "quorvel: growth: line 6: a quote left open at the end of text\n");
  // Which parts a bad case has depends on how far it got. "b" was read, so it has entries and
  // empty rows; "c" was not, so it has only its error. The short record "1,2" still has a first
  // field, which is the case column, so its label is the string "1". The open quote gives no
  // label, so the case gets its place among the records, the bare number 5.
  EXPECT_EQ(many.out,
            "[\n"
            R"({"case": "a", "entries": {"cost": 1000, "value": 2000, "years": 5}, "rows": [)"
            "\n"
            R"(  {"cost": 1000.00, "value": 2000.00, "years": 5.00, "growth_percent": 14.8698})"
            "\n"
            R"(], "totals": {}},)"
            "\n"
            R"({"case": "b", "entries": {"cost": 1, "value": 2000, "years": )"
            R"(0.000000000000000000000000000000000000000000001}, "rows": [], "error": "Overflow"},)"
            "\n"
            R"({"case": "c", "error": "--cost: \"x\" is not a number"},)"
            "\n"
            R"({"case": "1", "error": "has 2 fields where the header has 4"},)"
            "\n"
            R"({"case": 5, "error": "a quote left open at the end of text"})"
            "\n]\n");
  // CSV and text cannot say it: a faulting case of many is left out whole.
  const Outcome csv = run({"growth", "--input", "-", "--format", "csv"}, "cost,value,years\n1,2000,1e-45\n");
  // The header stays although its only case is left out, so the output is still a CSV with the
  // expected columns and no rows.
  EXPECT_EQ(csv.status, 1);
  EXPECT_EQ(csv.out, "case,cost,value,years,growth_percent\r\n");
}

// Options on the command line, here --vary and --step, hold for every case of the file, and the
// file gives the rest. A complaint that would be a usage error for a single run becomes one line
// of standard error here, with its line number and without the hint, and the other cases still
// run.
TEST(CommandLine, ManyCasesKeepTheGoodOnesAndNameTheBadOnesByLine) {
  const std::string input =
      "amount,rate,years\n"
      "100000,10,25\n"
      "1,x,1\n"
      "50000,\"5\",5\n"
      "1,2\n"
      "0,10,25\n";
  const Outcome result = run({"compare", "--input", "-", "--vary", "rate", "--step", "0.5", "--format", "csv"}, input);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "quorvel: compare: line 3: --rate: \"x\" is not a number\n"
            "quorvel: compare: line 5: has 2 fields where the header has 3\n"
            "quorvel: compare: line 6: --amount, --rate and --years must be numbers other than 0\n");
  EXPECT_EQ(result.out.substr(0, result.out.find("\r\n") + 2),
            "case,row,years,rate_percent,amount,monthly_payment,total_interest,total_payments,note\r\n");
  // Ten rows for each good case, numbered by its place among the cases.
  int firstCase = 0;
  int thirdCase = 0;
  // Here at stands on the CRLF before the line being looked at, starting with the header's. The
  // loop ends at the CRLF that closes the output, where at + 2 is the size, so it counts on the
  // output ending in one.
  for (size_t at = result.out.find("\r\n"); at + 2 < result.out.size(); at = result.out.find("\r\n", at + 2)) {
    const std::string_view line = std::string_view(result.out).substr(at + 2);
    // A bool adds as 0 or 1. The cases are told apart by the first field with its comma, so "1,"
    // cannot match a number that merely begins with 1.
    firstCase += line.starts_with("1,");
    thirdCase += line.starts_with("3,");
    EXPECT_TRUE(line.starts_with("1,") || line.starts_with("3,")) << line.substr(0, 20);
  }
  EXPECT_EQ(firstCase, 10);
  EXPECT_EQ(thirdCase, 10);
  // The third case keeps the number 3 although the second was refused, and its quoted "5" reads as
  // the plain number.
  EXPECT_NE(result.out.find("\r\n3,1,5,5.00,50000.00,"), std::string::npos) << result.out;

  // A fault in one case leaves the others; the text of each good case follows the last.
  const Outcome growth = run({"growth", "--input", "-"}, "cost,value,years\r\n-1,2,3\r\n1000,2000,5\r\n");
  EXPECT_EQ(growth.status, 1);
  EXPECT_EQ(growth.err, "quorvel: growth: line 2: Illegal function call\n");
  // The text layout has no case number, so the good case looks as it would in a run of its own.
  // The input's CRLF line ends leave no trace in the last field.
  EXPECT_EQ(growth.out,
            "\n   $1,000.00 at  14.8698% compounded annually for  5.00 years =      $2,000.00\n");
}

TEST(CommandLine, ManyCasesComeOutInTheirOrderWhateverRunsThemSideBySide) {
  // More cases than are run at a time, one bad case in the second lot.
  std::string input = "cost,value,years\n";
  for (int i = 1; i <= 2500; ++i) input += (i == 1500 ? "-1" : std::to_string(i)) + ",2000,5\n";
  const Outcome result = run({"growth", "--input", "-", "--format", "csv"}, input);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "quorvel: growth: line 1501: Illegal function call\n");
  // Each row begins with its case number and that case's cost.
  std::vector<std::string> lines;
  // Cuts the output at each CRLF, and start moves to just after it. The last CRLF brings start to
  // the size, so no empty line is added at the end. That leaves 2500 lines: the header and 2499
  // good cases.
  for (size_t start = 0; start < result.out.size(); start = result.out.find("\r\n", start) + 2) {
    lines.push_back(result.out.substr(start, result.out.find("\r\n", start) - start));
  }
  ASSERT_EQ(lines.size(), 2500u);
  EXPECT_EQ(lines[0], "case,cost,value,years,growth_percent");
  // The index into the lines moves on only for cases that were written. Up to case 1499 it equals
  // the case number; from 1501 on it is one behind, so case 1501 is in lines[1500].
  for (int i = 1, line = 1; i <= 2500; ++i) {
    if (i == 1500) continue;
    EXPECT_TRUE(lines[line++].starts_with(std::to_string(i) + "," + std::to_string(i) + ".00,2000.00,5.00,")) << i;
  }
  EXPECT_EQ(lines[1000], "1000,1000.00,2000.00,5.00,14.8698");
}

// The first run has one processor and no --jobs, and every other way of setting the number of jobs
// must match it in output, errors and status. The errors count as much as the rows, since they too
// have to come out in the order of the cases.
TEST(CommandLine, ManyCasesWriteTheSameBytesWhateverTheNumberOfJobs) {
  // Good cases among bad ones (a negative cost, a field short), faults
  // (years so small the growth overflows) and labels; and schedules long
  // enough that a lot's output fills before its records are done.
  std::string growths = "cost,value,years,case\n";
  // A different divisor sets off each kind of trouble, so the kinds are spread unevenly over the
  // file. Case 83 is the short record "83,2000", case 89 is "89,2000,1e-45,", case 97 is
  // "-1,2000,8," and case 7 has a label, "7,2000,8,L7".
  for (int i = 1; i <= 3000; ++i) {
    const std::string cost = i % 97 == 0 ? "-1" : std::to_string(i);
    const std::string years = i % 89 == 0 ? "1e-45" : std::to_string(1 + i % 30);
    growths += i % 83 == 0 ? cost + ",2000\n" : cost + ",2000," + years + "," + (i % 7 == 0 ? "L" + cost : "") + "\n";
  }
  std::string schedules = "amount,years\n";
  // The years run from 0 to 39, so the schedules differ widely in length and a short one may be
  // done long before the long one ahead of it. Multiples of 40 and of 61 both get a term of 0.
  for (int i = 1; i <= 400; ++i) schedules += std::to_string(1000 * i) + "," + (i % 61 == 0 ? "0" : std::to_string(i % 40)) + "\n";
  // The input member is a reference to one of the two texts above, not a copy, so both have to be
  // complete before this table and unchanged while it is in use.
  const struct {
    std::vector<std::string_view> arguments;
    const std::string& input;
  } cases[] = {
      {{"growth", "--input", "-", "--format", "csv"}, growths},
      {{"growth", "--input", "-", "--format", "json"}, growths},
      {{"growth", "--input", "-"}, growths},
      {{"schedule", "--input", "-", "--rate", "7", "--format", "csv"}, schedules},
      {{"schedule", "--input", "-", "--rate", "7", "--format", "json"}, schedules},
  };
  for (const auto& c : cases) {
    const Outcome one = run(c.arguments, c.input);
    // Some cases bad, the rest written.
    ASSERT_EQ(one.status, 1) << c.arguments[0];
    // The comparison below means something only if this run wrote both rows and errors; two empty
    // outputs would be equal as well.
    ASSERT_FALSE(one.err.empty() || one.out.empty()) << c.arguments[0];
    const auto withJobs = [&](std::vector<std::string_view> jobs) {
      std::vector<std::string_view> arguments = c.arguments;
      arguments.insert(arguments.end(), jobs.begin(), jobs.end());
      return run(arguments, c.input);
    };
    // Each run also uses another spelling of the option: a separate value, -j with a space, -j7 in
    // one word and "=". The last gives no option at all but reports five processors, so the
    // default must keep to the same bytes too.
    for (const Outcome& other : {withJobs({"--jobs", "2"}), withJobs({"-j", "3"}), withJobs({"-j7"}),
                                 withJobs({"--jobs=16"}), run(c.arguments, c.input, 5)}) {
      EXPECT_EQ(other.status, one.status) << c.arguments[0];
      // Compares inside EXPECT_TRUE because EXPECT_EQ would print both outputs, thousands of rows
      // long, when they differ.
      EXPECT_TRUE(other.out == one.out) << c.arguments[0] << " " << c.arguments.back() << ": the output differs";
      EXPECT_EQ(other.err, one.err) << c.arguments[0];
    }
  }
}

TEST(CommandLine, AnInputThatCannotRunAtAllIsOneError) {
  // A file that cannot be opened is status 1 with no hint, as the arguments were in order. A
  // header that is absent, names no entry or names one twice is status 2 with the hint. In
  // "amount, amount" the space is dropped before the names are compared, and the message shows the
  // name without it.
  struct {
    std::vector<std::string_view> arguments;
    std::string input;
    int status;
    const char* err;
  } const cases[] = {
      {{"schedule", "--input", "loans.csv"}, "", 1,
       "quorvel: schedule: --input: cannot open \"loans.csv\": No such file or directory\n"},
      {{"schedule", "--input", "-"}, "", 2,
       "quorvel: schedule: --input: there is no header line\nTry 'quorvel schedule --help'.\n"},
      {{"schedule", "--input", "-"}, "amount,term\n1,2\n", 2,
       "quorvel: schedule: --input: line 1: \"term\" is not an entry of schedule (amount, rate, years, or case for a "
       "label)\nTry 'quorvel schedule --help'.\n"},
      {{"schedule", "--input", "-"}, "amount, amount\n", 2,
       "quorvel: schedule: --input: line 1: \"amount\" is named twice\nTry 'quorvel schedule --help'.\n"},
  };
  for (const auto& c : cases) {
    const Outcome result = run(c.arguments, c.input);
    EXPECT_EQ(result.status, c.status) << c.err;
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out, "") << c.err;
  }
}

TEST(CommandLine, AMortgagesLumpSumsAddUpAndItsFlagsShapeTheOutput) {
  const std::vector<std::string_view> loan = {"mortgage", "--amount", "100000", "--rate", "6", "--amortization", "25"};
  // Copies the loan's arguments and adds to the copy, so every run here differs from the next only
  // in the options passed in.
  const auto with = [&](std::initializer_list<std::string_view> more) {
    std::vector<std::string_view> arguments = loan;
    arguments.insert(arguments.end(), more);
    return run(arguments);
  };
  // Given twice or in one text, the same two lump sums.
  const Outcome twice = with({"--lump-sum", "5000@12", "--lump-sum=2500.50@24", "--format", "csv"});
  // Repeating --lump-sum adds to the list where another rule might let the last one win. Both
  // outputs being equal shows only that the two spellings agree, so the searches below make sure
  // that both sums are really there.
  const Outcome once = with({"--lump-sum", "5000@12 2500.50@24", "--format", "csv"});
  ASSERT_EQ(twice.status, 0) << twice.err;
  EXPECT_EQ(twice.out, once.out);
  EXPECT_NE(twice.out.find("\r\n12,1,639.81,"), std::string::npos);
  EXPECT_NE(twice.out.find(",5000.00,"), std::string::npos);
  EXPECT_NE(twice.out.find(",2500.50,"), std::string::npos);

  const Outcome years = with({"--yearly", "--format", "csv"});
  // With --yearly there is one row for each year. The last of the 25 has 12 payments, and as
  // balance is the last column, an output ending in 0.00 means that the loan is paid off.
  EXPECT_EQ(years.out.substr(0, years.out.find("\r\n")), "year,payments,interest,principal,prepayment,balance");
  EXPECT_NE(years.out.find("\r\n25,12,"), std::string::npos) << years.out;
  EXPECT_TRUE(years.out.ends_with(",0.00\r\n")) << years.out;

  // The summary alone: in JSON no rows; the entries as read.
  const Outcome summary = with({"--summary", "--term", "5", "--format", "json"});
  // The figures can be checked against each other: 299 payments of 639.81 and a last one of 637.66
  // make 191940.85, which is 91940.85 above the amount. The 60 payments of the first term come to
  // 38388.60, its interest of 28225.07 plus principal of 10163.53, and the next term starts at
  // payment 61. Compounding twice a year gives 1.03 * 1.03 = 1.0609, hence the effective 6.09
  // percent.
  EXPECT_EQ(summary.out,
            "{\"entries\": {\"amount\": 100000.00, \"rate\": 6, \"amortization\": 25, \"frequency\": \"monthly\", "
            "\"compounding\": \"semi-annual\", \"term\": 5, \"extra\": 0.00, \"annual_lump_sum\": 0.00, "
            "\"lump_sums\": [], \"payment\": null, \"renewals\": []}, \"summary\": {\"amount\": 100000.00, "
            "\"payment\": 639.81, \"last_payment\": 637.66, \"payments\": 300, "
            "\"payoff_years\": 25, "
            "\"payoff_periods\": 0, \"total_interest\": 91940.85, \"total_paid\": 191940.85, "
            "\"term_balance\": 89836.47, \"term_interest\": 28225.07, \"interest_saved\": null, "
            "\"payments_saved\": null, \"effective_annual_rate\": 6.090000, \"periodic_rate\": 0.493862, "
            "\"qualifying_rate\": 8, \"qualifying_payment\": 763.21, \"terms\": [{\"term\": 1, \"start_payment\": 1, "
            "\"rate\": 6, \"years\": 5, \"payment\": 639.81, \"interest\": 28225.07, \"principal\": 10163.53, "
            "\"prepayment\": 0.00, \"balance\": 89836.47}, {\"term\": 2, \"start_payment\": 61, \"rate\": 6, "
            "\"years\": 20, \"payment\": 639.81, \"interest\": 63715.78, \"principal\": 89836.47, "
            "\"prepayment\": 0.00, \"balance\": 0.00}]}}\n");
}

TEST(CommandLine, ManyMortgageOffersGiveASummaryRowEachAndNameTheBadOnes) {
  const Outcome result = run({"mortgage", "--input", "-", "--summary", "--format", "csv", "--amortization", "25"},
                             "amount,rate,frequency\n100000,6,monthly\n200000,7.5,fortnightly\n"
                             "200000,7.5,bi-weekly\n");
  // The file has no amortization column, so the value on the command line holds for each of its
  // cases. The file's frequency goes through the same check as the option would and is named as
  // that option in the message.
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "quorvel: mortgage: line 3: --frequency: \"fortnightly\" is not one of monthly, semi-monthly, bi-weekly, "
            "weekly, accelerated-bi-weekly, accelerated-weekly\n");
  // No term was given, so the term and the figures that depend on it are empty fields, as are the
  // savings; JSON has null for a figure that does not apply. Bi-weekly makes 26 payments a year,
  // so 25 years are 650 payments. The second good offer is numbered 3, its place in the file.
  EXPECT_EQ(result.out,
            "case,amount,rate,amortization,frequency,compounding,term,payment,last_payment,payments,payoff_years,"
            "payoff_periods,total_interest,total_paid,term_balance,term_interest,interest_saved,payments_saved,"
            "effective_annual_rate,periodic_rate,qualifying_rate,qualifying_payment\r\n"
            "1,100000.00,6,25,monthly,semi-annual,,639.81,637.66,300,25,0,91940.85,191940.85,,,,,6.090000,0.493862,8,"
            "763.21\r\n"
            "3,200000.00,7.5,25,bi-weekly,semi-annual,,674.17,666.97,650,25,0,238203.30,438203.30,,,,,7.640625,"
            "0.283586,9.5,793.14\r\n");
}

TEST(CommandLine, LostOutputIsReportedButAClosedPipeIsQuiet) {
  const std::vector<std::string_view> schedule = {"schedule", "--amount", "100000", "--rate", "10", "--years", "25"};
  // Both ways of losing output end with status 1. Only the report differs: when the reader has
  // gone away nothing is said, and otherwise the reason in OutputLost goes to standard error, with
  // no subcommand in front of it.
  for (const bool readerGone : {true, false}) {
    StringStreams streams;
    streams.failWrites = OutputLost{readerGone, "No space left on device"};
    EXPECT_EQ(runCommandLine(schedule, streams), 1);
    EXPECT_EQ(streams.err, readerGone ? "" : "quorvel: cannot write to standard output: No space left on device\n");
  }
}

TEST(CommandLine, EachSubcommandsHelpListsItsOptionsInTheFormsOrder) {
  const Outcome help = run({"compare", "-h"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  size_t at = 0;
  for (const char* option : {"\n  --amount A", "\n  --rate R", "\n  --years Y", "\n  --vary amount|rate|years",
                             "\n  --step S", "\n  --format text|csv|json", "\n  --input FILE", "\n  -h, --help",
                             "\nExample:\n  quorvel compare --amount"}) {
    // The search starts where the last option was found, so an option listed out of order counts
    // as missing. After a miss, at stays where it was, so one absent option does not make all the
    // later ones fail too.
    const size_t found = help.out.find(option, at);
    EXPECT_NE(found, std::string::npos) << option << "\n" << help.out;
    at = found == std::string::npos ? at : found;
  }
}

TEST(CommandLine, HelpEndsTheReadingOfWhatFollowsIt) {
  const Outcome first = run({"compare", "--help", "--bogus", "--rate"});
  EXPECT_EQ(first.status, 0);
  // Arguments are taken from left to right. With --help first, the unknown option and the missing
  // value after it are never looked at; in the next run the unknown option comes first and is the
  // error.
  EXPECT_EQ(first.out, run({"compare", "--help"}).out);
  const Outcome after = run({"compare", "--bogus", "--help"});
  EXPECT_EQ(after.status, 2);
  EXPECT_EQ(after.out, "");
}

// The fields of each row of a CSV after its header.
std::vector<std::vector<std::string>> rowsOf(std::string_view csv) {
  CsvReader reader(csv);
  std::vector<std::vector<std::string>> rows;
  // Reads the header and drops it; the loop then takes the rows.
  reader.next();
  // Stops at the first reading that is not a record, be it the end or a malformed record. Output
  // that is broken halfway therefore gives too few rows, which shows when the caller compares
  // them.
  for (CsvReading row = reader.next(); row.status == CsvReading::Status::Record; row = reader.next()) {
    rows.push_back(std::move(row.fields));
  }
  return rows;
}

TEST(CommandLine, ACaseColumnOfTheInputLabelsItsCasesAsItStands) {
  // Anywhere in the header; a label of spaces, commas, quotes or digits is
  // the same text in the output, and a bad case is still named by its line.
  const std::string input =
      "cost,case,value,years\n"
      "1000,Bank A,2000,5\n"
      "-1,bad,2,3\n"
      "1000,\" x, \"\"y\"\" \",3000,5\n"
      "1000,007,3000,5\n";
  const Outcome csv = run({"growth", "--input", "-", "--format", "csv"}, input);
  EXPECT_EQ(csv.status, 1);
  EXPECT_EQ(csv.err, "quorvel: growth: line 3: Illegal function call\n");
  // The label comes back quoted because it holds a comma and quotes, its outer spaces are kept,
  // and "007" does not turn into 7. The growth from 1000 to 3000 over 5 years is the fifth root of
  // 3, 1.245731.
  EXPECT_EQ(csv.out,
            "case,cost,value,years,growth_percent\r\n"
            "Bank A,1000.00,2000.00,5.00,14.8698\r\n"
            "\" x, \"\"y\"\" \",1000.00,3000.00,5.00,24.5731\r\n"
            "007,1000.00,3000.00,5.00,24.5731\r\n");

  // A header as a spreadsheet capitalises it; an empty label is the case's number.
  const Outcome capitalised =
      run({"growth", "--input", "-", "--format", "csv"}, "Case,Cost,VALUE,Years\n,1000,2000,5\n  ,1000,3000,5\n");
  EXPECT_EQ(capitalised.status, 0) << capitalised.err;
  // A label of spaces alone counts as empty, so the second case falls back to its number, whereas
  // the spaces around " x, ..." above were kept.
  EXPECT_EQ(capitalised.out,
            "case,cost,value,years,growth_percent\r\n"
            "1,1000.00,2000.00,5.00,14.8698\r\n"
            "2,1000.00,3000.00,5.00,24.5731\r\n");

  const Outcome json = run({"growth", "--input", "-", "--format", "json"}, "case,cost,value,years\n007,1000,2000,5\n");
  EXPECT_EQ(json.status, 0) << json.err;
  // A label is a JSON string even when it is all digits, which keeps its leading zeros. A case
  // without a label has its number there, unquoted.
  EXPECT_TRUE(json.out.starts_with("[\n{\"case\": \"007\", \"entries\": {\"cost\": 1000,")) << json.out;

  // Each row of a table begins with its case's label.
  const Outcome schedule =
      run({"schedule", "--input", "-", "--format", "csv", "--rate", "10"}, "amount,years,case\n1000,1,one\n2000,1,two\n");
  EXPECT_EQ(schedule.status, 0) << schedule.err;
  std::vector<std::string> labels;
  // The output is read back with the CSV reader, not by searching for text, so the label is the
  // first field as any reader of the file would see it.
  for (const std::vector<std::string>& row : rowsOf(schedule.out)) labels.push_back(row[0]);
  // One year at monthly payments is 12 rows for each case; resize keeps the first 12 and fills up
  // to 24 with the second label.
  std::vector<std::string> expected(12, "one");
  expected.resize(24, "two");
  EXPECT_EQ(labels, expected);
}

// In the input the literal is split after \xff because the e that follows is a hex digit and would
// be taken into the escape. That byte belongs to the last label, the only one of the four that is
// accepted.
TEST(CommandLine, ALabelHoldingAControlCharacterIsRefusedInEveryFormat) {
  // ESC, C1 as a character and as a lone byte: no format writes one. A byte
  // that is no UTF-8 is no control; text shows it as "?", "é" stands.
  const std::string input = "case,amount\n\"a\x1b]0;t\x07\",1000\nb\xc2\x9b,1000\nc\x9b,1000\nd\xff" "e\xc3\xa9,1000\n";
  const std::string refused =
      "quorvel: mortgage: line 2: case: \"a\\x1b]0;t\\x07\" holds a control character\n"
      "quorvel: mortgage: line 3: case: \"b\\xc2\\x9b\" holds a control character\n"
      "quorvel: mortgage: line 4: case: \"c\\x9b\" holds a control character\n";
  for (const std::string_view format : {"text", "csv", "json", "html"}) {
    const Outcome result = run(
        {"mortgage", "--rate", "5", "--amortization", "25", "--summary", "--input", "-", "--format", format}, input);
    EXPECT_EQ(result.status, 1) << format;
    EXPECT_EQ(result.err, refused) << format;
    std::string lines = result.out;
    // Line ends are control characters themselves and belong in the output, so they go before the
    // check. Whatever control character is left must have come from a label.
    std::erase_if(lines, [](char c) { return c == '\r' || c == '\n'; });
    EXPECT_FALSE(holdsControlCharacter(lines)) << format;
    if (format == "text") {
      EXPECT_TRUE(result.out.ends_with(" d?e\xc3\xa9\n")) << result.out;
    }
    // A refused case is named by its number.
    if (format == "json") {
      EXPECT_NE(result.out.find(R"({"case": 1, "error": "case: \"a\\x1b]0;t\\x07\" holds a control character"})"),
                std::string::npos)
          << result.out;
    }
  }
}

TEST(CommandLine, AnInputColumnThatIsNoEntryNamesTheEntries) {
  struct {
    std::string input;
    const char* err;
  } const cases[] = {
      {"cost,bank,value\n1,2,3\n",
       "quorvel: growth: --input: line 1: \"bank\" is not an entry of growth (cost, value, years, or case for a label)\n"},
      {"\n\ncases,cost\n1,2\n",
       "quorvel: growth: --input: line 3: \"cases\" is not an entry of growth (cost, value, years, or case for a label)\n"},
      {"case,cost, Case\n", "quorvel: growth: --input: line 1: \"Case\" is named twice\n"},
      {"cost,COST\n", "quorvel: growth: --input: line 1: \"COST\" is named twice\n"},
  };
  for (const auto& c : cases) {
    const Outcome result = run({"growth", "--input", "-"}, c.input);
    EXPECT_EQ(result.status, 2) << c.err;
    EXPECT_EQ(result.err, std::string(c.err) + "Try 'quorvel growth --help'.\n");
    EXPECT_EQ(result.out, "") << c.err;
  }
}

// A text given whole, then a failure of reading on, as `fail` throws it.
class TextThenFailure : public TextSource {
 public:
  TextThenFailure(std::string text, std::function<void()> fail) : text_(std::move(text)), fail_(std::move(fail)) {}
  // The first call hands over the whole text, and the second stands for a read that breaks down.
  // The function given must throw: if it returned, the text would be handed over again and the
  // input would have no end.
  bool readMore(std::string& text) override {
    if (given_) fail_();
    text += text_;
    given_ = true;
    return true;
  }

 private:
  std::string text_;
  std::function<void()> fail_;
  bool given_ = false;
};

class FailingInput : public StringStreams {
 public:
  // Has to be set before the run. It is copied into the source when the input is opened, and
  // calling an empty std::function throws std::bad_function_call in place of the failure meant.
  std::function<void()> fail;
  std::unique_ptr<TextSource> openInput(std::string_view) override {
    return std::make_unique<TextThenFailure>(input, fail);
  }
};

TEST(CommandLine, WhatNothingExpectsEndsTheRunInOneLineAfterTheCasesBefore) {
  // The failures differ in what can be said of them: a fixed phrase for bad_alloc, the exception's
  // own text for another standard exception, nothing more for a thrown int, and the name of the
  // option for an input that cannot be read. All four end with status 1.
  struct {
    std::function<void()> fail;
    const char* err;
  } const cases[] = {
      {[] { throw std::bad_alloc(); }, "quorvel: growth: out of memory\n"},
      {[] { throw std::length_error("basic_string::_M_create"); },
       "quorvel: growth: internal error: basic_string::_M_create\n"},
      {[] { throw 7; }, "quorvel: growth: internal error\n"},
      {[] { throw InputUnreadable{"cannot read \"-\": Input/output error"}; },
       "quorvel: growth: --input: cannot read \"-\": Input/output error\n"},
  };
  for (const auto& c : cases) {
    FailingInput streams;
    // The failure comes as the reader looks past the last record's end.
    streams.input = "cost,value,years\n1000,2000,5\n-1,2,3\n1000,3000,5\r\n";
    streams.fail = c.fail;
    // Called directly because run would make its own StringStreams, whose input cannot fail.
    EXPECT_EQ(runCommandLine(std::vector<std::string_view>{"growth", "--input", "-", "--format", "csv"}, streams), 1);
    EXPECT_EQ(streams.err, "quorvel: growth: line 3: Illegal function call\n" + std::string(c.err));
    EXPECT_EQ(streams.out,
              "case,cost,value,years,growth_percent\r\n"
              "1,1000.00,2000.00,5.00,14.8698\r\n"
              "3,1000.00,3000.00,5.00,24.5731\r\n");
  }
}

TEST(CommandLine, AnInputThatCannotBeReadOnEndsTheJsonDocumentWhole) {
  FailingInput streams;
  // The failure comes as the reader looks past the last record's end.
  streams.input = "cost,value,years\n1000,2000,5\n-1,2,3\n1000,3000,5\r\n";
  streams.fail = [] { throw InputUnreadable{"cannot read \"-\": Input/output error"}; };
  EXPECT_EQ(runCommandLine(std::vector<std::string_view>{"growth", "--input", "-", "--format", "json"}, streams), 1);
  EXPECT_EQ(streams.err,
            "quorvel: growth: line 3: Illegal function call\n"
            "quorvel: growth: --input: cannot read \"-\": Input/output error\n");
  EXPECT_TRUE(streams.out.starts_with("[\n{\"case\": 1, ")) << streams.out;
  // The faulting case keeps its place between its neighbours, with the comma on either side, so
  // the array stays valid JSON.
  EXPECT_NE(streams.out.find("}},\n{\"case\": 2, \"entries\": {\"cost\": -1, \"value\": 2, \"years\": 3}, \"rows\": [], "
                             "\"error\": \"Illegal function call\"},\n{\"case\": 3, "),
            std::string::npos)
      << streams.out;
  // The array is closed after the last case that was read. The reading failure shows only in
  // standard error and the status; the document itself says nothing of it.
  EXPECT_TRUE(streams.out.ends_with("\"growth_percent\": 24.5731}\n], \"totals\": {}}\n]\n")) << streams.out;
}

TEST(CommandLine, ManyCasesOfLongOutputComeOutWholeAndInTheirOrder) {
  // Each case's label on each of its 60 rows: more output than is held at
  // once, so the cases are run a few at a time.
  std::string input = "case,amount\n";
  // The letters a to x make 24 cases, each with a label of 64 KiB. On 60 rows each that is 24 * 60
  // * 65,536 = 94,371,840 bytes of labels alone.
  for (char name = 'a'; name <= 'x'; ++name) input += std::string(64 * 1024, name) + ",1000\n";
  const Outcome result = run({"schedule", "--input", "-", "--format", "csv", "--rate", "10", "--years", "5"}, input);
  ASSERT_EQ(result.status, 0) << result.err;
  std::string labels;  // the first letter of each row's label, and its month
  // Boils each row down to a letter and a month, such as "a1 a2", so that the expected text stays
  // small. A lost, doubled or misplaced row still changes it.
  for (const std::vector<std::string>& row : rowsOf(result.out)) labels += row[0].substr(0, 1) + row[1] + " ";
  std::string expected;
  for (char name = 'a'; name <= 'x'; ++name) {
    for (int month = 1; month <= 60; ++month) expected += name + std::to_string(month) + " ";
  }
  EXPECT_EQ(labels, expected);
}

}  // namespace
}  // namespace quorvel
