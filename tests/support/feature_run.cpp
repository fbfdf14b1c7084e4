/*
 * Runs a feature to its end while the object is constructed, and builds expected box edges.
 */
#include "support/feature_run.h"

namespace quorvel::testing {

FeatureRun::FeatureRun(Feature feature, std::string_view keys) {
  // The script must be in place first, since the feature reads it during the call below.
  t.terminal.type(keys);
  feature(session);
}

std::string boxEdge(const char* left, const char* right) {
  std::string edge = std::string(7, ' ') + left;
  for (int i = 0; i < 62; ++i) edge += "─";
  return edge + right;
}

}  // namespace quorvel::testing
