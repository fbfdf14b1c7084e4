/*
 * Reduces key events to single characters and offers two small conversions on them, ASCII letters
 * to upper case and digits to numbers.
 */
#include "console/keys.h"

namespace quorvel {

KeyText keyTextOf(const KeyEvent& event) {
  switch (event.code) {
    case KeyCode::Character:
    case KeyCode::Control:
      return event.character;
    case KeyCode::Enter:
      return U'\r';
    case KeyCode::Escape:
      return U'\x1b';
    case KeyCode::Backspace:
      return U'\b';
    case KeyCode::Tab:
      return U'\t';
    case KeyCode::Break:
      return U'\x03';
    default:
      return NoCharacter;
  }
}

KeyText readKey(Console& console) { return keyTextOf(console.readKeyEvent(CursorStyle::Hidden)); }

// Small and capital ASCII letters lie 32 apart: 'y' (121) becomes 'Y' (89).
KeyText upperCase(KeyText key) { return key >= U'a' && key <= U'z' ? key - (U'a' - U'A') : key; }

double numericValue(KeyText key) { return key >= U'0' && key <= U'9' ? key - U'0' : 0.0; }

}  // namespace quorvel
