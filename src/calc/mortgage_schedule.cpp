#include "calc/mortgage_schedule.h"

#include <array>
#include <string_view>

#include "calc/mortgage_form.h"
#include "console/keys.h"
#include "forms/form_figure.h"
#include "forms/prompts.h"
#include "reports/schedule_report.h"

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

constexpr std::string_view YearEndPrompt = "Press <ENTER> to Continue, E to End ";

// The month rows scroll below the heading's ten rows.
constexpr int16_t MonthsTop = 11;
constexpr int16_t MonthsBottom = 24;
constexpr int16_t PromptRow = BottomRow;
constexpr int16_t PromptColumn = 20;

// The working values of one run, all zero when it starts.
ScheduleEntries readForm(Console& console) {
  const LoanFigures loan = readLoanFigures(console, RateRow);
  ScheduleEntries entries{loan.loanAmount, loan.interestPercent, 0};
  entries.termYears = readFigure(console, TermPlace, EntryKind::Integer, PIC_DECIMAL).asInteger();
  return entries;
}

// A refusal is an error notice whose pause, like ContinuePause, clears the screen.
void refuse(Console& console, std::string_view refusal) {
  ErrorNotice(console, refusal);
  console.clearViewport();
}

// The pause at a year end; true when the user asked to end ("E" or "e").
bool userEndsAtYearEnd(Console& console) {
  console.placeCursor(PromptRow, PromptColumn);
  console.printText(Destination::Screen, YearEndPrompt, LineEnding::Stay);
  const KeyText answer = upperCase(readKey(console));
  console.clearViewport();
  return answer == U'E';
}

// The month rows, each year's totals and the pause at a year end.
void runMonths(Session& session, const ScheduleLedger& ledger) {
  Console& console = session.console;
  const bool printing = session.printing();
  const auto showMonth = [&](const ScheduleMonth& month) {
    writeMonth(console, Destination::Screen, month);
    if (printing) writeMonth(console, Destination::Printer, month);
  };
  const auto showYearTotals = [&](const ScheduleMonth& month) {
    writeYearTotals(console, Destination::Screen, month);
    if (printing) writeYearTotals(console, Destination::Printer, month);
    return userEndsAtYearEnd(console) ? AfterYearEnd::End : AfterYearEnd::Continue;
  };
  forEachScheduleMonth(ledger, showMonth, showYearTotals);
}

}  // namespace

std::string_view scheduleRefusal(const ScheduleEntries& entries) {
  switch (scheduleProblem(entries)) {
    case ScheduleProblem::TermBeyondSixteenBitMonths:
      return TermRefusal;
    case ScheduleProblem::RateAtOrBelowMinusTwoHundred:
      return RateRefusal;
    case ScheduleProblem::None:
      break;
  }
  return {};
}

void MortgageSchedule(Session& session) {
  Console& console = session.console;
  PrintoutQuestion(session);
  showForm(console, FormLines);
  const ScheduleEntries entries = readForm(console);
  if (!entriesPresent(console, {entries.loanAmount, entries.interestPercent, static_cast<double>(entries.termYears)})) {
    return;
  }
  if (const std::string_view refusal = scheduleRefusal(entries); !refusal.empty()) {
    refuse(console, refusal);
    return;
  }

  console.clearViewport();
  writeLoanTerms(console, Destination::Screen, entries);
  const ScheduleTerms terms = scheduleTerms(entries.loanAmount, entries.interestPercent, entries.termYears);
  writePaymentSummary(console, Destination::Screen, entries, terms);
  if (session.printing()) {
    writeLoanTerms(console, Destination::Printer, entries);
    writePaymentSummary(console, Destination::Printer, entries, terms);
  }

  const ScheduleLedger ledger = beginSchedule(entries, terms);
  console.setViewport(MonthsTop, MonthsBottom);
  runMonths(session, ledger);
  // Every way out after the heading leaves the whole screen scrolling.
  console.setWholeScreenViewport();
}

}  // namespace quorvel
