#pragma once
// The system's print spooler: each job is one run of
//   lp -s -t QUORVEL
// (fixed arguments, no shell: nothing a user types reaches the command),
// leader of its own process group, fed through a pipe; what it says is kept
// from a second pipe. While it runs, a crash kills it (setOpenPrintJob).

#include <memory>

#include "platform/spooler.h"

namespace quorvel {

std::unique_ptr<Spooler> lpSpooler();

}  // namespace quorvel
