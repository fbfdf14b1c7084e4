#pragma once
// Line entry: a prompt and "? " at the cursor, a line editor, the value read
// from the line, and "Redo from start" (after "Overflow" or "Type mismatch"
// where those apply) until the line holds a value of the kind asked for.

#include <string_view>

#include "console/console.h"
#include "core/number_reader.h"

namespace quorvel {

// The prompted entry at the cursor. Ctrl+C writes "*Break*" and ends the program.
EntryValue lineEntry(Console& console, std::string_view prompt, EntryKind kind);

// lineEntry with the empty prompt, as every form uses it (kind is Double,
// Single or Integer).
EntryValue NumberEntry(Console& console, EntryKind kind);

}  // namespace quorvel
