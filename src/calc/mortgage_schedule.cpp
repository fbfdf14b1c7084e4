#include "calc/mortgage_schedule.h"

#include <array>
#include <cstdlib>
#include <string_view>

#include "calc/mortgage_form.h"
#include "console/keys.h"
#include "console/print_picture.h"
#include "forms/form_figure.h"
#include "forms/prompts.h"

namespace quorvel {

namespace {

constexpr std::array<std::string_view, 9> FormLines{{
    "       ┌──────────────────────────────────────────────────────────────┐",
    "       │         Detailed Canadian Monthly Mortgage Payments          │",
    "       └──────────────────────────────────────────────────────────────┘",
    "",
    "Principal Amount of Mortgage........................",
    "",
    "Rate of Interest in percent. .......................",
    "",
    "Amortized over how many years.......................",
}};

// Each figure is read on its label's last character: amount row 5, rate
// row 7, term row 9.
constexpr int16_t RateRow = 7;
constexpr FormPlace TermPlace{9, MortgageEntryColumn};

// Figures the schedule cannot run on, shown as error notices.
constexpr std::string_view TermRefusal = "Error, the term must be from -2730 to 2730 years";
constexpr std::string_view RateRefusal = "Error, the rate must be above -200%";

constexpr std::string_view TermsTitle =
    "Mortgage Amount           Interest Rate               Term in Years";
constexpr std::string_view TermsRule =
    "---------------           -------------               -------------";
constexpr std::string_view PaymentLabel = "Blended Monthly Payments of Principal + Interest    =";
constexpr std::string_view MonthTitle =
    "Month            Interest           Principal               Balance";
constexpr std::string_view MonthRule =
    "-----            --------           ---------               -------";
constexpr std::string_view YearRule = "                ---------           ---------";
constexpr std::string_view YearEndPrompt = "Press <ENTER> to Continue, E to End ";

// The month rows scroll below the heading's ten rows.
constexpr int16_t MonthsTop = 11;
constexpr int16_t MonthsBottom = 24;
constexpr int16_t PromptRow = BottomRow;
constexpr int16_t PromptColumn = 20;

// The working values of one run, all zero when it starts.
struct ScheduleForm {
  LoanFigures loan;
  Integer termYears = 0;
};

ScheduleForm readForm(Console& console) {
  ScheduleForm form;
  form.loan = readLoanFigures(console, RateRow);
  form.termYears = readFigure(console, TermPlace, EntryKind::Integer, PIC_DECIMAL).asInteger();
  return form;
}

// A refusal is an error notice whose pause, like ContinuePause, clears the screen.
void refuse(Console& console, std::string_view refusal) {
  ErrorNotice(console, refusal);
  console.clearViewport();
}

// The heading down to the loan terms; the printer has an empty line more.
void writeLoanTerms(Console& console, Destination destination, const ScheduleForm& form) {
  console.printLine(destination, TermsTitle);
  console.printLine(destination, TermsRule);
  if (destination == Destination::Printer) console.printLine(destination, "");
  printWithPicture(console, destination, PIC_LOAN_TERMS,
                   {form.loan.loanAmount, form.loan.interestPercent, form.termYears}, LineEnding::NewLine);
}

// The rest of the heading: payment, interest summary, month columns.
void writePaymentSummary(Console& console, Destination destination, const ScheduleForm& form,
                         const ScheduleTerms& terms) {
  console.printLine(destination, "");
  console.printText(destination, PaymentLabel, LineEnding::Stay);
  printWithPicture(console, destination, PIC_MONEY, {terms.monthlyPayment}, LineEnding::NewLine);
  console.printLine(destination, "");
  printWithPicture(console, destination, PIC_INTEREST_SUMMARY,
                   {form.termYears, form.loan.interestPercent, terms.totalInterest}, LineEnding::NewLine);
  console.printLine(destination, "");
  console.printLine(destination, MonthTitle);
  console.printLine(destination, MonthRule);
}

void writeMonth(Console& console, Destination destination, Integer month, const ScheduleLedger& ledger) {
  printWithPicture(console, destination, PIC_MONEY_ROW,
                   {month, ledger.monthInterest, ledger.monthPrincipal, ledger.balance}, LineEnding::NewLine);
}

// The rule and the totals to date; on the screen the totals line is left
// open, so that the twelfth row's block ends on row 24 without a scroll.
void writeYearTotals(Console& console, Destination destination, const ScheduleLedger& ledger) {
  console.printLine(destination, YearRule);
  printWithPicture(console, destination, PIC_YEAR_TOTALS, {ledger.interestToDate, ledger.principalToDate},
                   destination == Destination::Screen ? LineEnding::Stay : LineEnding::NewLine);
  if (destination == Destination::Printer) console.printLine(destination, "");
}

// The pause at a year end; true when the user asked to end ("E" or "e").
bool userEndsAtYearEnd(Console& console) {
  console.placeCursor(PromptRow, PromptColumn);
  console.printText(Destination::Screen, YearEndPrompt, LineEnding::Stay);
  const KeyText answer = upperCase(readKey(console));
  console.clearViewport();
  return answer == U'E';
}

void runMonths(Session& session, const ScheduleTerms& terms, ScheduleLedger ledger, Integer monthCount) {
  Console& console = session.console;
  const bool printing = session.printing();
  // monthCount is at most 32760, so the counter cannot wrap.
  for (Integer month = 1; month <= monthCount; ++month) {
    payMonth(ledger);
    writeMonth(console, Destination::Screen, month, ledger);
    if (printing) writeMonth(console, Destination::Printer, month, ledger);
    splitNextPayment(ledger, terms);
    if (!isYearEnd(month)) continue;
    writeYearTotals(console, Destination::Screen, ledger);
    if (printing) writeYearTotals(console, Destination::Printer, ledger);
    if (userEndsAtYearEnd(console)) return;
  }
}

}  // namespace

ScheduleLedger openLedger(double loanAmount, const ScheduleTerms& terms) {
  ScheduleLedger ledger;
  ledger.balance = loanAmount;
  splitNextPayment(ledger, terms);
  return ledger;
}

void payMonth(ScheduleLedger& ledger) {
  ledger.interestToDate = roundToDouble(Extended(ledger.interestToDate) + ledger.monthInterest);
  ledger.principalToDate = roundToDouble(Extended(ledger.principalToDate) + ledger.monthPrincipal);
  ledger.balance = roundToDouble(Extended(ledger.balance) - ledger.monthPrincipal);
}

void splitNextPayment(ScheduleLedger& ledger, const ScheduleTerms& terms) {
  ledger.monthInterest = roundToDouble(Extended(terms.monthlyFactor) * ledger.balance);
  ledger.monthPrincipal = roundToDouble(Extended(terms.monthlyPayment) - ledger.monthInterest);
}

bool isYearEnd(Integer month) {
  const Extended years = Extended(month) / 12;
  return floorOf(years) == years;
}

std::string_view scheduleRefusal(float interestPercent, Integer termYears) {
  if (std::abs(termYears) > MaxScheduleTermYears) return TermRefusal;
  if (halfYearFactor(scheduleRateFraction(interestPercent)) <= 0) return RateRefusal;
  return {};
}

void MortgageSchedule(Session& session) {
  Console& console = session.console;
  PrintoutQuestion(session);
  showForm(console, FormLines);
  const ScheduleForm form = readForm(console);
  const LoanFigures& loan = form.loan;
  if (!entriesPresent(console, {loan.loanAmount, loan.interestPercent, static_cast<double>(form.termYears)})) return;
  if (const std::string_view refusal = scheduleRefusal(loan.interestPercent, form.termYears);
      !refusal.empty()) {
    refuse(console, refusal);
    return;
  }

  console.clearViewport();
  writeLoanTerms(console, Destination::Screen, form);
  const ScheduleTerms terms = scheduleTerms(loan.loanAmount, loan.interestPercent, form.termYears);
  const Integer monthCount = wrapInteger(12 * form.termYears);
  writePaymentSummary(console, Destination::Screen, form, terms);
  if (session.printing()) {
    writeLoanTerms(console, Destination::Printer, form);
    writePaymentSummary(console, Destination::Printer, form, terms);
  }

  const ScheduleLedger ledger = openLedger(loan.loanAmount, terms);
  console.setViewport(MonthsTop, MonthsBottom);
  runMonths(session, terms, ledger, monthCount);
  // Every way out after the heading leaves the whole screen scrolling.
  console.setWholeScreenViewport();
}

}  // namespace quorvel
