#include "calc/savings_projection.h"

#include <array>
#include <string_view>

#include "calc/entry_examples.h"
#include "calc/projection.h"
#include "console/line_entry.h"
#include "console/print_picture.h"
#include "forms/form_figure.h"
#include "forms/prompts.h"

namespace quorvel {

namespace {

// ---- The form ---------------------------------------------------------------

constexpr int16_t EntryColumn = 54;  // the last dot of every screen label

struct FormField {
  std::string_view label;         // 54 characters, on the screen
  std::string_view printerLabel;  // 53 characters, in the printed echo
  EntryKind kind;
  std::string_view picture;
};

// Rows 1 to 6, in the order the projection takes its inputs.
constexpr std::array<FormField, 6> Form = {{
    {"Starting Amount the First Year........................",
     "Starting Amount the First Year.......................", EntryKind::Double, PIC_MONEY},
    {"Amount added each Year................................",
     "Amount added each Year...............................", EntryKind::Double, PIC_MONEY},
    {"Annual interest/growth rate ..........................",
     "Annual interest/growth rate .........................", EntryKind::Single, PIC_PERCENT},
    {"Annual anticipated inflation rate.....................",
     "Annual anticipated inflation rate....................", EntryKind::Single, PIC_PERCENT},
    {"Invested for how many years...........................",
     "Invested for how many years..........................", EntryKind::Single, PIC_WHOLE},
    {"Annual percent of Current Amount Withdrawn as Income..",
     "Annual percent of Current Amount Withdrawn as Income.", EntryKind::Single, PIC_PERCENT},
}};

using Figures = std::array<EntryValue, Form.size()>;

Figures readFigures(Console& console) {
  Figures figures;
  for (size_t i = 0; i < Form.size(); ++i) {
    const FormPlace place{static_cast<int16_t>(i + 1), EntryColumn};
    figures[i] = readFigure(console, place, Form[i].kind, Form[i].picture);
  }
  return figures;
}

ProjectionInputs inputsOf(const Figures& figures) {
  return {figures[0].asDouble(), figures[1].asDouble(), figures[2].asSingle(),
          figures[3].asSingle(), figures[4].asSingle(), figures[5].asSingle()};
}

// The figures as entered (percentages before they become fractions), one
// empty line between them and none after the last.
void printInputEcho(Console& console, const Figures& figures) {
  console.newLine(Destination::Printer);
  console.newLine(Destination::Printer);
  for (size_t i = 0; i < Form.size(); ++i) {
    if (i > 0) console.newLine(Destination::Printer);
    console.printText(Destination::Printer, Form[i].printerLabel, LineEnding::Stay);
    printWithPicture(console, Destination::Printer, Form[i].picture, {pictureValueOf(Form[i].kind, figures[i])},
                     LineEnding::NewLine);
  }
}

// ---- The table --------------------------------------------------------------

// Each line is two texts: the second starts at the next print zone, column 29.
struct TableRule {
  std::string_view first;
  std::string_view second;
};

constexpr TableRule ScreenHeader[] = {
    {"YEAR              AMOUNT", "          INCOME            CURRENT OR    "},
    {" #               INVESTED", "        WITHDRAWN          FUTURE VALUE  "},
    {"----            ---------", "       ----------          ------------       "},
};
// One space fewer before CURRENT OR and no trailing spaces.
constexpr TableRule PrinterHeader[] = {
    {"YEAR              AMOUNT", "          INCOME           CURRENT OR"},
    {" #               INVESTED", "        WITHDRAWN          FUTURE VALUE"},
    {"----            ---------", "       ----------          ------------"},
};
constexpr TableRule Footer = {"----            ---------", "       ----------          ------------"};

constexpr int16_t TableTop = 11;
constexpr int16_t TableBottom = 23;
constexpr Integer PageRows = 12;

void printTableRule(Console& console, Destination destination, const TableRule& line) {
  console.printText(destination, line.first, LineEnding::NextZone);
  console.printLine(destination, line.second);
}

// Row 7 stays empty and the header lands on rows 8 to 10; on the printer
// it follows two empty lines.
void printHeader(Console& console, Destination destination) {
  const int emptyLines = destination == Destination::Screen ? 1 : 2;
  for (int i = 0; i < emptyLines; ++i) console.newLine(destination);
  for (const TableRule& line : destination == Destination::Screen ? ScreenHeader : PrinterHeader) {
    printTableRule(console, destination, line);
  }
}

void printRow(Console& console, Destination destination, const ProjectionRow& row) {
  printWithPicture(console, destination, PIC_PROJECTION_ROW, {row.year, row.invested, row.income, row.value},
                   LineEnding::NewLine);
}

void printTotals(Console& console, Destination destination, const ProjectionTotals& totals) {
  printWithPicture(console, destination, PIC_MONEY_ROW,
                   {totals.yearCount, totals.totalInvested, totals.totalWithdrawn, totals.finalValue},
                   LineEnding::NewLine);
}

// One calculation, from the printout question to the totals line.
void runCalculation(Session& session) {
  Console& console = session.console;
  PrintoutQuestion(session);
  console.clearViewport();
  for (const FormField& field : Form) console.printLine(Destination::Screen, field.label);
  EntryExamples(console);

  const Figures figures = readFigures(console);
  const bool printing = session.printing();
  if (printing) printInputEcho(console, figures);

  ProjectionState state = beginProjection(inputsOf(figures));
  printHeader(console, Destination::Screen);
  // Clearing the table area also removes what the examples left below the
  // header and on row 25.
  console.setViewport(TableTop, TableBottom);
  console.clearViewport();
  if (printing) printHeader(console, Destination::Printer);

  if (state.lastYear >= 1) {
    for (Integer year = 1;; ++year) {
      const ProjectionRow row = takeRow(state, year);
      printRow(console, Destination::Screen, row);
      if (printing) printRow(console, Destination::Printer, row);
      advanceYear(state);
      if (year % PageRows == 0) ContinuePause(console);
      // Tested before the increment: a last year of 32767 must not wrap the
      // 16-bit counter round to -32768.
      if (year == state.lastYear) break;
    }
  }

  const ProjectionTotals totals = projectionTotals(state);
  printTableRule(console, Destination::Screen, Footer);
  if (printing) printTableRule(console, Destination::Printer, Footer);
  printTotals(console, Destination::Screen, totals);
  if (printing) printTotals(console, Destination::Printer, totals);
}

}  // namespace

void SavingsProjection(Session& session) {
  for (;;) {
    runCalculation(session);
    const KeyText answer = AnotherCalculationPrompt(session.console);
    session.console.setWholeScreenViewport();
    if (answer != U'Y') return;
  }
}

}  // namespace quorvel
