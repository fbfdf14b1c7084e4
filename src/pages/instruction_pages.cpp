#include "pages/instruction_pages.h"

#include "forms/page_runner.h"
#include "pages/instruction_text.h"

namespace quorvel {

// The printer is fed its first, empty line before the notice appears.
void InstructionPages(Session& session) {
  showOrPrintPages(session, instructionScreenPages(), instructionPrintout(), 1);
}

}  // namespace quorvel
