#pragma once
// Menu entry 1, the Financial Calculator: the printout question, a six-line
// form with the entry examples below it, then the projection as a table of
// one row per year, twelve rows a page under a fixed header, closed by a
// rule and a totals line; every table line also printed when asked for.

#include "forms/session.h"

namespace quorvel {

// Runs calculations until the user declines another; leaves the
// viewport at rows 1 to 25.
void SavingsProjection(Session& session);

}  // namespace quorvel
