#include "calc/mortgage_comparison.h"

#include <array>

#include "calc/mortgage_form.h"
#include "console/keys.h"
#include "console/print_picture.h"
#include "forms/form_figure.h"
#include "forms/prompts.h"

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

constexpr std::array<std::string_view, 3> TableHeader{{
    "Number   Interest       Mortgage       Monthly          Total            Total",
    "Years      Rate          Amount         P + I          Interest         Payments",
    "------   -------        ---------    ----------       ---------       ----------",
}};

// Each figure is read on its label's row: amount 5, rate 6, then these.
constexpr int16_t RateRow = 6;
constexpr FormPlace TermPlace{7, MortgageEntryColumn};
constexpr FormPlace ChoicePlace{8, MortgageEntryColumn};
constexpr FormPlace StepPlace{9, MortgageEntryColumn};

constexpr int RowsPerTable = 10;

// The working values of one run, all zero when it starts.
struct ComparisonForm {
  LoanFigures loan;
  float termYears = 0;
  Integer varyChoice = 0;
  float stepSize = 0;
};

ComparisonForm readForm(Console& console) {
  ComparisonForm form;
  form.loan = readLoanFigures(console, RateRow);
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

void printRow(Console& console, const ComparisonRowValues& row) {
  const ComparisonFigures figures = comparisonRowFigures(row);
  if (figures.gap == PaymentGap::None) {
    printWithPicture(console, Destination::Screen, PIC_COMPARISON_ROW,
                     {row.termYears, row.interestPercent, row.loanAmount, figures.monthlyPayment,
                      figures.totalInterest, figures.totalPayments},
                     LineEnding::NewLine);
    return;
  }
  // The term, rate and amount as in any row, the notice under the figures.
  printWithPicture(console, Destination::Screen, PIC_COMPARISON_ROW,
                   {row.termYears, row.interestPercent, row.loanAmount}, LineEnding::Stay);
  console.printLine(Destination::Screen, paymentGapNotice(figures.gap));
}

void printTable(Console& console, const ComparisonForm& form) {
  console.printLine(Destination::Screen, "");
  console.printLines(Destination::Screen, TableHeader);
  ComparisonRowValues row = firstComparisonRow(form.loan.loanAmount, form.loan.interestPercent, form.termYears);
  for (int rowNumber = 1; rowNumber <= RowsPerTable; ++rowNumber) {
    printRow(console, row);
    row = nextComparisonRow(row, form.varyChoice, form.stepSize);
  }
}

// One run: form, check, table. False when the check sent the user back.
bool runComparison(Console& console) {
  showForm(console, FormLines);
  const ComparisonForm form = readForm(console);
  if (!entriesPresent(console, {form.loan.loanAmount, form.loan.interestPercent, form.termYears})) return false;
  showStep(console, form.varyChoice, form.stepSize);
  printTable(console, form);
  return true;
}

}  // namespace

ComparisonRowValues firstComparisonRow(double loanAmount, float interestPercent, float termYears) {
  ComparisonRowValues row;
  row.loanAmount = loanAmount;
  row.interestPercent = interestPercent;
  row.rateFraction = roundToDouble(Extended(interestPercent) / 100);
  row.termYears = termYears;
  return row;
}

ComparisonRowValues nextComparisonRow(ComparisonRowValues row, Integer varyChoice, float stepSize) {
  switch (varyChoice) {
    case VaryAmount:
      row.loanAmount = roundToDouble(Extended(stepSize) + row.loanAmount);
      break;
    case VaryRate:
      row.rateFraction = roundToDouble(Extended(stepSize) / 100 + row.rateFraction);
      row.interestPercent = roundToSingle(Extended(row.interestPercent) + stepSize);
      break;
    case VaryTerm:
      row.termYears = roundToSingle(Extended(row.termYears) + stepSize);
      break;
    default:
      break;
  }
  return row;
}

ComparisonFigures comparisonRowFigures(const ComparisonRowValues& row) {
  ComparisonFigures shownWithoutPayment;
  if (row.interestPercent <= -200) {
    shownWithoutPayment.gap = PaymentGap::RateAtOrBelowMinusTwoHundred;
    return shownWithoutPayment;
  }
  if (row.interestPercent == 0) {
    shownWithoutPayment.gap = PaymentGap::ZeroRate;
    return shownWithoutPayment;
  }
  return comparisonFigures(row.loanAmount, row.rateFraction, row.termYears);
}

std::string_view paymentGapNotice(PaymentGap gap) {
  switch (gap) {
    case PaymentGap::ZeroTerm:
      return "    No payment over a term of zero years";
    case PaymentGap::ZeroRate:
      return "    No payment at a rate of zero";
    case PaymentGap::RateAtOrBelowMinusTwoHundred:
      return "    No payment at a rate of -200% or below";
    case PaymentGap::None:
      break;
  }
  return "";
}

void MortgageComparison(Session& session) {
  Console& console = session.console;
  // Each "Y" is a fresh run with every working value back at zero.
  for (;;) {
    if (!runComparison(console)) return;
    if (AnotherCalculationPrompt(console) != U'Y') return;
  }
}

}  // namespace quorvel
