#pragma once
// Key presses from the bytes a terminal sends: the key sequences of the
// terminal's entry and the usual ones it may lack, Esc alone or starting a
// sequence, unknown sequences and what terminals send unasked (mouse
// reports, control strings) swallowed whole, and characters put together
// from the locale's bytes. Pure: the bytes come from a KeyInput, so every
// case can be driven from a table of bytes.

#include <array>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/terminal.h"

namespace quorvel {

// Where the decoder's bytes come from.
class KeyInput {
 public:
  virtual ~KeyInput() = default;
  // The next byte, however long it takes to come.
  virtual unsigned char nextByte() = 0;
  // The next byte if it comes within the escape delay: while the bytes so
  // far can still be the start of a key sequence.
  virtual std::optional<unsigned char> followingByte() = 0;
  // The next byte if it has arrived already, without waiting: the rest of
  // a key press arrives with its first byte, a new key press later.
  virtual std::optional<unsigned char> arrivedByte() = 0;
};

// Bytes that one key press sends, and the key they stand for.
struct KeySequence {
  std::string bytes;
  KeyCode key;
};

// A key capability of a terminfo entry: its name ("khome") and its bytes.
using EntryKey = std::pair<std::string, std::string>;

// What every key of the entry means (Function for kf0 to kf63, Other for the
// keys the program has no use for), together with the usual sequences of
// the keys the program uses where the entry lacks them. Where the entry
// gives a fallback's bytes to a key of no use, the fallback's meaning wins.
std::vector<KeySequence> terminalKeySequences(const std::vector<EntryKey>& entryKeys);

// The characters of the locale: UTF-8, or one byte per character.
struct LocaleCharacters {
  bool utf8 = true;
  // In a one-byte locale, the character of each byte from 0x80 up;
  // NotACharacter where the locale has none.
  std::array<char32_t, 128> upperHalf{};

  static constexpr char32_t NotACharacter = 0xFFFFFFFF;
};

class KeyDecoder {
 public:
  KeyDecoder(std::vector<KeySequence> sequences, LocaleCharacters characters);

  // The key event of the next key press: exactly its bytes are taken, so a
  // byte that cannot belong to it is kept for the next one.
  KeyEvent decode(KeyInput& input);

 private:
  unsigned char next(KeyInput& input);
  std::optional<unsigned char> following(KeyInput& input);
  std::optional<unsigned char> arrived(KeyInput& input);
  std::optional<unsigned char> kept();
  void giveBack(const std::string& bytes);
  void keep(unsigned char byte);
  const KeySequence* matchSequence(unsigned char first, KeyInput& input);
  KeyCode completed(const KeySequence& bound, KeyInput& input);
  KeyEvent afterEscape(KeyInput& input);
  void swallowControlSequence(KeyInput& input);
  void swallowControlString(KeyInput& input);
  bool swallowMouseReport(KeyInput& input);
  void endAtEscape(KeyInput& input);
  KeyEvent utf8Character(unsigned char lead, KeyInput& input);
  KeyEvent localeCharacter(unsigned char byte, KeyInput& input);

  std::vector<KeySequence> sequences_;  // sorted by their bytes
  LocaleCharacters characters_;
  std::deque<unsigned char> keptBytes_;  // read, but part of a later key press
};

}  // namespace quorvel
