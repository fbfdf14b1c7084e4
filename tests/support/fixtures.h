#pragma once
// Golden texts kept once, in tests/fixtures/, for the unit tests and the
// end-to-end tests alike.

#include <string>
#include <string_view>
#include <vector>

namespace quorvel::testing {

// The lines of tests/fixtures/<name>, one row each, without their line ends.
// A fixture that cannot be read fails the test that asked for it.
std::vector<std::string> fixtureRows(std::string_view name);

}  // namespace quorvel::testing
