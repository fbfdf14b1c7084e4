#pragma once
// Fixed reading pages: screen pages of lines, each held by a pause, and
// printouts of lines sent straight to the printer. The instruction pages and
// the essay are nothing but these tables; the loops that show them are here.

#include <cstdint>
#include <span>
#include <string_view>

#include "console/console.h"

namespace quorvel {

// Where a screen line is written: by default just below the previous one.
// A line with a row places the cursor there first, so a page can leave a
// run of rows empty without listing them.
struct PagePlace {
  int16_t row = 0;  // 0: continue below the previous line
  int16_t column = 1;
};

struct PageLine {
  std::string_view text;  // empty: an empty row
  PagePlace place{};
};

// One screen page. A page may open with a heading drawn by a function that
// other screens share (the menu's title box); its lines follow below it.
struct ScreenPage {
  std::span<const PageLine> lines;
  void (*heading)(Console&) = nullptr;
};

// Clears the viewport and shows the pages in turn, each held by ContinuePause
// (which clears it again), so every page starts at row 1, column 1.
void showPages(Console& console, std::span<const ScreenPage> pages);

// Sends the lines to the printer, each ended with CR LF.
void printLines(Console& console, std::span<const std::string_view> lines);

// An empty line and "Printing, wait until finished" below the printout
// question, which stays on the screen while the printout goes out.
void showPrintingNotice(Console& console);

}  // namespace quorvel
