#include "pages/essay_pages.h"

#include "pages/essay_text.h"
#include "pages/page_runner.h"
#include "shell/prompts.h"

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
