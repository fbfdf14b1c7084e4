#pragma once
// The main menu: the program's only loop, and the exit.

#include "forms/session.h"

namespace quorvel {

// Draws the menu, reads keys until "1" to "7", runs the feature, draws the
// menu again. Returns only by ending the program (ProgramEnd).
[[noreturn]] void runMainMenu(Session& session);

// Clears the whole screen and ends the program with exit status 0.
[[noreturn]] void endProgram(Console& console);

// Draws the menu; the cursor is left, hidden, at row 22, column 54.
void drawMainMenu(Console& console);

}  // namespace quorvel
