#pragma once
// Line entry: a prompt and "? " at the cursor, a line editor, the value read
// from the line, and "Redo from start" (after "Overflow" or "Type mismatch"
// where those apply) until the line holds a value of the kind asked for.

#include <string>
#include <string_view>

#include "console/console.h"
#include "console/number.h"

namespace quorvel {

enum class EntryKind { Double, Single, Integer, Text };

// The value of a successful entry.
struct EntryValue {
  EntryKind kind = EntryKind::Double;
  double number = 0;    // the double, the single or the integer, exactly
  std::u32string text;  // for EntryKind::Text

  double asDouble() const { return number; }
  float asSingle() const { return static_cast<float>(number); }
  Integer asInteger() const { return static_cast<Integer>(number); }
};

// The prompted entry at the cursor. Ctrl+C writes "*Break*" and ends the program.
EntryValue lineEntry(Console& console, std::string_view prompt, EntryKind kind);

// lineEntry with the empty prompt, as every form uses it (kind is Double,
// Single or Integer).
EntryValue NumberEntry(Console& console, EntryKind kind);

}  // namespace quorvel
