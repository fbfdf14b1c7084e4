#pragma once
// A printer for tests: keeps every byte and the jobs as they were closed.

#include <string>
#include <vector>

#include "console/printer.h"
#include "core/program_end.h"

namespace quorvel::testing {

class MemoryPrinter : public Printer {
 public:
  void write(std::string_view bytes) override { current_.append(bytes); }
  void closeJob() override {
    if (!current_.empty() && !closingFailure_.empty()) {
      current_.clear();
      throw Failure(closingFailure_);
    }
    if (!current_.empty()) jobs_.push_back(current_);
    current_.clear();
    finished_ = 0;
  }
  // An open job's bytes are dropped, and counted among the abandoned.
  std::string abandonJob() override {
    if (current_.empty()) return "";
    current_.clear();
    finished_ = 0;
    ++abandoned_;
    return "(the printout abandoned)";
  }
  void keepSentSoFar() override { finished_ = current_.size(); }
  // The finished part is closed as a job of its own, the rest dropped.
  std::vector<std::string> abandonUnfinished() override {
    if (finished_ == 0) return Printer::abandonUnfinished();
    current_.resize(finished_);
    closeJob();
    return {"(the finished part printed)"};
  }
  std::vector<std::string> nowhereToPrint() override { return nowhere_; }

  // From now on a job with bytes fails as it is closed, with this message,
  // as a spooler that refuses the whole printout does.
  void failWhenClosing(std::string message) { closingFailure_ = std::move(message); }
  // What nowhereToPrint() is to say from now on (empty: there is a printer).
  void standInTheWay(std::vector<std::string> notice) { nowhere_ = std::move(notice); }
  int abandonedJobs() const { return abandoned_; }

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
  std::vector<std::string> nowhere_;
  std::string closingFailure_;
  size_t finished_ = 0;  // the open job's bytes that keepSentSoFar() marked whole
  int abandoned_ = 0;
};

// Splits printer bytes at CR LF; a trailing unterminated line is kept.
std::vector<std::string> printerLines(const std::string& bytes);

}  // namespace quorvel::testing
