/*
 * Cuts captured printer bytes into separate lines for tests.
 */
#include "support/memory_printer.h"

namespace quorvel::testing {

std::vector<std::string> printerLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) break;
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  // After "a\r\n" start equals the size, so no empty last line is added.
  if (start < bytes.size()) lines.push_back(bytes.substr(start));
  return lines;
}

}  // namespace quorvel::testing
