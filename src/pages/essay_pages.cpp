/*
 * Passes 0, so the printing notice appears before the first printer line.
 */
#include "pages/essay_pages.h"

#include "forms/page_runner.h"
#include "pages/essay_text.h"

namespace quorvel {

void EssayPages(Session& session) { showOrPrintPages(session, essayScreenPages(), essayPrintout(), 0); }

}  // namespace quorvel
