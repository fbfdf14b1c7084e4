#pragma once
// The boxed title that heads the main menu and the essay's first page.

#include "console/console.h"

namespace quorvel {

// Three rows from the cursor, each ended with a new line.
void printTitleBox(Console& console);

}  // namespace quorvel
