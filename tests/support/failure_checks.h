#pragma once
// Checks that something ends the program with a failure.

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "core/program_end.h"

namespace quorvel::testing {

// Runs `action`, which must end the program with EndReason::Failure and, when
// `message` is given, that failure message.
template <class Action>
::testing::AssertionResult endsInFailure(Action&& action,
                                         std::optional<std::string_view> message = std::nullopt) {
  try {
    action();
  } catch (const ProgramEnd& end) {
    if (end.reason() != EndReason::Failure) {
      return ::testing::AssertionFailure() << "the program ended, but not by a failure";
    }
    if (message && end.message() != *message) {
      return ::testing::AssertionFailure() << "failure \"" << end.message() << "\", expected \"" << *message
                                           << "\"";
    }
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "the program did not end";
}

}  // namespace quorvel::testing
