#pragma once
// Menu entry 5, "How to use the Calculator": the instructions, shown as
// seven pages or printed.

#include "forms/session.h"

namespace quorvel {

void InstructionPages(Session& session);

}  // namespace quorvel
