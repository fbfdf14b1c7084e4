#pragma once
// Checks and doubles for printouts.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "console/printer.h"
#include "core/program_end.h"

namespace quorvel::testing {

// Every printer line ends with CR LF, and no CR or LF stands alone.
::testing::AssertionResult endsEveryLineWithCrLf(const std::string& bytes);

// A printer that fails on its first byte, as a printer that is switched off.
struct FailingPrinter : Printer {
  void write(std::string_view) override { throw Failure("Device fault"); }
  void closeJob() override {}
};

}  // namespace quorvel::testing
