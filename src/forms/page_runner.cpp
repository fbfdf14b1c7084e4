/*
 * Asks the printout question once, then follows one of two routes: screen pages with a pause after
 * each, or printer lines with a notice on the screen partway through. A page's lines continue from
 * wherever its optional heading left the cursor.
 */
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

void showPages(Console& console, std::span<const ScreenPage> pages) {
  // Clears for the first page only; ContinuePause clears for the pages after it.
  console.clearViewport();
  for (const ScreenPage& page : pages) {
    showPage(console, page);
    ContinuePause(console);
  }
}

void showPrintingNotice(Console& console) {
  console.printLine(Destination::Screen, "");
  console.printLine(Destination::Screen, PrintingNotice);
}

}  // namespace

void showOrPrintPages(Session& session, std::span<const ScreenPage> pages,
                      std::span<const std::string_view> printout, std::size_t printedBeforeNotice) {
  Console& console = session.console;
  PrintoutQuestion(session);
  if (!session.printing()) {
    showPages(console, pages);
    return;
  }
  // The count must not exceed printout.size(), as first and subspan require; 0 puts the notice
  // ahead of the whole printout.
  console.printLines(Destination::Printer, printout.first(printedBeforeNotice));
  showPrintingNotice(console);
  console.printLines(Destination::Printer, printout.subspan(printedBeforeNotice));
}

}  // namespace quorvel
