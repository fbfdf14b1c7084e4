#pragma once
// How much of a large random sample a test compares.

#include <cstdlib>

namespace quorvel::testing {

// 1, all of it, unless QUORVEL_SAMPLE_SHARE says 1 in N. The cross-built
// tests run under an emulator at a tenth of the speed, and set it there;
// every native build compares the whole sample.
inline int sampleShare() {
  const char* given = std::getenv("QUORVEL_SAMPLE_SHARE");
  const int share = given == nullptr ? 1 : std::atoi(given);
  return share >= 1 ? share : 1;
}

}  // namespace quorvel::testing
