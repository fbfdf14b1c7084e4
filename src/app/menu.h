#pragma once
// The main menu: the program's only loop, and the exit.

#include "console/keys.h"
#include "forms/session.h"

namespace quorvel {

// Draws the menu, reads keys until one of the menu's keys, runs its feature,
// draws the menu again. Returns only by ending the program (ProgramEnd), on
// the end key. An arithmetic fault or a printer failure (Failure) ends only
// the feature: its message at the cursor, the printout of the calculation
// under way abandoned (what the completed ones printed is printed), the
// pause, and the menu again.
[[noreturn]] void runMainMenu(Session& session);

// The key of the menu's entry that ends the program ("7...End Program" -> '7').
KeyText mainMenuEndKey();

// Clears the whole screen and ends the program with exit status 0.
[[noreturn]] void endProgram(Console& console);

// Draws the menu; the cursor is left, hidden, at row 22, column 54.
void drawMainMenu(Console& console);

}  // namespace quorvel
