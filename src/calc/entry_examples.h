#pragma once
// The worked entry examples offered on the Financial Calculator form: an
// introduction, then, on request, ten pages below the form (rows 10 to 23),
// each a short description and six sample figures to copy into the form.

#include "console/console.h"
#include "console/keys.h"

namespace quorvel {

// Runs with the cursor below the form. May leave an example on rows 10 to 23
// and a message on row 25; always returns with the viewport at rows 1 to
// 25. The caller places the cursor itself.
void EntryExamples(Console& console);

// "Next Help Screen (Yes or <ENTER>)" at row 25, column 15. "Y" clears the
// example area for the next page; anything else keeps the page, sets the
// viewport to rows 1 to 25 and asks for the figures on row 25. Gives the
// key, upper-cased.
KeyText NextHelpScreenPrompt(Console& console);

}  // namespace quorvel
