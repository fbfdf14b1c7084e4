#include "calc/mortgage_comparison.h"

#include <array>

#include "calc/mortgage_form.h"
#include "console/keys.h"
#include "forms/form_figure.h"
#include "forms/prompts.h"
#include "reports/comparison_report.h"

namespace quorvel {

namespace {

constexpr std::array<std::string_view, 9> FormLines{{
    "       ┌──────────────────────────────────────────────────────────────┐",
    "       │         Compares Canadian Monthly Mortgage Payments          │",
    "       └──────────────────────────────────────────────────────────────┘",
    "",
    "(1) Amount of Mortgage ..........................",
    "(2) Interest rate in percent.....................",
    "(3) Amortization period in years.................",
    "Choose 1, 2, or 3 as the variable entry..........",
    "Vary increase in amounts related to that entry...",
}};

// Each figure is read on its label's row: amount 5, rate 6, then these.
constexpr int16_t RateRow = 6;
constexpr FormPlace TermPlace{7, MortgageEntryColumn};
constexpr FormPlace ChoicePlace{8, MortgageEntryColumn};
constexpr FormPlace StepPlace{9, MortgageEntryColumn};

// The working values of one run, all zero when it starts.
ComparisonEntries readForm(Console& console) {
  const LoanFigures loan = readLoanFigures(console, RateRow);
  ComparisonEntries form;
  form.loanAmount = loan.loanAmount;
  form.interestPercent = loan.interestPercent;
  form.termYears = readFigure(console, TermPlace, EntryKind::Single, PIC_WHOLE).asSingle();
  form.varyChoice = readFigure(console, ChoicePlace, EntryKind::Integer, PIC_WHOLE).asInteger();
  // The step is shown back only once the table is sure to follow.
  form.stepSize = enterFigure(console, StepPlace, EntryKind::Single).asSingle();
  return form;
}

// The step through the picture of the entry it varies; not shown for any
// other choice, which leaves the cursor on row 9 where it was placed.
void showStep(Console& console, Integer varyChoice, float stepSize) {
  switch (varyChoice) {
    case VaryAmount:
      showFigure(console, StepPlace, PIC_MONEY, stepSize);
      return;
    case VaryRate:
      showFigure(console, StepPlace, PIC_PERCENT, stepSize);
      return;
    case VaryTerm:
      showFigure(console, StepPlace, PIC_WHOLE, stepSize);
      return;
    default:
      console.placeCursor(StepPlace.row, StepPlace.column);
  }
}

void printTable(Console& console, const ComparisonEntries& form) {
  writeComparisonHeader(console, Destination::Screen);
  forEachComparisonRow(form, [&](const ComparisonRow& row) { writeComparisonRow(console, Destination::Screen, row); });
}

// One run: form, check, table. False when the check sent the user back.
bool runComparison(Console& console) {
  showForm(console, FormLines);
  const ComparisonEntries form = readForm(console);
  if (!entriesPresent(console, {form.loanAmount, form.interestPercent, form.termYears})) return false;
  showStep(console, form.varyChoice, form.stepSize);
  printTable(console, form);
  return true;
}

}  // namespace

void MortgageComparison(Session& session) {
  Console& console = session.console;
  // Each "Y" is a fresh run with every working value back at zero.
  for (;;) {
    if (!runComparison(console)) return;
    if (AnotherCalculationPrompt(console) != U'Y') return;
  }
}

}  // namespace quorvel
