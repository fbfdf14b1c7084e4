#pragma once
// Menu entry 3: ten rows of Canadian monthly payments, the amount, the rate
// or the term stepped from row to row (its figures in figures/comparison.h).
// Screen only; nothing is printed.

#include "forms/session.h"

namespace quorvel {

void MortgageComparison(Session& session);

}  // namespace quorvel
