#pragma once
// What the terminfo entry in use says: its string capabilities and its keys.
// The entry is the one newterm() or setupterm() loaded last.

#include <string>
#include <vector>

#include "platform/key_decoder.h"

namespace quorvel {

// A string capability of the entry ("Ss", "rmkx"), or nullptr where it has none.
const char* terminfoString(const char* name);

// What the entry lacks of what the screens need, as words for a message:
// "cannot address the cursor" (no cup), "cannot clear the screen" (no
// clear), both joined by " or ", or "" when it has both.
std::string missingScreenCapabilities();
// The same for the entry of the terminal type in TERM, read on its own
// without writing to the terminal or changing its modes, so that it can be
// asked before newterm(); "" too when there is no such entry.
std::string missingScreenCapabilitiesOfTerm();

// Every standard key capability the entry sets, and the extended ones the
// program uses (Ctrl+Left, Ctrl+Right, Ctrl+End), with their bytes.
std::vector<EntryKey> terminfoKeys();

}  // namespace quorvel
