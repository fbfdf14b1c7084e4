#pragma once
// The instructions' fixed texts: seven screen pages and the printout.

#include <span>
#include <string_view>

#include "forms/page_runner.h"

namespace quorvel {

std::span<const ScreenPage> instructionScreenPages();
// 117 printer lines, the first empty.
std::span<const std::string_view> instructionPrintout();

}  // namespace quorvel
