#include "app/menu.h"

#include <algorithm>
#include <array>
#include <string>

#include "calc/growth_finder.h"
#include "calc/mortgage_comparison.h"
#include "calc/mortgage_schedule.h"
#include "calc/savings_projection.h"
#include "core/program_end.h"
#include "core/utf8.h"
#include "forms/prompts.h"
#include "forms/title_box.h"
#include "pages/essay_pages.h"
#include "pages/instruction_pages.h"

namespace quorvel {

namespace {

struct MenuEntry {
  KeyText key;        // drawn before the title, and the one key that picks the entry
  const char* title;  // drawn after "<key>..."
  Feature feature;    // null for the entry that ends the program
  // The entry without a feature. A flag of its own, since a function's
  // address is no constant for the static_assert in a sanitizer build.
  bool endsProgram = false;
};

// The menu as drawn, top to bottom; the prompt names the keys in this order.
constexpr std::array<MenuEntry, 7> MenuEntries{{
    {U'1', "Financial Calculator.", SavingsProjection},
    {U'2', "Find Annual Compound growth", GrowthFinder},
    {U'3', "Mortgage Comparisons", MortgageComparison},
    {U'4', "Mortgage Detailed", MortgageSchedule},
    {U'5', "How to use the Calculator", InstructionPages},
    {U'6', "Quorvel", EssayPages},
    {U'7', "End Program", nullptr, true},
}};

static_assert(std::count_if(MenuEntries.begin(), MenuEntries.end(),
                            [](const MenuEntry& entry) { return entry.endsProgram; }) == 1,
              "exactly one entry ends the program");

constexpr KeyText EndKey =
    std::find_if(MenuEntries.begin(), MenuEntries.end(), [](const MenuEntry& entry) {
      return entry.endsProgram;
    })->key;

constexpr const char* MenuIndent = "                     ";        // 21 spaces
constexpr const char* PromptIndent = "                         ";  // 25 spaces

// "Enter 1, 2, 3, 4, 5, 6 or 7 ": the keys of the table in its order; the
// last space is where the cursor waits.
std::string menuPrompt() {
  std::string prompt = std::string(PromptIndent) + "Enter ";
  for (size_t i = 0; i < MenuEntries.size(); ++i) {
    if (i > 0) prompt += i + 1 < MenuEntries.size() ? ", " : " or ";
    appendUtf8(prompt, MenuEntries[i].key);
  }
  return prompt + " ";
}

// Any key but an entry's rings the bell and is forgotten.
const MenuEntry& readMenuChoice(Console& console) {
  for (;;) {
    const KeyText key = readKey(console);
    for (const MenuEntry& entry : MenuEntries) {
      if (entry.key == key) return entry;
    }
    console.soundBell();
  }
}

// After a fault or a printer failure: its message at the cursor, what became
// of the printout, and the pause, so the user reads them before the menu. A
// message that names a file or quotes lp may be longer than a row.
void reportFailure(Console& console, const std::string& message) {
  console.printWrapped(Destination::Screen, message);
  for (const std::string& printout : console.abandonUnfinishedPrintJob()) {
    console.printWrapped(Destination::Screen, printout);
  }
  ContinuePause(console);
  // A feature may have stopped inside a band of its own (a table's); the
  // menu is drawn as after any feature.
  console.setWholeScreenViewport();
}

// Runs one feature and prints its printout. An arithmetic fault or a printer
// failure ends the feature, not the run: nothing after it is shown or
// printed, and nothing half-printed reaches the printer; what the feature's
// completed calculations printed is printed.
void runFeature(Session& session, Feature feature) {
  bool featureDone = false;
  try {
    feature(session);
    featureDone = true;
    // One printout is one print job: it is printed, whole, when its feature
    // is done.
    session.console.closePrintJob();
  } catch (const Failure& failure) {
    // The feature is done with its screen when its printout fails: the
    // message stands on a clear one.
    if (featureDone) session.console.clearViewport();
    reportFailure(session.console, failure.message());
  }
}

}  // namespace

KeyText mainMenuEndKey() { return EndKey; }

void drawMainMenu(Console& console) {
  console.clearViewport();
  printTitleBox(console);
  for (int i = 0; i < 3; ++i) console.printLine(Destination::Screen, "");
  for (const MenuEntry& entry : MenuEntries) {
    std::string line = MenuIndent;
    appendUtf8(line, entry.key);
    console.printLine(Destination::Screen, line + "..." + entry.title);
    console.printLine(Destination::Screen, "");
  }
  console.printLine(Destination::Screen, "");
  console.printText(Destination::Screen, menuPrompt(), LineEnding::Stay);
}

void runMainMenu(Session& session) {
  Console& console = session.console;
  for (;;) {
    drawMainMenu(console);
    const MenuEntry& choice = readMenuChoice(console);
    if (choice.key == EndKey) endProgram(console);
    runFeature(session, choice.feature);
  }
}

void endProgram(Console& console) {
  console.clearViewport();
  console.present();
  throw ProgramEnd(EndReason::Exit, "");
}

}  // namespace quorvel
