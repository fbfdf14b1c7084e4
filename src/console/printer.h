#pragma once
// The port to the printer: bytes in, one job per printout. The real one feeds
// the system print spooler; tests use a memory printer.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvel {

class Printer {
 public:
  virtual ~Printer() = default;
  // Sends bytes, opening a job first when none is open. Throws Failure
  // (a printer failure) when the bytes cannot be delivered.
  virtual void write(std::string_view bytes) = 0;
  // Ends the open job, if any, so it is printed. Throws Failure when the
  // spooler reports one.
  virtual void closeJob() = 0;
  // Ends the open job, if any, without printing it: for a printout cut short
  // by a failure. Gives what the user is to be told of it, or "" when no job
  // was open. A printer that keeps nothing back (the command line's output)
  // has nothing to abandon.
  virtual std::string abandonJob() { return ""; }
  // Marks what has been sent to the open job so far as whole: the
  // calculations that printed it are complete, and a failure later in the
  // job is to cost only what follows. A printer that keeps nothing back has
  // nothing to mark.
  virtual void keepSentSoFar() {}
  // Ends the open job after a failure: what was sent after the last
  // keepSentSoFar() is dropped, and what was sent before it is printed
  // whole. Gives what the user is to be told, a line for each row; nothing
  // when no job was open.
  virtual std::vector<std::string> abandonUnfinished() {
    std::string said = abandonJob();
    if (said.empty()) return {};
    return {std::move(said)};
  }
  // Asked as soon as a printout is wanted, before a byte of it: nothing when
  // there is somewhere to print, else what stands in the way and the way out,
  // a line for each row of the screen. A printer that is always there never
  // stands in the way.
  virtual std::vector<std::string> nowhereToPrint() { return {}; }
};

}  // namespace quorvel
