#pragma once
// The system's print spooler: each job is one run of
//   lp -s -t QUORVEL
// (fixed arguments, no shell: nothing a user types reaches the command),
// leader of its own process group, started on a whole printout, which it
// reads from the spool file as its input; what it says comes through a
// pipe. While it runs, a crash kills it (setOpenPrintJob).

#include <memory>

#include "platform/spooler.h"

namespace quorvel {

std::unique_ptr<Spooler> lpSpooler();

}  // namespace quorvel
