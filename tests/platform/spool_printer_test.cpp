#include "platform/spool_printer.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/program_end.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;

// How the fake lp behaves.
struct LpBehaviour {
  size_t takesAtOnce = std::numeric_limits<size_t>::max();  // bytes one write takes before the pipe is full
  bool takesAgain = true;                                  // a full pipe drains once waited for
  size_t stopsReadingAfter = std::numeric_limits<size_t>::max();  // then writes fail with EPIPE
  int writeError = 0;                  // every write fails with this errno
  std::optional<int> status = 0;       // its wait status once its input is done; nothing: it never ends
  const char* says = "";               // what it writes to its output
  bool interruptedWhileWaiting = false;
  Spooler::Destination destination = Spooler::Destination::Known;  // its answer to where a job goes
};

// What the test sees of the fake lp.
struct LpRecord {
  int starts = 0;
  std::string received;
  bool inputClosed = false;
  bool killed = false;
  Spooler::Clock::time_point now{};
  std::string waits;  // "s" when the screen is shown, "w" for each wait of lp
};

class FakeLp : public SpoolerProcess {
 public:
  FakeLp(const LpBehaviour& behaviour, LpRecord& record) : behaviour_(behaviour), record_(record) {}

  long write(std::string_view bytes) override {
    if (behaviour_.writeError != 0) return failWith(behaviour_.writeError);
    if (record_.received.size() >= behaviour_.stopsReadingAfter) return failWith(EPIPE);
    if (full_) return failWith(EAGAIN);
    const size_t taken = std::min({bytes.size(), behaviour_.takesAtOnce,
                                   behaviour_.stopsReadingAfter - record_.received.size()});
    record_.received += bytes.substr(0, taken);
    full_ = taken == behaviour_.takesAtOnce;
    return static_cast<long>(taken);
  }
  void closeInput() override { record_.inputClosed = true; }

  Wake wait(Awaited awaited, int, std::chrono::milliseconds timeout) override {
    record_.waits += 'w';
    if (behaviour_.interruptedWhileWaiting) return {.interrupted = true};
    if (!saidTaken_ && *behaviour_.says != '\0') return {.output = true};
    const bool comes = awaited == Awaited::Input ? behaviour_.takesAgain : ended();
    if (!comes) {
      record_.now += timeout;
      return {};
    }
    record_.now += 1ms;
    full_ = false;
    return {.awaited = true};
  }

  std::string takeOutput() override {
    if (saidTaken_) return "";
    saidTaken_ = true;
    return behaviour_.says;
  }
  std::optional<int> exitStatus() override { return ended() ? behaviour_.status : std::nullopt; }
  void kill() override { record_.killed = true; }

 private:
  bool ended() const {
    const bool inputDone = record_.inputClosed || record_.received.size() >= behaviour_.stopsReadingAfter ||
                           behaviour_.writeError != 0;
    return inputDone && behaviour_.status.has_value();
  }
  long failWith(int error) {
    errno = error;
    return -1;
  }

  LpBehaviour behaviour_;
  LpRecord& record_;
  bool full_ = false;
  bool saidTaken_ = false;
};

class FakeSpooler : public Spooler {
 public:
  FakeSpooler(LpBehaviour behaviour, LpRecord& record, std::optional<StartFailure> startFailure)
      : behaviour_(std::move(behaviour)), record_(record), startFailure_(startFailure) {}

  std::unique_ptr<SpoolerProcess> start(StartFailure& failure) override {
    ++record_.starts;
    if (startFailure_) {
      failure = *startFailure_;
      return nullptr;
    }
    return std::make_unique<FakeLp>(behaviour_, record_);
  }
  Clock::time_point now() const override { return record_.now; }
  Destination destination(std::chrono::milliseconds, int) override { return behaviour_.destination; }

 private:
  LpBehaviour behaviour_;
  LpRecord& record_;
  std::optional<StartFailure> startFailure_;
};

const WaitInterruption EndsOnSignal{-1, [] { throw ProgramEnd(EndReason::Signal, "", SIGTERM); }};

SpoolPrinter printerFor(const LpBehaviour& behaviour, LpRecord& record,
                        std::optional<Spooler::StartFailure> startFailure = std::nullopt) {
  return SpoolPrinter(EndsOnSignal, std::make_unique<FakeSpooler>(behaviour, record, startFailure));
}

// Prints `text` as one job; the printer failure's message, or "" when the job printed.
std::string printJob(SpoolPrinter& printer, const std::string& text) {
  try {
    printer.write(text);
    printer.closeJob();
    return "";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.reason(), EndReason::Failure);
    return end.message();
  }
}

const std::string Job = "line one\r\nline two\r\n\f";
constexpr int Status1 = 1 << 8;  // exited with status 1, as waitpid() reports it

TEST(SpoolPrinterTest, AJobReachesLpWholeThroughAPipeThatFillsUp) {
  LpRecord record;
  SpoolPrinter printer = printerFor({.takesAtOnce = 3}, record);
  EXPECT_EQ(printJob(printer, Job), "");
  EXPECT_EQ(record.received, Job);
  EXPECT_TRUE(record.inputClosed);
  EXPECT_FALSE(record.killed);
  EXPECT_EQ(printJob(printer, "second"), "");
  EXPECT_EQ(record.starts, 2);  // one run of lp per job
}

TEST(SpoolPrinterTest, EachFailureEndsTheProgramWithItsMessageAndLpKilled) {
  const char* noDestination = "lp: Error - no default destination available.\n";
  const std::string muchSaid = "lp:\tfirst\n\n  second " + std::string(200, 'x') + "\n";
  struct FailureCase {
    const char* what;
    LpBehaviour lp;
    std::string message;
  };
  const FailureCase cases[] = {
      {"a pipe that stays full", {.takesAtOnce = 4, .takesAgain = false},
       "Printer failure: printer not ready (time-out)"},
      {"lp that never queues the job", {.status = std::nullopt}, "Printer failure: printer not ready (time-out)"},
      {"lp ending early with an error", {.stopsReadingAfter = 5, .status = Status1, .says = noDestination},
       "Printer failure: device fault (lp exited with status 1): lp: Error - no default destination available."},
      {"lp stopping to read, then ending well", {.stopsReadingAfter = 5},
       "Printer failure: input/output error (lp stopped reading)"},
      {"lp stopping to read and never ending", {.stopsReadingAfter = 5, .status = std::nullopt},
       "Printer failure: input/output error (lp stopped reading)"},
      {"a write that fails", {.writeError = EIO, .status = std::nullopt},
       "Printer failure: input/output error (Input/output error)"},
      {"lp failing once the job is closed", {.status = Status1, .says = noDestination},
       "Printer failure: device fault (lp exited with status 1): lp: Error - no default destination available."},
      {"lp killed by a signal", {.status = SIGKILL}, "Printer failure: device fault (lp was ended by signal 9)"},
      {"lp saying much, over lines and tabs",
       {.status = Status1, .says = muchSaid.c_str()},  // quoted to 160 bytes
       "Printer failure: device fault (lp exited with status 1): lp: first second " + std::string(143, 'x') + "..."},
  };
  for (const FailureCase& c : cases) {
    LpRecord record;
    SpoolPrinter printer = printerFor(c.lp, record);
    EXPECT_EQ(printJob(printer, Job), c.message) << c.what;
    EXPECT_TRUE(record.killed) << c.what;
  }
}

TEST(SpoolPrinterTest, TheTimeOutComesAfterThirtySecondsWithoutProgress) {
  LpRecord record;
  SpoolPrinter printer = printerFor({.takesAtOnce = 4, .takesAgain = false}, record);
  const auto started = record.now;
  EXPECT_EQ(printJob(printer, Job), "Printer failure: printer not ready (time-out)");
  EXPECT_EQ(record.now - started, SpoolPrinter::ReadyTimeout);
  EXPECT_EQ(record.received, Job.substr(0, 4));
}

TEST(SpoolPrinterTest, WhatIsDrawnIsShownBeforeEachWaitForLpAndOnlyThen) {
  const struct {
    const char* what;
    LpBehaviour lp;
    const char* waits;
  } cases[] = {
      {"lp taking the job at once and queueing it", {}, ""},
      {"a pipe that fills up twice", {.takesAtOnce = 8}, "swsw"},  // 22 bytes: 8, wait, 8, wait, 6
      {"lp that does not queue the job", {.status = std::nullopt}, "sw"},
  };
  for (const auto& c : cases) {
    LpRecord record;
    const WaitInterruption showing{-1, [] {}, [&record] { record.waits += 's'; }};
    SpoolPrinter printer(showing, std::make_unique<FakeSpooler>(c.lp, record, std::nullopt));
    printJob(printer, Job);
    EXPECT_EQ(record.waits, c.waits) << c.what;
  }
}

TEST(SpoolPrinterTest, AnLpThatCannotStartIsThePrinterFailure) {
  using Stage = Spooler::StartFailure::Stage;
  const std::pair<Spooler::StartFailure, std::string> cases[] = {
      {{Stage::Spawn, ENOENT}, "Printer failure: no printer port present (cannot start lp: No such file or directory)"},
      {{Stage::Pipe, EMFILE}, "Printer failure: input/output error (Too many open files)"},
  };
  for (const auto& [failure, message] : cases) {
    LpRecord record;
    SpoolPrinter printer = printerFor({}, record, failure);
    EXPECT_EQ(printJob(printer, Job), message);
    EXPECT_FALSE(record.killed);
  }
}

TEST(SpoolPrinterTest, ASignalWhileWaitingEndsTheProgramAndAbandoningKillsLp) {
  LpRecord record;
  SpoolPrinter printer = printerFor({.takesAtOnce = 4, .interruptedWhileWaiting = true}, record);
  try {
    printer.write(Job);
    ADD_FAILURE() << "the write went on after the signal";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.reason(), EndReason::Signal);
  }
  EXPECT_FALSE(record.killed);
  printer.abandonJob();
  EXPECT_TRUE(record.killed);
  EXPECT_FALSE(record.inputClosed);  // never closed: nothing is queued
}

TEST(SpoolPrinterTest, AnAbandonedJobIsKilledUnqueuedAndSaidToBeUnprinted) {
  LpRecord record;
  SpoolPrinter printer = printerFor({}, record);
  EXPECT_EQ(printer.abandonJob(), "") << "no job was open";
  printer.write(Job);
  EXPECT_EQ(printer.abandonJob(), "The printout is abandoned: nothing of it is printed.");
  EXPECT_TRUE(record.killed);
  EXPECT_FALSE(record.inputClosed);
  EXPECT_EQ(printer.abandonJob(), "") << "abandoned once";
  EXPECT_EQ(printJob(printer, Job), "") << "the next printout is a job of its own";
  EXPECT_EQ(record.starts, 2);
}

TEST(SpoolPrinterTest, OnlyASpoolerThatSaysItHasNoDestinationStandsInTheWay) {
  using Destination = Spooler::Destination;
  const std::vector<std::string> notice = {
      "There is no printer to print on: no default printer is set.",
      "Set one with  lpoptions -d NAME  (or PRINTER=NAME in the environment),",
      "or start QUORVEL with  --print-to FILE  to keep the printouts in a file."};
  const struct {
    Destination answer;
    std::vector<std::string> expected;
  } cases[] = {
      {Destination::Known, {}},
      {Destination::None, notice},
      {Destination::Unknown, {}},  // no answer in time: the printout goes ahead
  };
  for (const auto& c : cases) {
    LpRecord record;
    SpoolPrinter printer = printerFor({.destination = c.answer}, record);
    EXPECT_EQ(printer.nowhereToPrint(), c.expected);
    EXPECT_EQ(record.starts, 0) << "asking where starts no job";
  }
}

}  // namespace
}  // namespace quorvel
