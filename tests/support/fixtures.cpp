/*
 * Reads a golden text from the fixture directory compiled in as QUORVEL_FIXTURE_DIR.
 */
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <fstream>

namespace quorvel::testing {

std::vector<std::string> fixtureRows(std::string_view name) {
  const std::string path = std::string(QUORVEL_FIXTURE_DIR) + "/" + std::string(name);
  std::ifstream file(path);
  std::vector<std::string> rows;
  for (std::string row; std::getline(file, row);) rows.push_back(row);
  // A file that never opened fails without reaching its end, so this catches it too; an empty file
  // passes.
  if (!file.eof()) ADD_FAILURE() << "cannot read the fixture " << path;
  return rows;
}

}  // namespace quorvel::testing
