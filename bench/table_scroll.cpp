// A table that scrolls the band of rows 11 to 23 one row a frame, on the real
// terminal: run by run_bench.py in a pseudo-terminal, which counts the bytes
// each frame costs. The calculators page their tables (twelve rows on the
// thirteen-row band, then a pause that clears it), so a row never scrolls
// the band in its own frame there; this program does exactly that, through
// the same print statements, pictures and terminal, to show what a scroll
// costs on the wire.
//
// Rows 1 to 10 hold the first ten rows of a projection; then the band is set
// to rows 11 to 23 and every further row is written into it and shown, and
// the program waits for a key. The band is full from the fourteenth row on.
// Any key shows the next row; "q" ends.

#include <cstdlib>

#include "figures/projection.h"
#include "console/console.h"
#include "console/print_picture.h"
#include "core/program_end.h"
#include "platform/terminal_run.h"

namespace {

using quorvel::Console;
using quorvel::Destination;
using quorvel::LineEnding;

constexpr quorvel::Integer FixedRows = 10;
constexpr quorvel::Integer LastYear = 200;

void printRow(Console& console, const quorvel::ProjectionRow& row) {
  quorvel::printWithPicture(console, Destination::Screen, quorvel::PIC_PROJECTION_ROW,
                            {row.year, row.invested, row.income, row.value}, LineEnding::NewLine);
}

void scrollTable(Console& console) {
  const quorvel::ProjectionState projection =
      quorvel::beginProjection({1200, 1200, 10, 0, static_cast<float>(LastYear), 0});
  console.setViewport(1, 25);
  console.clearViewport();
  const auto showRow = [&](const quorvel::ProjectionRow& row) {
    if (row.year == FixedRows + 1) console.setViewport(11, 23);
    printRow(console, row);
  };
  const auto waitAfterScroll = [&](const quorvel::ProjectionRow& row) {
    if (row.year <= FixedRows) return;
    const quorvel::KeyEvent key = console.readKeyEvent();
    if (key == quorvel::KeyEvent::of(U'q')) throw quorvel::ProgramEnd(quorvel::EndReason::Exit, "");
  };
  quorvel::forEachProjectionYear(projection, showRow, waitAfterScroll);
}

}  // namespace

int main() { return quorvel::runOnTerminal(scrollTable); }
