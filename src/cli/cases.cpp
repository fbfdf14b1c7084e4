#include "cli/cases.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "console/console.h"
#include "core/program_end.h"
#include "core/utf8.h"
#include "reports/comparison_report.h"
#include "reports/growth_report.h"
#include "reports/projection_report.h"
#include "reports/schedule_report.h"

namespace quorvel {

namespace {

// ---- Entries ----------------------------------------------------------------

// "--cost, --value and --years", or with "or".
std::string optionList(const std::vector<std::string_view>& names, std::string_view conjunction) {
  std::vector<std::string> options;
  for (const std::string_view name : names) options.push_back("--" + std::string(name));
  return spokenList(options, conjunction);
}

// A figure of the form that is left out is 0, which the form's own check
// refuses where it must not be; any other entry that is needed must be given.
bool zeroWhenLeftOut(const EntryOption& option) {
  return !std::holds_alternative<LenderField>(option.field) && !std::holds_alternative<TvmField>(option.field) &&
         !std::holds_alternative<SaveField>(option.field) && option.choices.empty();
}

// A value that holds a control character is refused whole: the forms
// cannot receive one at all, and the number reader, made for what they
// receive, passes over a line end or a tab inside a number ("10\n00" would
// read as 1000).
void requireNoControlCharacterInEntries(const SubcommandDefinition& command, std::span<const std::optional<std::string>> texts) {
  for (size_t i = 0; i < command.entries.size(); ++i) {
    if (texts[i]) requireNoControlCharacter("--" + std::string(command.entries[i].name), *texts[i]);
  }
}

// A case given none of its entries names those it needs (any one, for a
// calculator that needs none in particular).
void requireSomeEntry(const SubcommandDefinition& command, std::span<const std::optional<std::string>> texts) {
  if (std::any_of(texts.begin(), texts.end(), isGiven)) return;
  std::vector<std::string_view> needed;
  std::vector<std::string_view> all;
  for (const EntryOption& option : command.entries) {
    // A flag alone asks nothing.
    if (!option.flag) all.push_back(option.name);
    if (option.needed) needed.push_back(option.name);
  }
  if (needed.empty()) throw UsageError{"at least one of " + optionList(all, "or") + " is needed"};
  throw UsageError{optionList(needed, "and") + (needed.size() == 1 ? " is needed" : " are needed")};
}

// One without an entry it needs names that entry.
void requireNeededGiven(const SubcommandDefinition& command, std::span<const std::optional<std::string>> texts) {
  for (size_t i = 0; i < command.entries.size(); ++i) {
    const EntryOption& option = command.entries[i];
    if (!option.needed || isGiven(texts[i]) || zeroWhenLeftOut(option)) continue;
    const std::string words = option.choices.empty() ? "" : ": one of " + choiceList(option.choices);
    throw UsageError{"--" + std::string(option.name) + " is needed" + words};
  }
}

// The entries of a form's calculator, each stored into its field as the form reads it.
template <class Entries>
Entries formEntries(const SubcommandDefinition& command, std::span<const std::optional<std::string>> texts) {
  Entries entries;
  for (size_t i = 0; i < command.entries.size(); ++i) {
    const EntryOption& option = command.entries[i];
    std::visit(
        [&](auto field) {
          using Value = std::remove_cvref_t<decltype(entries.*field)>;
          entries.*field = static_cast<Value>(readEntryOption(option, texts[i]).number);
        },
        std::get<FormField<Entries>>(option.field));
  }
  return entries;
}

// The form's check: the figures it needs must each be entered and not zero.
template <class Entries>
void requireEntered(const SubcommandDefinition& command, const Entries& entries) {
  const auto checked = [](const EntryOption& option) { return option.needed && zeroWhenLeftOut(option); };
  const auto isZero = [&](const EntryOption& option) {
    return std::visit([&](auto field) { return entries.*field == 0; }, std::get<FormField<Entries>>(option.field));
  };
  if (std::none_of(command.entries.begin(), command.entries.end(),
                   [&](const EntryOption& option) { return checked(option) && isZero(option); })) {
    return;
  }
  std::vector<std::string_view> names;
  for (const EntryOption& option : command.entries) {
    if (checked(option)) names.push_back(option.name);
  }
  throw UsageError{optionList(names, "and") + " must be numbers other than 0"};
}

void requireSchedulable(const SubcommandDefinition& command, const ScheduleEntries& entries) {
  const auto optionOf = [&](const EntryField& field) {
    return "--" + std::string(command.entries[entryIndex(command.entries, field)].name);
  };
  switch (scheduleProblem(entries)) {
    case ScheduleProblem::TermBeyondSixteenBitMonths:
      throw UsageError{optionOf(bound(&ScheduleEntries::termYears)) + ": the term must be from -2730 to 2730 years"};
    case ScheduleProblem::RateAtOrBelowMinusTwoHundred:
      throw UsageError{optionOf(bound(&ScheduleEntries::interestPercent)) + ": the rate must be above -200%"};
    case ScheduleProblem::None:
      break;
  }
}

// ---- Pictures ---------------------------------------------------------------

// The fields each figure is shown through on the screen, so the table's
// digits are the screen's.
struct ShownFields {
  // One picture may hold several fields, numbered from 0 left to right; the table functions pick
  // them by that number, so changing a picture's fields means checking the numbers used below.
  NumericPicture projectionRow = parsePicture(PIC_PROJECTION_ROW);
  NumericPicture moneyRow = parsePicture(PIC_MONEY_ROW);
  NumericPicture growthResult = parsePicture(PIC_GROWTH_RESULT);
  NumericPicture comparisonRow = parsePicture(PIC_COMPARISON_ROW);
  NumericPicture money = parsePicture(PIC_MONEY);
  NumericPicture interestSummary = parsePicture(PIC_INTEREST_SUMMARY);
  NumericPicture yearTotals = parsePicture(PIC_YEAR_TOTALS);
};

// The pictures are parsed on the first call and shared by every later case.
const ShownFields& shownFields() {
  static const ShownFields fields;
  return fields;
}

// The index is not checked, so the picture must have a field with that number.
Cell shown(PictureValue value, const NumericPicture& picture, size_t field) {
  return Cell::number(value, picture.fields[field]);
}

// ---- Tables -----------------------------------------------------------------

constexpr std::array<std::string_view, 4> ProjectionColumns = {"year", "invested", "income", "value"};
// Names pair with cells by position, so a column added or moved here needs the same change in the
// function that fills the row.
constexpr std::array<std::string_view, 4> GrowthColumns = {"cost", "value", "years", "growth_percent"};
constexpr std::array<std::string_view, 8> ComparisonColumns = {
    "row", "years", "rate_percent", "amount", "monthly_payment", "total_interest", "total_payments", "note"};
constexpr std::array<std::string_view, 7> ScheduleColumns = {
    "month", "payment", "interest", "principal", "balance", "interest_to_date", "principal_to_date"};

// What the report draws of each table's rows.
constexpr std::array<ChartSeries, 2> ProjectionLines = {{{"value", "Value", "start"}, {"income", "Income"}}};
constexpr std::array<ChartSeries, 1> ScheduleLines = {{{"balance", "Balance", "amount"}}};
constexpr std::array<ChartSeries, 2> ScheduleBars = {{{"interest", "Interest"}, {"principal", "Principal"}}};
constexpr ChartPlan ProjectionChart = {"year", 1, ProjectionLines, {}};
constexpr ChartPlan ScheduleChart = {"month", 12, ScheduleLines, ScheduleBars};

void projectionTable(const ProjectionInputs& inputs, const std::optional<Cell>& caseLabel, TableOutput& table) {
  const ShownFields& f = shownFields();
  const std::array<NamedCell, 6> entries = {{
      {"start", Cell::stored(inputs.startingAmount)},
      {"add", Cell::stored(inputs.amountAdded)},
      {"rate", Cell::stored(inputs.ratePercent)},
      {"inflation", Cell::stored(inputs.inflationPercent)},
      {"years", Cell::stored(inputs.years)},
      {"withdraw", Cell::stored(inputs.withdrawalPercent)},
  }};
  table.beginCase(caseLabel, entries);
  const ProjectionTotals totals = forEachProjectionYear(beginProjection(inputs), [&](const ProjectionRow& row) {
    const std::array<Cell, 4> cells = {shown(row.year, f.projectionRow, 0), shown(row.invested, f.projectionRow, 1),
                                       shown(row.income, f.projectionRow, 2), shown(row.value, f.projectionRow, 3)};
    table.row(cells);
  });
  // The totals are no row of the table: a column's sum in a spreadsheet
  // would count them twice.
  const std::array<NamedCell, 4> named = {{
      {"years", shown(totals.yearCount, f.moneyRow, 0)},
      {"invested", shown(totals.totalInvested, f.moneyRow, 1)},
      {"withdrawn", shown(totals.totalWithdrawn, f.moneyRow, 2)},
      {"value", shown(totals.finalValue, f.moneyRow, 3)},
  }};
  table.endCase(named, {});
}

void growthTable(const GrowthEntries& entries, const std::optional<Cell>& caseLabel, TableOutput& table) {
  const ShownFields& f = shownFields();
  const std::array<NamedCell, 3> named = {{
      {"cost", Cell::stored(entries.cost)},
      {"value", Cell::stored(entries.laterValue)},
      {"years", Cell::stored(entries.yearsHeld)},
  }};
  table.beginCase(caseLabel, named);
  const AnnualGrowth growth = findAnnualGrowth(entries);
  const std::array<Cell, 4> cells = {shown(entries.cost, f.growthResult, 0), shown(entries.laterValue, f.growthResult, 3),
                                     shown(entries.yearsHeld, f.growthResult, 2),
                                     shown(growth.growthPercent, f.growthResult, 1)};
  table.row(cells);
  table.endCase({}, {});
}

// The notice without the indent it has on the screen.
std::string_view noticeText(PaymentGap gap) {
  std::string_view notice = paymentGapNotice(gap);
  // For a notice that is empty or all blanks the search gives npos; taking the smaller of that and
  // the size removes the whole text instead of running past its end. With three leading blanks,
  // three characters go.
  notice.remove_prefix(std::min(notice.find_first_not_of(' '), notice.size()));
  return notice;
}

// Gives the name of the varied entry, choice 1 being the first name at index 0. A choice outside
// the list, such as 0, is shown as the number itself, and the range test keeps it from indexing
// the array.
Cell varyCell(Integer varyChoice) {
  if (varyChoice >= 1 && varyChoice <= static_cast<Integer>(VaryChoices.size())) {
    return Cell::words(VaryChoices[varyChoice - 1]);
  }
  return Cell::stored(varyChoice);
}

void comparisonTable(const ComparisonEntries& entries, const std::optional<Cell>& caseLabel, TableOutput& table) {
  const ShownFields& f = shownFields();
  const std::array<NamedCell, 5> named = {{
      {"amount", Cell::stored(entries.loanAmount)},
      {"rate", Cell::stored(entries.interestPercent)},
      {"years", Cell::stored(entries.termYears)},
      {"vary", varyCell(entries.varyChoice)},
      {"step", Cell::stored(entries.stepSize)},
  }};
  table.beginCase(caseLabel, named);
  forEachComparisonRow(entries, [&](const ComparisonRow& row) {
    const ComparisonRowValues& values = row.values;
    std::array<Cell, 8> cells = {Cell::stored(static_cast<Integer>(row.number)),
                                 shown(values.termYears, f.comparisonRow, 0),
                                 shown(values.interestPercent, f.comparisonRow, 1),
                                 shown(values.loanAmount, f.comparisonRow, 2)};
    if (row.figures.gap == PaymentGap::None) {
      cells[4] = shown(row.figures.monthlyPayment, f.comparisonRow, 3);
      cells[5] = shown(row.figures.totalInterest, f.comparisonRow, 4);
      cells[6] = shown(row.figures.totalPayments, f.comparisonRow, 5);
    } else {
      cells[7] = Cell::words(noticeText(row.figures.gap));
    }
    table.row(cells);
  });
  table.endCase({}, {});
}

void scheduleTable(const ScheduleEntries& entries, const std::optional<Cell>& caseLabel, TableOutput& table) {
  const ShownFields& f = shownFields();
  const std::array<NamedCell, 3> named = {{
      {"amount", Cell::stored(entries.loanAmount)},
      {"rate", Cell::stored(entries.interestPercent)},
      {"years", Cell::stored(entries.termYears)},
  }};
  table.beginCase(caseLabel, named);
  const ScheduleTerms terms = scheduleTerms(entries.loanAmount, entries.interestPercent, entries.termYears);
  const Cell payment = shown(terms.monthlyPayment, f.money, 0);
  const ScheduleMonth last = forEachScheduleMonth(beginSchedule(entries, terms), [&](const ScheduleMonth& month) {
    const std::array<Cell, 7> cells = {shown(month.month, f.moneyRow, 0),
                                       payment,
                                       shown(month.interest, f.moneyRow, 1),
                                       shown(month.principal, f.moneyRow, 2),
                                       shown(month.balance, f.moneyRow, 3),
                                       shown(month.interestToDate, f.yearTotals, 0),
                                       shown(month.principalToDate, f.yearTotals, 1)};
    table.row(cells);
  });
  const std::array<NamedCell, 5> totals = {{
      {"monthly_payment", payment},
      {"total_interest", shown(terms.totalInterest, f.interestSummary, 2)},
      {"months", Cell::stored(last.month)},
      {"interest_to_date", shown(last.interestToDate, f.yearTotals, 0)},
      {"principal_to_date", shown(last.principalToDate, f.yearTotals, 1)},
  }};
  table.endCase(totals, {});
}

// ---- Text -------------------------------------------------------------------

// Nothing is ever read or shown: only the printer side of the console is used.
class NoTerminal : public Terminal {
 public:
  void present(const ScreenModel&, CursorStyle) override {}
  // Code that waits for a key does not belong in the text writers: it would end in this exception
  // instead of hanging on input that cannot come.
  KeyEvent readKey() override { throw std::logic_error("the command line reads no keys"); }
  void bell() override {}
};

// The printer's lines go to the output as text for a terminal or a pipe:
// LF line ends, and a row that fills the 80 columns ends once. On paper the
// 80th character ends its line by itself (the printer's width), so the
// statement's own line end after it makes an empty line; that one is
// dropped here. A further line end is an empty line of the printout's own
// and stays.
//   80 characters, CR LF, CR LF       -> 80 characters, LF
//   80 characters, CR LF, CR LF CR LF -> 80 characters, LF, LF
class OutputPrinter : public Printer {
 public:
  explicit OutputPrinter(OutputBuffer& out) : out_(out) {}
  void write(std::string_view bytes) override {
    std::string& text = out_.text();
    for (char byte : bytes) {
      switch (byte) {
        case '\r':  // the printer writes it only before LF
          break;
        case '\n':
          if (endedByWidth_) {
            endedByWidth_ = false;
            break;
          }
          text += '\n';
          endedByWidth_ = column_ == Console::LineWidth;
          column_ = 0;
          break;
        default:
          text += byte;
          ++column_;
          endedByWidth_ = false;
      }
    }
    out_.rowDone();
  }
  void closeJob() override {}

 private:
  OutputBuffer& out_;
  int column_ = 0;             // characters on the line under way
  bool endedByWidth_ = false;  // the last line end came from the width alone
};

constexpr Destination Paper = Destination::Printer;

void projectionText(Console& console, const ProjectionInputs& inputs) {
  writeProjectionEcho(console, inputs);
  const ProjectionState projection = beginProjection(inputs);
  writeProjectionHeader(console, Paper);
  const ProjectionTotals totals =
      forEachProjectionYear(projection, [&](const ProjectionRow& row) { writeProjectionRow(console, Paper, row); });
  writeProjectionFooter(console, Paper);
  writeProjectionTotals(console, Paper, totals);
}

void comparisonText(Console& console, const ComparisonEntries& entries) {
  writeComparisonHeader(console, Paper);
  forEachComparisonRow(entries, [&](const ComparisonRow& row) { writeComparisonRow(console, Paper, row); });
}

void scheduleText(Console& console, const ScheduleEntries& entries) {
  // The printout starts only once the terms are known, as on paper.
  const ScheduleTerms terms = scheduleTerms(entries.loanAmount, entries.interestPercent, entries.termYears);
  writeLoanTerms(console, Paper, entries);
  writePaymentSummary(console, Paper, entries, terms);
  forEachScheduleMonth(
      beginSchedule(entries, terms), [&](const ScheduleMonth& month) { writeMonth(console, Paper, month); },
      [&](const ScheduleMonth& month) {
        writeYearTotals(console, Paper, month);
        return AfterYearEnd::Continue;
      });
}

// Joins several lambdas into one callable, so that std::visit picks the one matching the type
// held. A variant type that no lambda accepts fails to compile.
template <class... Ways>
struct Overloaded : Ways... {
  using Ways::operator()...;
};
// Spelt out: clang 14 does not yet deduce an aggregate's arguments.
template <class... Ways>
Overloaded(Ways...) -> Overloaded<Ways...>;

}  // namespace

void requireNoControlCharacter(std::string_view name, std::string_view text) {
  if (holdsControlCharacter(text)) throw UsageError{std::string(name) + ": " + quoted(text) + " holds a control character"};
}

CaseEntries caseEntries(const SubcommandDefinition& command, const CommandRequest& request,
                        std::span<const std::optional<std::string>> texts) {
  requireNoControlCharacterInEntries(command, texts);
  // rate needs one of two rates, and names them itself.
  if (command.id != Subcommand::Rate) requireSomeEntry(command, texts);
  // A figure given wrong is named before an entry left out.
  switch (command.id) {
    case Subcommand::Project:
      return formEntries<ProjectionInputs>(command, texts);
    case Subcommand::Growth: {
      const auto entries = formEntries<GrowthEntries>(command, texts);
      requireEntered(command, entries);
      return entries;
    }
    case Subcommand::Compare: {
      const auto entries = formEntries<ComparisonEntries>(command, texts);
      requireEntered(command, entries);
      requireNeededGiven(command, texts);
      return entries;
    }
    case Subcommand::Schedule: {
      const auto entries = formEntries<ScheduleEntries>(command, texts);
      requireEntered(command, entries);
      requireSchedulable(command, entries);
      return entries;
    }
    case Subcommand::Mortgage:
      // Its checks of one entry against another need them all.
      requireNeededGiven(command, texts);
      return mortgageCase(command.entries, texts, mortgageLayout(request));
    case Subcommand::Tvm:
      return tvmCase(command.entries, texts, request.hasFlag(BeginFlag));
    case Subcommand::Rate:
      return rateEntries(command.entries, texts);
    case Subcommand::Save:
      requireNeededGiven(command, texts);
      return saveCase(command.entries, texts, request.hasFlag(BeginFlag), saveLayout(request));
  }
  throw std::logic_error("unknown subcommand");
}

TableShape tableShape(const SubcommandDefinition& command, const CommandRequest& request) {
  switch (command.id) {
    case Subcommand::Project:
      return {ProjectionColumns, "totals", true, {}, ProjectionChart};
    case Subcommand::Growth:
      return {GrowthColumns};
    case Subcommand::Compare:
      return {ComparisonColumns};
    case Subcommand::Schedule:
      return {ScheduleColumns, "totals", true, {}, ScheduleChart};
    case Subcommand::Mortgage:
      return mortgageTableShape(mortgageLayout(request));
    case Subcommand::Tvm:
      return tvmTableShape();
    case Subcommand::Rate:
      return rateTableShape();
    case Subcommand::Save:
      return saveTableShape(saveLayout(request));
  }
  return {};
}

namespace {

void writeRows(const CaseEntries& entries, const std::optional<Cell>& caseLabel, TableOutput& table) {
  std::visit(Overloaded{
                 [&](const ProjectionInputs& e) { projectionTable(e, caseLabel, table); },
                 [&](const GrowthEntries& e) { growthTable(e, caseLabel, table); },
                 [&](const ComparisonEntries& e) { comparisonTable(e, caseLabel, table); },
                 [&](const ScheduleEntries& e) { scheduleTable(e, caseLabel, table); },
                 [&](const MortgageCase& e) { writeMortgageTable(e, caseLabel, table); },
                 [&](const TvmCase& e) { writeTvmTable(e, caseLabel, table); },
                 [&](const RateEntries& e) { writeRateTable(e, caseLabel, table); },
                 [&](const SaveCase& e) { writeSaveTable(e, caseLabel, table); },
             },
             entries);
}

}  // namespace

void writeCaseTable(const CaseEntries& entries, const std::optional<Cell>& caseLabel, TableOutput& table) {
  if (TableOutput* first = table.firstPass()) {
    try {
      writeRows(entries, caseLabel, *first);
    } catch (const Failure&) {
      // The second reading ends at the same fault, after the rows before it,
      // which stand as they do in every format.
    }
  }
  writeRows(entries, caseLabel, table);
}

void writeCaseText(const CaseEntries& entries, const std::optional<Cell>& caseLabel, OutputBuffer& out) {
  if (const auto* mortgage = std::get_if<MortgageCase>(&entries)) return writeMortgageText(*mortgage, out);
  if (const auto* tvm = std::get_if<TvmCase>(&entries)) return writeTvmText(*tvm, out);
  if (const auto* rate = std::get_if<RateEntries>(&entries)) return writeRateText(*rate, caseLabel, out);
  if (const auto* save = std::get_if<SaveCase>(&entries)) return writeSaveText(*save, out);
  NoTerminal terminal;
  OutputPrinter printer(out);
  Console console(terminal, printer);
  std::visit(Overloaded{
                 [&](const ProjectionInputs& e) { projectionText(console, e); },
                 [&](const GrowthEntries& e) {
                   writeGrowthAnswer(console, Paper, e, findAnnualGrowth(e));
                 },
                 [&](const ComparisonEntries& e) { comparisonText(console, e); },
                 [&](const ScheduleEntries& e) { scheduleText(console, e); },
                 [](const MortgageCase&) {},
                 [](const TvmCase&) {},
                 [](const RateEntries&) {},
                 [](const SaveCase&) {},
             },
             entries);
}

}  // namespace quorvel
