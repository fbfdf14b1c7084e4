#pragma once
// The real terminal, on ncursesw: draws the 25 x 80 screen model at the top
// left, reads key presses as key events, sounds the bell, and owns everything
// that must be put back when the program ends: the terminal modes, the keypad
// mode and the cursor shape.
//
// This is the only module that includes <curses.h>; the header keeps it out.

#include <memory>
#include <stdexcept>
#include <string>

#include "console/terminal.h"

namespace quorvel {

// The terminal cannot be driven at all (unknown TERM, for instance).
class TerminalUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class CursesTerminal : public Terminal {
 public:
  // Takes over the terminal on stdin and stdout, once the signal handlers
  // are installed (installSignalHandlers()). Throws TerminalUnavailable when
  // ncurses cannot start.
  CursesTerminal();
  ~CursesTerminal() override;
  CursesTerminal(const CursesTerminal&) = delete;
  CursesTerminal& operator=(const CursesTerminal&) = delete;

  // Draws what changed since the last call; nothing at all when nothing did.
  void present(const ScreenModel& screen, CursorStyle cursor) override;
  // One key press as one event. A resize is handled here and never returned.
  // Throws ProgramEnd(InputClosed) when the keyboard is gone and
  // ProgramEnd(Signal) when a terminating signal arrived.
  KeyEvent readKey() override;
  void bell() override;

  // Gives the terminal back as it was found: modes, cursor, normal screen.
  // Safe to call more than once.
  void restore();
  // The model as plain lines for the normal screen once restore() is done,
  // box lines in UTF-8 or as "+-|" by the locale, trailing blanks dropped.
  std::string plainText(const ScreenModel& screen) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace quorvel
