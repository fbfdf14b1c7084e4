#include "calc/savings_projection.h"

#include <array>

#include "calc/entry_examples.h"
#include "console/line_entry.h"
#include "forms/form_figure.h"
#include "forms/prompts.h"
#include "reports/projection_report.h"

namespace quorvel {

namespace {

constexpr int16_t EntryColumn = 54;  // the last dot of every screen label

using Figures = std::array<EntryValue, ProjectionForm.size()>;

Figures readFigures(Console& console) {
  Figures figures;
  for (size_t i = 0; i < ProjectionForm.size(); ++i) {
    const FormPlace place{static_cast<int16_t>(i + 1), EntryColumn};
    figures[i] = readFigure(console, place, ProjectionForm[i].kind, ProjectionForm[i].picture);
  }
  return figures;
}

ProjectionInputs inputsOf(const Figures& figures) {
  return {figures[0].asDouble(), figures[1].asDouble(), figures[2].asSingle(),
          figures[3].asSingle(), figures[4].asSingle(), figures[5].asSingle()};
}

// The table scrolls on rows 11 to 23 under its header, twelve years a page.
constexpr int16_t TableTop = 11;
constexpr int16_t TableBottom = 23;
constexpr Integer PageRows = 12;

// One calculation, from the printout question to the totals line.
void runCalculation(Session& session) {
  Console& console = session.console;
  PrintoutQuestion(session);
  console.clearViewport();
  for (const ProjectionFormField& field : ProjectionForm) console.printLine(Destination::Screen, field.label);
  EntryExamples(console);

  const ProjectionInputs inputs = inputsOf(readFigures(console));
  const bool printing = session.printing();
  if (printing) writeProjectionEcho(console, inputs);

  const ProjectionState projection = beginProjection(inputs);
  writeProjectionHeader(console, Destination::Screen);
  // Clearing the table area also removes what the examples left below the
  // header and on row 25.
  console.setViewport(TableTop, TableBottom);
  console.clearViewport();
  if (printing) writeProjectionHeader(console, Destination::Printer);

  const auto showRow = [&](const ProjectionRow& row) {
    writeProjectionRow(console, Destination::Screen, row);
    if (printing) writeProjectionRow(console, Destination::Printer, row);
  };
  const auto pauseAtPageEnd = [&](const ProjectionRow& row) {
    if (row.year % PageRows == 0) ContinuePause(console);
  };
  const ProjectionTotals totals = forEachProjectionYear(projection, showRow, pauseAtPageEnd);

  writeProjectionFooter(console, Destination::Screen);
  if (printing) writeProjectionFooter(console, Destination::Printer);
  writeProjectionTotals(console, Destination::Screen, totals);
  if (printing) writeProjectionTotals(console, Destination::Printer, totals);
}

}  // namespace

void SavingsProjection(Session& session) {
  for (;;) {
    runCalculation(session);
    // A fault in a later calculation must not cost this one's printout.
    session.console.keepPrintedSoFar();
    const KeyText answer = AnotherCalculationPrompt(session.console);
    session.console.setWholeScreenViewport();
    if (answer != U'Y') return;
  }
}

}  // namespace quorvel
