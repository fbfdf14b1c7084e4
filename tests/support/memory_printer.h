#pragma once
// A printer for tests: keeps every byte and the jobs as they were closed.

#include <string>
#include <vector>

#include "console/printer.h"

namespace quorvel::testing {

class MemoryPrinter : public Printer {
 public:
  void write(std::string_view bytes) override { current_.append(bytes); }
  void closeJob() override {
    if (!current_.empty()) jobs_.push_back(current_);
    current_.clear();
  }

  // Bytes of the job still open.
  const std::string& openJob() const { return current_; }
  const std::vector<std::string>& jobs() const { return jobs_; }
  // Everything sent, closed jobs first.
  std::string allBytes() const {
    std::string all;
    for (const auto& job : jobs_) all += job;
    return all + current_;
  }

 private:
  std::string current_;
  std::vector<std::string> jobs_;
};

// Splits printer bytes at CR LF; a trailing unterminated line is kept.
std::vector<std::string> printerLines(const std::string& bytes);

}  // namespace quorvel::testing
