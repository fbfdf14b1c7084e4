#pragma once
// Checks that something ends with a failure (an arithmetic fault, a printer
// failure), not with the end of the program.

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "core/program_end.h"

namespace quorvel::testing {

// Runs `action`, which must throw a Failure and, when `message` is given,
// one with that message.
template <class Action>
::testing::AssertionResult endsInFailure(Action&& action,
                                         std::optional<std::string_view> message = std::nullopt) {
  try {
    action();
  } catch (const Failure& failure) {
    if (message && failure.message() != *message) {
      return ::testing::AssertionFailure() << "failure \"" << failure.message() << "\", expected \"" << *message
                                           << "\"";
    }
    return ::testing::AssertionSuccess();
  } catch (const ProgramEnd&) {
    return ::testing::AssertionFailure() << "the program ended instead";
  }
  return ::testing::AssertionFailure() << "nothing failed";
}

}  // namespace quorvel::testing
