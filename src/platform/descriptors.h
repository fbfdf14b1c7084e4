#pragma once
// File descriptors in plain POSIX calls.

namespace quorvel {

// A pipe whose two ends a started program does not inherit. False, with
// errno set, when there is none to be had.
bool openPipe(int ends[2]);

// Reads and writes on the descriptor return at once instead of waiting.
// False, with errno set, when the descriptor cannot be changed.
bool setNonBlocking(int descriptor);

// Opens /dev/null on standard input, output and error where they are
// closed, before anything else is opened: a pipe of the program's own must
// never take the place of one (its messages written into the pipe). Reading
// or writing them still fails (EBADF), as on the closed descriptor.
void openNullOnClosedStandardDescriptors();

}  // namespace quorvel
