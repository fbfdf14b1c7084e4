/*
 * Prints the box row by row from wherever the cursor stands, so the caller chooses its place by
 * positioning the cursor first.
 */
#include "forms/title_box.h"

namespace quorvel {

void printTitleBox(Console& console) {
  for (const char* line : {"                     ┌───────────────────────────────────┐",
                           "                     │              QUORVEL              │ ",
                           "                     └───────────────────────────────────┘ "}) {
    console.printLine(Destination::Screen, line);
  }
}

}  // namespace quorvel
