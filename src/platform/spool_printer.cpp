/*
 * Gathers a print job's bytes in a spool and, when the job is closed, runs lp once over the whole
 * of it, judging the result by exit status, by time and by how far lp read. While closing,
 * waitForExit() alternates between asking for the exit status and await(), which sleeps until lp
 * or a signal stirs or the deadline passes. Failure, abandonment and destruction all go through
 * dropJob(), which leaves no process and an empty spool, so the next write() begins a fresh job.
 */
#include "platform/spool_printer.h"

#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "core/program_end.h"

namespace quorvel {

namespace {

// What lp says is kept up to this many bytes; the message quotes the start.
constexpr size_t KeptOutput = 4096;
constexpr size_t QuotedOutput = 160;

constexpr const char* TimeOut = "printer not ready (time-out)";
// lp read the printout to its end, yet did not finish queueing it.
constexpr const char* TimeOutWithWholeJob = "printer not ready (time-out after lp had read the whole printout)";

bool exitedCleanly(int status) {
  // UnknownExit stands for no wait status at all, so it is ruled out before the macros decode the
  // value.
  return status != SpoolerProcess::UnknownExit && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string describeExit(int status) {
  if (status == SpoolerProcess::UnknownExit) return "device fault (lp's exit status cannot be learnt)";
  if (WIFSIGNALED(status)) return "device fault (lp was ended by signal " + std::to_string(WTERMSIG(status)) + ")";
  return "device fault (lp exited with status " + std::to_string(WEXITSTATUS(status)) + ")";
}

std::string describeStartFailure(const Spooler::StartFailure& failure) {
  if (failure.stage == Spooler::StartFailure::Stage::Pipe) return systemFailureCause(failure.error, "");
  return std::string("no printer port present (cannot start lp: ") + std::strerror(failure.error) + ")";
}

// Control characters and runs of white space become one space; the start
// is kept, cut on a character boundary.
std::string quotedLine(std::string_view text) {
  std::string line;
  for (char c : text) {
    // Blanks at the start are dropped too: "\nlp: Error\n\tno paper\n" becomes "lp: Error no
    // paper".
    const bool blank = static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == ' ';
    if (!blank) {
      line += c;
    } else if (!line.empty() && line.back() != ' ') {
      line += ' ';
    }
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  if (line.size() <= QuotedOutput) return line;
  // line[cut] is the first byte left out. If a two-byte character fills bytes 159 and 160, byte
  // 160 is a continuation byte, so the cut moves back to 159 and the character goes whole.
  size_t cut = QuotedOutput;
  while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
  return line.substr(0, cut) + "...";
}

}  // namespace

std::string printerFailureMessage(std::string_view cause, std::string_view lpSaid) {
  std::string message = "Printer failure: ";
  message += cause;
  if (const std::string said = quotedLine(lpSaid); !said.empty()) message += ": " + said;
  return message;
}

std::string systemFailureCause(int error, std::string_view doing) {
  const std::string_view what = std::strerror(error);
  if (error == ENOSPC || error == EDQUOT) {
    // "No space left on device" as a cause of its own, in lower case as the others are.
    std::string cause(what);
    cause[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(cause[0])));
    return doing.empty() ? cause : cause + " (" + std::string(doing) + ")";
  }
  return "input/output error (" + (doing.empty() ? std::string() : std::string(doing) + ": ") + std::string(what) + ")";
}

std::vector<std::string> printFinishedPart(Printer& printer, PrintSpool& spool, std::string handedOver) {
  std::vector<std::string> told;
  try {
    if (spool.hasFinishedPart()) {
      // The cut comes first because closeJob() prints everything in the spool. If the cut throws,
      // a SpoolPrinter's spool is still full and abandonJob() below reports it dropped; if
      // closeJob() throws the failure, the job is already gone and only that failure is told.
      spool.dropUnfinished();
      printer.closeJob();
      return {std::move(handedOver)};
    }
  } catch (const Failure& failure) {
    told.push_back(failure.message());
  }
  if (std::string said = printer.abandonJob(); !said.empty()) told.push_back(std::move(said));
  return told;
}

SpoolPrinter::SpoolPrinter(WaitInterruption interruption, std::unique_ptr<Spooler> spooler)
    : interruption_(std::move(interruption)), spooler_(std::move(spooler)) {}

SpoolPrinter::~SpoolPrinter() { dropJob(); }

void SpoolPrinter::write(std::string_view bytes) { spool_.append(bytes); }

void SpoolPrinter::closeJob() {
  if (spool_.empty()) return;
  Spooler::StartFailure failure;
  said_.clear();
  signalled_ = false;
  // lp's input is a duplicate of this descriptor and shares its file offset, so lp's reads move
  // the position that readToEnd() checks afterwards.
  job_ = spooler_->start(spool_.rewound(), failure);
  if (!job_) fail(describeStartFailure(failure));
  const std::optional<int> status = waitForExit(spooler_->now() + ReadyTimeout);
  if (!status) fail(spool_.readToEnd() ? TimeOutWithWholeJob : TimeOut);
  if (!exitedCleanly(*status)) fail(describeExit(*status));
  // An lp that left part of the printout unread printed only part of it.
  if (!spool_.readToEnd()) fail("input/output error (lp stopped reading)");
  // The job and the spool are cleared before the signal is acted on, because endNow() may throw.
  job_.reset();
  spool_.discard();
  endIfSignalled();
}

void SpoolPrinter::endIfSignalled() {
  if (signalled_) interruption_.endNow();
}

std::string SpoolPrinter::abandonJob() {
  // Noted before dropJob(), which empties both.
  const bool open = job_ || !spool_.empty();
  dropJob();
  return open ? "The printout is abandoned: nothing of it is printed." : "";
}

std::vector<std::string> SpoolPrinter::abandonUnfinished() {
  return printFinishedPart(*this, spool_, "The printout is abandoned after the completed calculations: those are printed.");
}

std::vector<std::string> SpoolPrinter::nowhereToPrint() {
  // A signal cuts the question short; the program ends at its next key read.
  const Spooler::Destination destination = spooler_->destination(DestinationPatience, interruption_.descriptor);
  if (destination != Spooler::Destination::None) return {};
  return {"There is no printer to print on: no default printer is set.",
          "Set one with  lpoptions -d NAME  (or PRINTER=NAME in the environment),",
          "or start QUORVEL with  --print-to FILE  to keep the printouts in a file."};
}

void SpoolPrinter::dropJob() {
  if (job_) job_->kill();
  job_.reset();
  spool_.discard();
}

bool SpoolPrinter::await(Deadline& deadline) {
  interruption_.showScreen();
  for (;;) {
    // Rounded up, so that 0.4 ms left waits 1 ms instead of counting as a deadline already passed.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - spooler_->now());
    if (left.count() <= 0) return false;
    // Once signalled, the descriptor stays readable: it is no longer watched.
    const SpoolerProcess::Wake wake = job_->wait(signalled_ ? -1 : interruption_.descriptor, left);
    if (wake.error != 0) {
      // A terminating signal shows on the descriptor at the next wait.
      if (wake.error != EINTR) fail(systemFailureCause(wake.error, ""));
      continue;
    }
    if (wake.interrupted && !signalled_) {
      signalled_ = true;
      // Only ever brought forward: a signal 5 s into the 30 s leaves lp until 8 s, one at 29 s
      // still only until 30 s.
      deadline = std::min(deadline, spooler_->now() + SignalGrace);
    }
    if (wake.output) collectOutput();
    // May be a mere hint, as LpProcess also says so at intervals when it has no exit descriptor;
    // waitForExit() then finds no status and waits again.
    if (wake.ended) return true;
  }
}

std::optional<int> SpoolPrinter::waitForExit(Deadline deadline) {
  for (;;) {
    if (const std::optional<int> status = job_->exitStatus()) {
      // Picks up what lp wrote just before it ended.
      collectOutput();
      return status;
    }
    if (!await(deadline)) return std::nullopt;
  }
}

// With no room left this still reads and discards, so a talkative lp does not block on a full
// pipe.
void SpoolPrinter::collectOutput() { said_ += job_->takeOutput(KeptOutput - said_.size()); }

void SpoolPrinter::fail(std::string_view cause) {
  std::string said;
  if (job_) {
    // Must precede dropJob(), which destroys the job and its pipe. A pending signal then takes
    // precedence over the failure.
    collectOutput();
    said = said_;
  }
  dropJob();
  endIfSignalled();
  throw Failure(printerFailureMessage(cause, said));
}

}  // namespace quorvel
