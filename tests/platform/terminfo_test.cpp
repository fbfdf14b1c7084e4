/*
 * Compares what missingScreenCapabilities says of installed terminal entries with the expected
 * text, which is empty for an entry that lacks nothing.
 */
#include "platform/terminfo.h"

#include <gtest/gtest.h>

#include "platform/installed_entry.h"

namespace quorvel {
namespace {

TEST(Terminfo, EntriesWithoutCursorAddressingOrClearingAreNamedForWhatTheyLack) {
  const struct {
    const char* terminalType;
    const char* lacking;
  } cases[] = {
      {"dumb", "cannot address the cursor or clear the screen"},
      {"glasstty", "cannot address the cursor"},
      {"avatar", "cannot clear the screen"},
      {"xterm-256color", ""},
      {"tmux-256color", ""},
      {"screen", ""},
      {"linux", ""},
      {"vt100", ""},
  };
  for (const auto& [terminalType, lacking] : cases) {
    // The type is streamed so that a failure names its entry; the loop still goes on to the
    // others.
    EXPECT_EQ(testing::fromInstalledEntry(terminalType, missingScreenCapabilities), lacking) << terminalType;
  }
}

}  // namespace
}  // namespace quorvel
