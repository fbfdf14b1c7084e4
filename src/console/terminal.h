#pragma once
// The port to the real terminal: present the screen model, read one key
// event (blocking), sound the bell. The ncurses backend implements it for the
// program; tests use a scripted terminal.

#include "console/screen.h"

namespace quorvel {

enum class CursorStyle { Hidden, Underline, Block };

// What one key press means, whatever bytes the terminal sent for it.
enum class KeyCode {
  Character,  // a key that produces a printable character (KeyEvent::character)
  Enter,
  Backspace,
  Delete,
  Insert,
  Home,
  End,
  Left,
  Right,
  Up,
  Down,
  CtrlLeft,
  CtrlRight,
  CtrlEnd,
  Escape,
  Tab,
  Break,     // Ctrl+C (and Ctrl+Break)
  Function,  // F1 to F12 and the like: ignored by line entry without a beep
  Control,   // another control character (KeyEvent::character holds its code)
  Other,     // any other key without a character (PgUp, keypad keys, ...)
};

struct KeyEvent {
  KeyCode code = KeyCode::Other;
  char32_t character = 0;  // for Character and Control

  static KeyEvent of(char32_t c) { return {KeyCode::Character, c}; }
  static KeyEvent key(KeyCode code) { return {code, 0}; }
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

class Terminal {
 public:
  virtual ~Terminal() = default;
  // Shows the model as it stands, with the cursor at the model's cursor.
  virtual void present(const ScreenModel& screen, CursorStyle cursor) = 0;
  // Blocks for the next key. Throws ProgramEnd when the keyboard is gone or
  // a terminating signal arrived.
  virtual KeyEvent readKey() = 0;
  virtual void bell() = 0;
};

}  // namespace quorvel
