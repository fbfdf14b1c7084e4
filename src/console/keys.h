#pragma once
// Single keys and the small text operations the answers are tested with.

#include "console/console.h"

namespace quorvel {

// Key text: the one character a key press gives.
using KeyText = char32_t;

// What a key that produces no character gives: none of the answers the
// program tests for (not a digit, not "Y", not "E").
inline constexpr KeyText NoCharacter = U'\0';

// Waits for one key, shows nothing. Characters as typed ("y" stays "y"),
// Enter 13, Esc 27, Backspace 8, Tab 9, Ctrl+C 3; keys without a character
// give NoCharacter.
KeyText readKey(Console& console);
// The key text a key event stands for.
KeyText keyTextOf(const KeyEvent& event);

// "a" to "z" become "A" to "Z"; everything else stays: 'y' -> 'Y', 'e' -> 'E'.
KeyText upperCase(KeyText key);

// "0" to "9" give their value, every other one-character text 0 ("%" -> 0).
double numericValue(KeyText key);

}  // namespace quorvel
