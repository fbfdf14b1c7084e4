#pragma once
// The system's print spooler: each job is one run of
//   lp -s -t QUORVEL
// (fixed arguments, no shell: nothing a user types reaches the command),
// leader of its own process group, started on a whole printout, which it
// reads from the spool file as its input; what it says comes through a
// pipe. While it runs, a crash kills it (setOpenPrintJob).

// Where a job goes is asked of
//   lpstat -d
// in the C locale, whose answer is read, not shown.

#include <memory>
#include <string_view>

#include "platform/spooler.h"

namespace quorvel {

std::unique_ptr<Spooler> lpSpooler();

// Whether what lpstat -d said (in the C locale) names a default destination:
// "system default destination: office\n" -> true,
// "no system default destination\n" -> false, "lpstat: Bad request\n" -> false.
bool namesDefaultDestination(std::string_view lpstatSaid);

}  // namespace quorvel
