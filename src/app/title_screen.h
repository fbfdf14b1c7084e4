#pragma once

#include <string>
#include <vector>

#include "console/console.h"

namespace quorvel {

// The four boxes of the title screen, held by ContinuePause; shown once at start.
void showTitleScreen(Console& console);

// Rows 1 to 19 of the title screen as printed, one text per row (UTF-8).
std::vector<std::string> titleScreenLines();

}  // namespace quorvel
