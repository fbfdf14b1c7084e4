#include "app/menu.h"

#include <array>

#include "calc/growth_finder.h"
#include "calc/mortgage_comparison.h"
#include "calc/mortgage_schedule.h"
#include "calc/savings_projection.h"
#include "console/keys.h"
#include "core/program_end.h"
#include "forms/title_box.h"
#include "pages/essay_pages.h"
#include "pages/instruction_pages.h"

namespace quorvel {

namespace {

struct MenuEntry {
  KeyText key;
  const char* text;
  Feature feature;
};

constexpr std::array<MenuEntry, 6> FeatureEntries{{
    {U'1', "1...Financial Calculator.", SavingsProjection},
    {U'2', "2...Find Annual Compound growth", GrowthFinder},
    {U'3', "3...Mortgage Comparisons", MortgageComparison},
    {U'4', "4...Mortgage Detailed", MortgageSchedule},
    {U'5', "5...How to use the Calculator", InstructionPages},
    {U'6', "6...Quorvel", EssayPages},
}};

constexpr const char* EndEntryText = "7...End Program";
constexpr const char* MenuIndent = "                     ";  // 21 spaces
constexpr const char* MenuPrompt = "                         Enter 1, 2, 3, 4, 5, 6 or 7 ";

KeyText readMenuChoice(Console& console) {
  for (;;) {
    const KeyText key = readKey(console);
    const double choice = numericValue(key);
    if (choice >= 1 && choice <= 7) return key;
    console.soundBell();
  }
}

}  // namespace

void drawMainMenu(Console& console) {
  console.clearViewport();
  printTitleBox(console);
  for (int i = 0; i < 3; ++i) console.printLine(Destination::Screen, "");
  for (const MenuEntry& entry : FeatureEntries) {
    console.printLine(Destination::Screen, std::string(MenuIndent) + entry.text);
    console.printLine(Destination::Screen, "");
  }
  console.printLine(Destination::Screen, std::string(MenuIndent) + EndEntryText);
  console.printLine(Destination::Screen, "");
  console.printLine(Destination::Screen, "");
  console.printText(Destination::Screen, MenuPrompt, LineEnding::Stay);
}

void runMainMenu(Session& session) {
  Console& console = session.console;
  for (;;) {
    drawMainMenu(console);
    const KeyText choice = readMenuChoice(console);
    if (choice == U'7') endProgram(console);
    for (const MenuEntry& entry : FeatureEntries) {
      if (entry.key == choice) entry.feature(session);
    }
    // One printout is one print job: it is printed when its feature is done.
    console.closePrintJob();
  }
}

void endProgram(Console& console) {
  console.clearViewport();
  console.present();
  throw ProgramEnd(EndReason::Exit, "");
}

}  // namespace quorvel
