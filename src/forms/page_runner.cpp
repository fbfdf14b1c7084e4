#include "forms/page_runner.h"

#include "forms/prompts.h"

namespace quorvel {

namespace {

constexpr std::string_view PrintingNotice = "                      Printing, wait until finished";

// One page from the cursor, each line ended with a new line.
void showPage(Console& console, const ScreenPage& page) {
  if (page.heading != nullptr) page.heading(console);
  for (const PageLine& line : page.lines) {
    if (line.place.row != 0) console.placeCursor(line.place.row, line.place.column);
    console.printLine(Destination::Screen, line.text);
  }
}

}  // namespace

void showPages(Console& console, std::span<const ScreenPage> pages) {
  console.clearViewport();
  for (const ScreenPage& page : pages) {
    showPage(console, page);
    ContinuePause(console);
  }
}

void printLines(Console& console, std::span<const std::string_view> lines) {
  console.printLines(Destination::Printer, lines);
}

void showPrintingNotice(Console& console) {
  console.printLine(Destination::Screen, "");
  console.printLine(Destination::Screen, PrintingNotice);
}

}  // namespace quorvel
