#pragma once
// What a feature receives: the console and the printoutFlag, the two pieces
// of state that outlive a feature.

#include "console/console.h"

namespace quorvel {

struct Session {
  Console& console;
  // 0 or 1, set afresh by every PrintoutQuestion; printer lines are sent only
  // while it is 1. A single-precision value like the other working figures,
  // tested against exactly 1.
  float printoutFlag = 0.0f;

  bool printing() const { return printoutFlag == 1.0f; }
};

// A menu entry's feature: runs to its end, including any repetitions it offers.
using Feature = void (*)(Session&);

}  // namespace quorvel
