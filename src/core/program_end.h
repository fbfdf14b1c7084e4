#pragma once
// The two ways out from deep inside a feature. A Failure ends the feature
// under way: the menu catches it around a feature, the command line around
// a case, and only outside a feature does it end the program. A ProgramEnd
// ends the program: entry 7, the break keys, the keyboard going away and a
// terminating signal throw it, and the run on the terminal is the only place
// that catches it.

#include <exception>
#include <string>
#include <utility>

namespace quorvel {

// An arithmetic fault ("Overflow", "Division by zero", ...) or a printer
// failure, with the message written at the cursor.
class Failure : public std::exception {
 public:
  explicit Failure(std::string message) : message_(std::move(message)) {}

  const std::string& message() const { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

enum class EndReason {
  Exit,         // entry 7: the screen is already blank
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

}  // namespace quorvel
