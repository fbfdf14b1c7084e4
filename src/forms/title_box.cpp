#include "forms/title_box.h"

namespace quorvel {

void printTitleBox(Console& console) {
  for (const char* line : {"                     ┌───────────────────────────────────┐",
                           "                     │              QUORVEL              │ ",
                           "                     └───────────────────────────────────┘ "}) {
    console.printText(Destination::Screen, line, LineEnding::NewLine);
  }
}

}  // namespace quorvel
