#pragma once
// File descriptors in plain POSIX calls.

namespace quorvel {

// A pipe whose two ends a started program does not inherit. False, with
// errno set, when there is none to be had.
bool openPipe(int ends[2]);

// Reads and writes on the descriptor return at once instead of waiting.
void setNonBlocking(int descriptor);

}  // namespace quorvel
