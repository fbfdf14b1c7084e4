#pragma once
// The port to the printer: bytes in, one job per printout. The real one feeds
// the system print spooler; tests use a memory printer.

#include <string_view>

namespace quorvel {

class Printer {
 public:
  virtual ~Printer() = default;
  // Sends bytes, opening a job first when none is open. Throws ProgramEnd
  // (a printer failure) when the bytes cannot be delivered.
  virtual void write(std::string_view bytes) = 0;
  // Ends the open job, if any, so it is printed. Throws ProgramEnd when the
  // spooler reports a failure.
  virtual void closeJob() = 0;
};

}  // namespace quorvel
