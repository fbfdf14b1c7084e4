#pragma once
// A feature run on a test console from a script of keys, and the box the
// calculators draw round their titles.

#include <cstddef>
#include <string>
#include <string_view>

#include "forms/session.h"
#include "support/screen_asserts.h"

namespace quorvel::testing {

// Types `keys`, then runs `feature` until it returns (a ProgramEnd or Failure it throws
// reaches the test); the console is kept for the test to read.
struct FeatureRun {
  TestConsole t;
  Session session{t.console};

  FeatureRun(Feature feature, std::string_view keys);

  // What the user saw at key read `index` (from 0), and at the last one.
  const Frame& atRead(size_t index) const { return t.terminal.framesAtKeyReads().at(index); }
  const Frame& lastRead() const { return t.terminal.framesAtKeyReads().back(); }
  size_t reads() const { return t.terminal.framesAtKeyReads().size(); }
};

// The top or bottom edge of a calculator's title box: 7 blanks, `left`,
// 62 lines, `right`.
std::string boxEdge(const char* left, const char* right);

}  // namespace quorvel::testing
