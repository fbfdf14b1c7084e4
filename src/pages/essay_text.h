#pragma once
// The essay's fixed texts: thirteen screen pages and the printout.

#include <span>
#include <string_view>

#include "forms/page_runner.h"

namespace quorvel {

// Thirteen pages; the first opens with the main menu's title box.
std::span<const ScreenPage> essayScreenPages();
// 177 printer lines, the first two empty.
std::span<const std::string_view> essayPrintout();

}  // namespace quorvel
