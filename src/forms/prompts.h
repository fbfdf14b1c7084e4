#pragma once
// The small screens every feature shares, and the check of a form's entries.

#include <initializer_list>
#include <string_view>

#include "console/keys.h"
#include "forms/session.h"

namespace quorvel {

// "Do you want a printout..." at the top row; "y" or "Y" sets the
// printoutFlag to 1, any other key to 0. Leaves the question on the screen.
// When the printer says there is nowhere to print, "y" is answered under the
// question with why and the way out, held by the pause, and the flag stays 0.
void PrintoutQuestion(Session& session);

// "Press <ENTER> to Continue ? " at row 25, column 25; any line without a
// comma; then the viewport and row 25 are cleared.
void ContinuePause(Console& console);

// An error line at row 20, column 14, then the pause without the clearing.
void ErrorNotice(Console& console, std::string_view text);

// ErrorNotice with "Error, there must be numbers entered in 1, 2, and 3".
void EntryErrorNotice(Console& console);

// A form's check before it calculates: true when no entry is zero, else the
// EntryErrorNotice and false. {1000, 10, 25} -> true; {1000, 0, 25} -> false.
bool entriesPresent(Console& console, std::initializer_list<double> entries);

// " Do you wish to do another calculation (Yes or <ENTER>)" at row 25,
// column 13; gives the key, upper-cased.
KeyText AnotherCalculationPrompt(Console& console);

}  // namespace quorvel
