#include "pages/instruction_pages.h"

#include "forms/page_runner.h"
#include "forms/prompts.h"
#include "pages/instruction_text.h"

namespace quorvel {

void InstructionPages(Session& session) {
  Console& console = session.console;
  PrintoutQuestion(session);
  if (!session.printing()) {
    showPages(console, instructionScreenPages());
    return;
  }
  // The printer is fed its first, empty line before the notice appears, so a
  // printer that is not ready fails before "Printing" is shown.
  const auto printout = instructionPrintout();
  printLines(console, printout.first(1));
  showPrintingNotice(console);
  printLines(console, printout.subspan(1));
}

}  // namespace quorvel
