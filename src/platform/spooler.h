#pragma once
// What the spool printer needs from the system, as a small seam: starting
// lp on a whole printout, the process and its output, and the clock.
// lp_spooler.h has the real one; tests drive every failure path with a
// fake one, without waiting for real time-outs.

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace quorvel {

// One run of lp, reading a printout from a file, its output kept in a pipe.
class SpoolerProcess {
 public:
  virtual ~SpoolerProcess() = default;

  // What exitStatus() gives for an lp that has ended in a way that can no
  // longer be learnt (someone else reaped it): never a wait status.
  static constexpr int UnknownExit = -1;

  struct Wake {
    bool ended = false;        // lp may have ended
    bool output = false;       // lp has written something
    bool interrupted = false;  // the interruption descriptor became readable
    int error = 0;             // the wait itself failed: its errno (EINTR after a signal)
  };
  // Waits, at most `timeout`, for lp's end, for its output and for the
  // interruption descriptor (-1: none).
  virtual Wake wait(int interruption, std::chrono::milliseconds timeout) = 0;

  // What lp has written since the last call, at most `room` bytes of it,
  // without blocking; the rest of what it wrote is read and dropped, so an
  // lp that writes without end neither blocks nor fills the memory.
  virtual std::string takeOutput(size_t room) = 0;
  // lp's wait status once it has ended (UnknownExit when that cannot be
  // learnt), nothing while it runs.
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
  // Starts lp for one job, its input the file `printout` (read from where
  // it stands); on failure returns nothing and says why.
  virtual std::unique_ptr<SpoolerProcess> start(int printout, StartFailure& failure) = 0;

  // Whether a job has somewhere to go: Known for a PRINTER or LPDEST setting
  // or a default destination of the spooler's, None when the spooler says it
  // has none, Unknown when it gives no answer within `patience` (or before
  // the `interruption` descriptor becomes readable; -1: none).
  enum class Destination { Known, None, Unknown };
  virtual Destination destination(std::chrono::milliseconds patience, int interruption) = 0;
  virtual Clock::time_point now() const = 0;
};

}  // namespace quorvel
