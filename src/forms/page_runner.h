#pragma once
// Fixed reading pages: screen pages of lines, each held by a pause, and
// printouts of lines sent straight to the printer. The instruction pages and
// the essay are nothing but these tables; the one run that shows or prints
// them is here.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "console/console.h"
#include "forms/session.h"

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

// The PrintoutQuestion, then either the screen pages in turn, each held by
// ContinuePause (so every page starts at row 1, column 1), or the printout:
// its first `printedBeforeNotice` lines, then an empty line and "Printing,
// wait until finished" below the question, then the rest of the lines.
// Lines sent ahead of the notice let a printer that is not ready fail before
// "Printing" is shown.
void showOrPrintPages(Session& session, std::span<const ScreenPage> pages,
                      std::span<const std::string_view> printout, std::size_t printedBeforeNotice);

}  // namespace quorvel
