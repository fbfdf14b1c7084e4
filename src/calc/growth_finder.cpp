/*
 * Runs one visit to the growth form: it draws the labels, reads cost, later value and years in
 * that order, then writes the resulting rate on the same screen and pauses. The figures live in a
 * local variable, so each visit starts afresh.
 */
#include "calc/growth_finder.h"

#include <array>
#include <string_view>

#include "forms/form_figure.h"
#include "forms/prompts.h"
#include "reports/growth_report.h"

namespace quorvel {

namespace {

// The labels are the sixth, eighth and tenth strings, matching rows 6, 8 and 10 below, so lines
// and places must move together.
constexpr std::array<std::string_view, 10> FormLines{{
    "",
    "       ┌──────────────────────────────────────────────────────────────┐",
    "       │   Calculates annual compound interest and/or growth rate     │",
    "       └──────────────────────────────────────────────────────────────┘",
    "",
    "Cost of investment....................",
    "",
    "Present/Future value of investment....",
    "",
    "Number of years investment held.......",
}};

// Each figure is read at column 40 of its label's row.
constexpr FormPlace CostPlace{6, 40};
constexpr FormPlace LaterValuePlace{8, 40};
constexpr FormPlace YearsHeldPlace{10, 40};

}  // namespace

void GrowthFinder(Session& session) {
  Console& console = session.console;
  showForm(console, FormLines);

  // The working values of one visit, all zero when it starts.
  GrowthEntries entries;
  entries.cost = readFigure(console, CostPlace, EntryKind::Double, PIC_MONEY).asDouble();
  entries.laterValue = readFigure(console, LaterValuePlace, EntryKind::Double, PIC_MONEY).asDouble();
  entries.yearsHeld = readFigure(console, YearsHeldPlace, EntryKind::Single, PIC_DECIMAL).asSingle();

  // A missing figure ends the visit here, before a rate is worked out.
  if (!entriesPresent(console, {entries.cost, entries.laterValue, entries.yearsHeld})) return;
  writeGrowthAnswer(console, Destination::Screen, entries, findAnnualGrowth(entries));
  ContinuePause(console);
}

}  // namespace quorvel
