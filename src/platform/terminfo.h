#pragma once
// What the terminfo entry in use says: its string capabilities and its keys.
// The entry is the one newterm() or setupterm() loaded last.

#include <vector>

#include "platform/key_decoder.h"

namespace quorvel {

// A string capability of the entry ("Ss", "rmkx"), or nullptr where it has none.
const char* terminfoString(const char* name);

// Every standard key capability the entry sets, and the extended ones the
// program uses (Ctrl+Left, Ctrl+Right, Ctrl+End), with their bytes.
std::vector<EntryKey> terminfoKeys();

}  // namespace quorvel
