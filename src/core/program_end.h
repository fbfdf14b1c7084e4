#pragma once
// The one way the program ends from deep inside a feature. Entry 7, a printer
// failure, an arithmetic fault, the break keys, the keyboard going away and a
// terminating signal all throw this; main() is the only place that catches it.

#include <exception>
#include <string>
#include <utility>

namespace quorvel {

enum class EndReason {
  Exit,         // entry 7: the screen is already blank
  Failure,      // printer failure or arithmetic fault: message written at the cursor
  Break,        // Ctrl+C during line entry: "*Break*" already written
  InputClosed,  // end of input (hang-up, EOF): nobody is left to read a message
  Signal,       // SIGTERM, SIGHUP, SIGINT or SIGQUIT from outside
};

class ProgramEnd : public std::exception {
 public:
  ProgramEnd(EndReason reason, std::string message, int signalNumber = 0)
      : reason_(reason), message_(std::move(message)), signalNumber_(signalNumber) {}

  EndReason reason() const { return reason_; }
  const std::string& message() const { return message_; }
  int signalNumber() const { return signalNumber_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  EndReason reason_;
  std::string message_;
  int signalNumber_;
};

// A failure that ends the program with `message` written at the cursor.
[[noreturn]] inline void failProgram(std::string message) {
  throw ProgramEnd(EndReason::Failure, std::move(message));
}

}  // namespace quorvel
