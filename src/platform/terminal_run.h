#pragma once
// The life of the program on the real terminal and the real printer: the
// checks before it starts, the run, and every way it ends. main() hands it
// the program; a test program can hand it a body of its own.

#include <functional>
#include <optional>
#include <string>

#include "console/console.h"

namespace quorvel {

// Runs `body` with a console on the terminal of stdin and stdout and the
// print spooler (or, given `printFile`, a printer that appends every printout
// to that file), and ends the way the ProgramEnd it throws says:
//   Exit        the print job closed, the terminal restored; status 0.
//   Break       the job closed, the terminal restored, the last screen
//               ("*Break*" on it) written to the normal screen; status 0.
//   InputClosed the job abandoned (the window was closed, as at a hang-up),
//               the terminal restored; status 0.
//   Signal      the job abandoned, the terminal restored, the signal raised
//               again with its default action (does not return).
// A Failure the body left to it (the menu keeps a feature's own; closing
// the printout at Exit can fail too) ends it as Break does, its message
// written at the cursor first (and on stderr when that is not the
// terminal); status 0.
// A terminating signal that arrives during any of these ends, or after the
// terminal is restored, ends the program as Signal does.
// Returns 1, with one line on stderr, when there is no terminal to run on,
// and 2 when `printFile` is that terminal itself.
int runOnTerminal(const std::function<void(Console&)>& body,
                  const std::optional<std::string>& printFile = std::nullopt);

}  // namespace quorvel
