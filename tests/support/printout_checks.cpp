/*
 * Scans printout bytes for malformed line ends and reports the first one as a gtest result.
 */
#include "support/printout_checks.h"

namespace quorvel::testing {

::testing::AssertionResult endsEveryLineWithCrLf(const std::string& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    const bool strayCr = bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n');
    const bool strayLf = bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r');
    if (strayCr || strayLf) return ::testing::AssertionFailure() << "stray line end at byte " << i;
  }
  // Empty output fails here too, and the size test keeps size() - 2 from wrapping around.
  if (bytes.size() < 2 || bytes.substr(bytes.size() - 2) != "\r\n") {
    return ::testing::AssertionFailure() << "the last line is not ended";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace quorvel::testing
