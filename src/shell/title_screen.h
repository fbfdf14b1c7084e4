#pragma once

#include "console/console.h"

namespace quorvel {

// The four boxes of the title screen, held by ContinuePause; shown once at start.
void showTitleScreen(Console& console);

}  // namespace quorvel
