/*
 * Drives SpoolPrinter with a fake spooler and a fake lp, so that no process is started and no real
 * time passes. An LpBehaviour says what the fake does, and an LpRecord owned by the test collects
 * what happened to it. Text written to the printer is held until closeJob(), which has FakeSpooler
 * make a FakeLp; that reads the printout at once and then answers the printer's waits. The record
 * also holds the clock, which FakeLp::wait() moves, so time-outs can be compared exactly. The
 * fakes keep a reference to the record, which therefore has to outlive the printer.
 */
#include "platform/spool_printer.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
  // The default stands for the whole printout; 5 makes lp stop inside the first line.
  size_t reads = std::numeric_limits<size_t>::max();  // bytes of the printout it reads
  std::optional<int> status = 0;  // its wait status once it has read; nothing: it never ends
  // Only the pointer is kept, so a string built at run time has to outlive the fake.
  const char* says = "";          // what it writes to its output
  bool signalledWhileWaiting = false;  // a terminating signal comes at its first wait
  // With 0 the exit status is there at the first asking, before any wait.
  int waitsBeforeEnd = 0;              // how many waits it takes to end
  Spooler::Destination destination = Spooler::Destination::Known;  // its answer to where a job goes
};

// What the test sees of the fake lp.
struct LpRecord {
  int starts = 0;
  std::string received;
  bool killed = false;
  // Simulated time, starting at the clock's epoch.
  Spooler::Clock::time_point now{};
  std::string waits;  // "s" when the screen is shown, "w" for each wait of lp
};

class FakeLp : public SpoolerProcess {
 public:
  // Reads its input as lp does, from where it stands, when it starts.
  FakeLp(const LpBehaviour& behaviour, LpRecord& record, int printout) : behaviour_(behaviour), record_(record) {
    // Reads on until `reads` bytes are taken or the printout ends. The bytes are added to what
    // earlier runs received, so a test with two jobs sees both in order.
    char buffer[256];
    for (size_t left = behaviour.reads; left > 0;) {
      const ssize_t count = read(printout, buffer, std::min(left, sizeof buffer));
      if (count <= 0) break;
      record_.received.append(buffer, static_cast<size_t>(count));
      left -= static_cast<size_t>(count);
    }
  }

  // The order of the checks is the order of events: a signal at the first wait, then output until
  // it has been taken, then the end or a time-out. Waits that report a signal or output leave the
  // clock alone.
  Wake wait(int, std::chrono::milliseconds timeout) override {
    record_.waits += 'w';
    if (++waited_ == 1 && behaviour_.signalledWhileWaiting) return {.interrupted = true};
    if (!saidTaken_ && *behaviour_.says != '\0') return {.output = true};
    if (!behaviour_.status) {
      // An lp that never ends uses up all the time it is offered, so a single wait reaches the
      // printer's deadline.
      record_.now += timeout;
      return {};
    }
    // Each wait that reports the end costs one millisecond, which tells a short wait from a full
    // time-out.
    record_.now += 1ms;
    return {.ended = true};
  }

  // Gives its text once, cut to `room`; what does not fit is dropped and later calls return
  // nothing.
  std::string takeOutput(size_t room) override {
    if (saidTaken_) return "";
    saidTaken_ = true;
    return std::string(behaviour_.says).substr(0, room);
  }
  std::optional<int> exitStatus() override {
    // Interrupted waits count too. With 2, a signal at the first wait leaves lp running, and the
    // second wait brings its end.
    if (waited_ < behaviour_.waitsBeforeEnd) return std::nullopt;
    return behaviour_.status;
  }
  void kill() override { record_.killed = true; }

 private:
  LpBehaviour behaviour_;
  LpRecord& record_;
  bool saidTaken_ = false;
  int waited_ = 0;
};

class FakeSpooler : public Spooler {
 public:
  FakeSpooler(LpBehaviour behaviour, LpRecord& record, std::optional<StartFailure> startFailure)
      : behaviour_(std::move(behaviour)), record_(record), startFailure_(startFailure) {}

  // A refused start is counted as well; it fills in `failure` and returns null, so there is no
  // process to wait for or kill.
  std::unique_ptr<SpoolerProcess> start(int printout, StartFailure& failure) override {
    ++record_.starts;
    if (startFailure_) {
      failure = *startFailure_;
      return nullptr;
    }
    return std::make_unique<FakeLp>(behaviour_, record_, printout);
  }
  Clock::time_point now() const override { return record_.now; }
  Destination destination(std::chrono::milliseconds, int) override { return behaviour_.destination; }

 private:
  LpBehaviour behaviour_;
  LpRecord& record_;
  std::optional<StartFailure> startFailure_;
};

// Its function throws, as a terminating signal ends the program, so closeJob() is left by a
// ProgramEnd.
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
  } catch (const Failure& failure) {
    return failure.message();
  }
}

const std::string Job = "line one\r\nline two\r\n\f";
// waitpid() keeps the exit code in the second byte and a signal's number in the low bits, so 256
// means exit code 1, while a bare SIGKILL means ended by signal 9.
constexpr int Status1 = 1 << 8;  // exited with status 1, as waitpid() reports it

TEST(SpoolPrinterTest, LpStartsOnlyOnceTheJobIsClosedAndReadsAllOfIt) {
  LpRecord record;
  SpoolPrinter printer = printerFor({}, record);
  printer.write("line one\r\n");
  printer.write("line two\r\n");
  EXPECT_EQ(record.starts, 0) << "lp started on an unfinished printout";
  printer.write("\f");
  printer.closeJob();
  EXPECT_EQ(record.starts, 1);
  EXPECT_EQ(record.received, Job);
  EXPECT_FALSE(record.killed);
  printer.closeJob();  // nothing open: no job
  EXPECT_EQ(printJob(printer, "second"), "");
  EXPECT_EQ(record.starts, 2);  // one run of lp per job, each on its own printout
  // Only "second" is added: the first job's text is no longer in the spool.
  EXPECT_EQ(record.received, Job + "second");
}

TEST(SpoolPrinterTest, AnAbandonedJobNeverReachesLpAndIsSaidToBeUnprinted) {
  LpRecord record;
  SpoolPrinter printer = printerFor({}, record);
  EXPECT_EQ(printer.abandonJob(), "") << "no job was open";
  printer.write(Job);
  EXPECT_EQ(printer.abandonJob(), "The printout is abandoned: nothing of it is printed.");
  EXPECT_EQ(printer.abandonJob(), "") << "abandoned once";
  printer.closeJob();
  EXPECT_EQ(record.starts, 0);
  EXPECT_EQ(printJob(printer, "next"), "") << "the next printout is a job of its own";
  EXPECT_EQ(record.starts, 1);
  EXPECT_EQ(record.received, "next");
}

TEST(SpoolPrinterTest, EachFailureEndsTheProgramWithItsMessageAndLpKilled) {
  const char* noDestination = "lp: Error - no default destination available.\n";
  // Each run of white space is quoted as one space, so "lp: first second " takes 17 bytes and 143
  // of the 200 x's fill the quote to 160 before the dots.
  const std::string muchSaid = "lp:\tfirst\n\n  second " + std::string(200, 'x') + "\n";
  struct FailureCase {
    const char* what;
    LpBehaviour lp;
    std::string message;
  };
  // Where lp stopped reading changes the message: a time-out after 5 of the 21 bytes is told apart
  // from one after all of them, and a status of 0 is still a failure if part of the printout was
  // left unread.
  const FailureCase cases[] = {
      {"lp that never queues the job", {.status = std::nullopt},
       "Printer failure: printer not ready (time-out after lp had read the whole printout)"},
      {"lp that stops reading and never ends", {.reads = 5, .status = std::nullopt},
       "Printer failure: printer not ready (time-out)"},
      {"lp stopping to read, then ending well", {.reads = 5}, "Printer failure: input/output error (lp stopped reading)"},
      {"lp ending early with an error", {.reads = 5, .status = Status1, .says = noDestination},
       "Printer failure: device fault (lp exited with status 1): lp: Error - no default destination available."},
      {"lp failing once it has the job", {.status = Status1, .says = noDestination},
       "Printer failure: device fault (lp exited with status 1): lp: Error - no default destination available."},
      {"lp killed by a signal", {.status = SIGKILL}, "Printer failure: device fault (lp was ended by signal 9)"},
      {"lp whose end cannot be learnt", {.status = SpoolerProcess::UnknownExit},
       "Printer failure: device fault (lp's exit status cannot be learnt)"},
      {"lp saying much, over lines and tabs",
       {.status = Status1, .says = muchSaid.c_str()},  // quoted to 160 bytes
       "Printer failure: device fault (lp exited with status 1): lp: first second " + std::string(143, 'x') + "..."},
  };
  for (const FailureCase& c : cases) {
    LpRecord record;
    SpoolPrinter printer = printerFor(c.lp, record);
    EXPECT_EQ(printJob(printer, Job), c.message) << c.what;
    // Expected in every case, even where lp has already ended by itself.
    EXPECT_TRUE(record.killed) << c.what;
    printer.closeJob();  // the failed job is gone
    EXPECT_EQ(record.starts, 1) << c.what;
  }
}

TEST(SpoolPrinterTest, TheTimeOutComesThirtySecondsAfterLpWasStarted) {
  LpRecord record;
  SpoolPrinter printer = printerFor({.status = std::nullopt}, record);
  const auto started = record.now;
  printJob(printer, Job);
  // Holds exactly because the fake lp spends the whole time offered on the simulated clock; the
  // test itself does not wait.
  EXPECT_EQ(record.now - started, SpoolPrinter::ReadyTimeout);
}

TEST(SpoolPrinterTest, WhatIsDrawnIsShownBeforeEachWaitForLpAndOnlyThen) {
  const struct {
    const char* what;
    LpBehaviour lp;
    const char* waits;
  } cases[] = {
      {"lp taking the job at once and queueing it", {}, ""},
      {"lp that does not queue the job", {.status = std::nullopt}, "sw"},
  };
  for (const auto& c : cases) {
    LpRecord record;
    // The signal function does nothing here; the third member notes each showing in the same
    // string as the waits, so their order can be checked. "sw" is one showing and then the one
    // wait that uses up the time-out, and "" is an lp whose status was there without waiting.
    const WaitInterruption showing{-1, [] {}, [&record] { record.waits += 's'; }};
    SpoolPrinter printer(showing, std::make_unique<FakeSpooler>(c.lp, record, std::nullopt));
    printJob(printer, Job);
    EXPECT_EQ(record.waits, c.waits) << c.what;
  }
}

TEST(SpoolPrinterTest, AnLpThatCannotStartIsThePrinterFailure) {
  using Stage = Spooler::StartFailure::Stage;
  // The stage picks the wording: lp not starting is a missing printer port, while a pipe that
  // cannot be made is an input/output error.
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

TEST(SpoolPrinterTest, ASignalWhileLpTakesTheJobLetsItFinishForAWhileThenEndsTheProgram) {
  // In the first two cases the interrupted wait takes no time and the next one 1 ms, after which
  // lp's status is known. The third lp uses up the whole grace and is killed. An lp that fails
  // after the signal is killed too, but the signal's end is what closeJob() throws, not the
  // printer failure.
  const struct {
    const char* what;
    LpBehaviour lp;
    bool killed;
    Spooler::Clock::duration waited;
  } cases[] = {
      {"lp queueing the job soon after", {.signalledWhileWaiting = true, .waitsBeforeEnd = 2}, false, 1ms},
      {"lp failing soon after", {.status = Status1, .signalledWhileWaiting = true, .waitsBeforeEnd = 2}, true, 1ms},
      {"lp that never queues it", {.status = std::nullopt, .signalledWhileWaiting = true}, true,
       SpoolPrinter::SignalGrace},
  };
  for (const auto& c : cases) {
    LpRecord record;
    SpoolPrinter printer = printerFor(c.lp, record);
    printer.write(Job);
    const auto started = record.now;
    try {
      printer.closeJob();
      ADD_FAILURE() << c.what << ": the program went on after the signal";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.reason(), EndReason::Signal) << c.what;
    } catch (const Failure& failure) {
      ADD_FAILURE() << c.what << ": " << failure.message() << " instead of the signal's end";
    }
    EXPECT_EQ(record.received, Job) << c.what;
    EXPECT_EQ(record.killed, c.killed) << c.what;
    EXPECT_EQ(record.now - started, c.waited) << c.what;
    EXPECT_EQ(printer.abandonJob(), "") << c.what << ": the job is over";
  }
}

TEST(SpoolPrinterTest, AFailureAfterCompletedCalculationsPrintsThemAndDropsTheRest) {
  const std::string printed = "The printout is abandoned after the completed calculations: those are printed.";
  const struct {
    const char* what;
    std::vector<std::string> finished;  // each part marked whole after it is written
    LpBehaviour lp;
    std::string received;
    std::vector<std::string> told;
  } cases[] = {
      {"two calculations completed", {"first\r\n", "second\r\n"}, {}, "first\r\nsecond\r\n", {printed}},
      {"none completed", {}, {}, "", {"The printout is abandoned: nothing of it is printed."}},
      {"lp refusing the completed part", {"first\r\n"}, {.status = Status1}, "first\r\n",
       {"Printer failure: device fault (lp exited with status 1)"}},
  };
  for (const auto& c : cases) {
    LpRecord record;
    SpoolPrinter printer = printerFor(c.lp, record);
    for (const std::string& part : c.finished) {
      printer.write(part);
      // Moves the mark behind this part, so that all parts written so far count as whole.
      printer.keepSentSoFar();
    }
    printer.write("the calculation that failed\r\n");
    // The text up to the last mark goes to lp and the rest is dropped. If lp refuses the marked
    // part, only its failure is told, not that the part was printed.
    EXPECT_EQ(printer.abandonUnfinished(), c.told) << c.what;
    EXPECT_EQ(record.received, c.received) << c.what;
    EXPECT_EQ(printer.abandonUnfinished(), std::vector<std::string>{}) << c.what << ": the job is over";
    // The mark went with the job: the next one is printed whole or not at all.
    printer.write("next\r\n");
    // A mark left over from the last job would send part of this text to lp; instead there is one
    // message and nothing more is received.
    EXPECT_EQ(printer.abandonUnfinished().size(), 1u) << c.what;
    EXPECT_EQ(record.received, c.received) << c.what;
  }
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
    // An empty list means that printing can go ahead, so an unknown destination is treated like a
    // known one.
    EXPECT_EQ(printer.nowhereToPrint(), c.expected);
    EXPECT_EQ(record.starts, 0) << "asking where starts no job";
  }
}

}  // namespace
}  // namespace quorvel
