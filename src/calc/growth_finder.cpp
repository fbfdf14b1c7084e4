#include "calc/growth_finder.h"

#include <array>
#include <string_view>

#include "console/print_picture.h"
#include "forms/form_figure.h"
#include "forms/prompts.h"

namespace quorvel {

namespace {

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

// The working values of one visit, all zero when it starts.
struct GrowthForm {
  double cost = 0;
  double laterValue = 0;
  float yearsHeld = 0;
};

}  // namespace

AnnualGrowth findAnnualGrowth(double cost, double laterValue, float yearsHeld) {
  AnnualGrowth growth;
  const Extended reciprocalYears = divide(1, yearsHeld);
  const Extended ratio = divide(laterValue, cost);
  const Extended logRatio = naturalLog(ratio);
  growth.logGrowth = roundToDouble(reciprocalYears * logRatio);
  // From the stored double, not from the extended product.
  const Extended growthFactor = exponential(growth.logGrowth);
  growth.growthFraction = roundToSingle(growthFactor - 1);
  growth.growthPercent = roundToSingle(Extended(growth.growthFraction) * 100);
  return growth;
}

void GrowthFinder(Session& session) {
  Console& console = session.console;
  showForm(console, FormLines);

  GrowthForm form;
  form.cost = readFigure(console, CostPlace, EntryKind::Double, PIC_MONEY).asDouble();
  form.laterValue = readFigure(console, LaterValuePlace, EntryKind::Double, PIC_MONEY).asDouble();
  form.yearsHeld = readFigure(console, YearsHeldPlace, EntryKind::Single, PIC_DECIMAL).asSingle();

  if (!entriesPresent(console, {form.cost, form.laterValue, form.yearsHeld})) return;
  const AnnualGrowth growth = findAnnualGrowth(form.cost, form.laterValue, form.yearsHeld);
  console.printLine(Destination::Screen, "");
  printWithPicture(console, Destination::Screen, PIC_GROWTH_RESULT,
                   {form.cost, growth.growthPercent, form.yearsHeld, form.laterValue}, LineEnding::NewLine);
  ContinuePause(console);
}

}  // namespace quorvel
