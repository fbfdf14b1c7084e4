#pragma once
// What the spool printer needs from the system, as a small seam: starting
// lp with its pipes, the pipes and the process themselves, and the clock.
// lp_spooler.h has the real one; tests drive every failure path with a
// fake one, without waiting for real time-outs.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

// One run of lp, fed through a pipe, its output kept in another.
class SpoolerProcess {
 public:
  virtual ~SpoolerProcess() = default;

  // Writes what lp's input takes now: the number of bytes taken, or -1 with
  // the cause in errno (EAGAIN when the pipe is full, EPIPE once lp stopped
  // reading, EINTR after a signal).
  virtual long write(std::string_view bytes) = 0;
  // Closes lp's input: the job is complete.
  virtual void closeInput() = 0;

  enum class Awaited { Input, Exit };
  struct Wake {
    bool awaited = false;      // the input takes bytes again, or lp may have ended
    bool output = false;       // lp has written something
    bool interrupted = false;  // the interruption descriptor became readable
    int error = 0;             // the wait itself failed: its errno (EINTR after a signal)
  };
  // Waits, at most `timeout`, for what is awaited, for lp's output and for
  // the interruption descriptor (-1: none).
  virtual Wake wait(Awaited awaited, int interruption, std::chrono::milliseconds timeout) = 0;

  // What lp has written since the last call, without blocking.
  virtual std::string takeOutput() = 0;
  // lp's wait status once it has ended (0 when it can no longer be known),
  // nothing while it runs.
  virtual std::optional<int> exitStatus() = 0;
  // Kills lp and all it started, and waits for it.
  virtual void kill() = 0;
};

class Spooler {
 public:
  using Clock = std::chrono::steady_clock;

  virtual ~Spooler() = default;
  // Why lp could not be started: no pipe to be had, or no lp to run; and
  // the errno.
  struct StartFailure {
    enum class Stage { Pipe, Spawn } stage = Stage::Spawn;
    int error = 0;
  };
  // Starts lp for one job; on failure returns nothing and says why.
  virtual std::unique_ptr<SpoolerProcess> start(StartFailure& failure) = 0;

  // Whether a job has somewhere to go: Known for a PRINTER or LPDEST setting
  // or a default destination of the spooler's, None when the spooler says it
  // has none, Unknown when it gives no answer within `patience` (or before
  // the `interruption` descriptor becomes readable; -1: none).
  enum class Destination { Known, None, Unknown };
  virtual Destination destination(std::chrono::milliseconds patience, int interruption) = 0;
  virtual Clock::time_point now() const = 0;
};

}  // namespace quorvel
