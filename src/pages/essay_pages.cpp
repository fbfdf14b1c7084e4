#include "pages/essay_pages.h"

#include "forms/page_runner.h"
#include "forms/prompts.h"
#include "pages/essay_text.h"

namespace quorvel {

void EssayPages(Session& session) {
  Console& console = session.console;
  PrintoutQuestion(session);
  if (!session.printing()) {
    showPages(console, essayScreenPages());
    return;
  }
  showPrintingNotice(console);
  printLines(console, essayPrintout());
}

}  // namespace quorvel
