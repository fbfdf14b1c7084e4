#pragma once
// The line editor of line entry as a pure state machine: the typed line, the
// insertion point and the mode, changed by one key at a time. Showing the
// line and the cursor is line entry's job (line_entry.cpp).
//
//   "12" point 2, overwrite, Left        -> "12" point 1
//   "12" point 1, overwrite, "9"         -> "19" point 2
//   "12" point 1, insert, "9"            -> "192" point 2, still insert
//   "ab" point 2, Right                  -> "ab " point 3 (Right at the end adds a space)
//   "abc" point 3, Tab                   -> "abc     " point 8
//   255 characters, point 255, "x"       -> unchanged, beep

#include <cstddef>
#include <string>

#include "console/terminal.h"

namespace quorvel {

enum class EditMode { Overwrite, Insert };

struct EditorState {
  std::u32string line;          // at most MaxLineLength characters
  std::size_t insertionPoint = 0;  // 0 to line.size()
  EditMode mode = EditMode::Overwrite;  // every entry starts in overwrite mode

  friend bool operator==(const EditorState&, const EditorState&) = default;
};

enum class EditOutcome {
  Editing,  // the entry goes on
  Entered,  // Enter: the line is done, whatever the insertion point
  Broken,   // Ctrl+C or Ctrl+Break: the entry is abandoned
};

struct EditStep {
  EditorState state;
  bool beep = false;  // the key was refused (or, for Tab, cut short by the limit)
  EditOutcome outcome = EditOutcome::Editing;
};

inline constexpr std::size_t MaxLineLength = 255;

// Ctrl+T would switch the function-key line; no screen shows it, so the key
// does nothing at all.
inline constexpr char32_t FunctionKeyLineToggle = U'\x14';

// The state after one key. Never lets the line pass MaxLineLength characters
// nor the insertion point leave the line, and never puts a character into the
// line that a screen cell cannot show: control characters (other than Ctrl+T,
// ignored) and characters outside code page 437 are refused with a beep.
EditStep applyKey(EditorState state, const KeyEvent& key);

// A word for Ctrl+Left and Ctrl+Right: a run of A to Z, a to z and 0 to 9.
bool isWordCharacter(char32_t character);

}  // namespace quorvel
