#pragma once
// Menu entry 6: the essay that bears the program's title, shown as thirteen
// pages or printed.

#include "forms/session.h"

namespace quorvel {

void EssayPages(Session& session);

}  // namespace quorvel
