#pragma once
// Whole-screen assertions with a diff that names the differing rows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "support/memory_printer.h"
#include "support/scripted_terminal.h"

namespace quorvel::testing {

// The text without its trailing spaces: "ab  " -> "ab", "  " -> "".
std::string trimRight(std::string text);

// Row `row` without its trailing blanks (cells that are spaces).
std::string trimmedRow(const ScreenModel& screen, int row);
std::vector<std::string> trimmedRows(const ScreenModel& screen);

// Row `row` (from 1) of a frame without its trailing blanks; rows first to last.
std::string frameRow(const Frame& frame, int row);
std::vector<std::string> frameRows(const Frame& frame, int first, int last);

// Compares all 25 rows, trailing blanks ignored; rows beyond `expected` must
// be blank. Fails with the differing rows shown side by side.
::testing::AssertionResult screenMatches(const ScreenModel& screen,
                                         const std::vector<std::string>& expected);
::testing::AssertionResult frameMatches(const Frame& frame, const std::vector<std::string>& expected);

#define EXPECT_SCREEN(screen, ...) EXPECT_TRUE(::quorvel::testing::screenMatches(screen, __VA_ARGS__))

// A console wired to a scripted terminal and a memory printer.
struct TestConsole {
  ScriptedTerminal terminal;
  MemoryPrinter printer;
  Console console{terminal, printer};
};

}  // namespace quorvel::testing
