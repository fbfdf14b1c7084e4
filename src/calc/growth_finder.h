#pragma once
// Menu entry 2: the annual compound rate that turns a cost into a later
// value over a number of years (its figures in figures/growth.h).

#include "forms/session.h"

namespace quorvel {

// The form, the answer in one sentence on row 12, a pause, back to the menu.
void GrowthFinder(Session& session);

}  // namespace quorvel
