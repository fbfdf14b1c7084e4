#pragma once
// The one way the program ends from deep inside a feature. Entry 7, the break
// keys, the keyboard going away and a terminating signal all throw this, and
// the run on the terminal is the only place that catches them. A printer
// failure or an arithmetic fault throws it too; the menu catches that one
// around a feature, and the command line around a case.

#include <exception>
#include <string>
#include <utility>

namespace quorvel {

enum class EndReason {
  Exit,         // entry 7: the screen is already blank
  Failure,      // printer failure or arithmetic fault: the menu catches it
                // around a feature, which it ends; elsewhere it ends the program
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

// A failure with `message` written at the cursor: it ends the feature under
// way (the menu carries on), or the program outside a feature.
[[noreturn]] inline void failProgram(std::string message) {
  throw ProgramEnd(EndReason::Failure, std::move(message));
}

}  // namespace quorvel
