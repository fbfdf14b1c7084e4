#pragma once
// The command line: a subcommand computes without the screen and writes its
// figures to standard output as the printout's text, CSV or JSON.
//
//   quorvel schedule --amount 100000 --rate 10 --years 25 --format csv
//   quorvel compare --input loans.csv --vary rate --step 0.5 --format json
//
// Exit status: 0 when every case was written; 1 for an arithmetic fault, a
// bad case among many, unreadable input or lost output (a reader that
// closed the pipe gets no message), and for out of memory or any failure
// unforeseen, in one line after the output of the cases before it; 2 for a
// usage error, with one line naming the option and a hint.

#include <span>
#include <string_view>

#include "cli/command_streams.h"

namespace quorvel {

// Runs `quorvel NAME ARGUMENTS...` (arguments[0] is the subcommand's name,
// which may be none of them) and gives the exit status.
int runCommandLine(std::span<const std::string_view> arguments, CommandStreams& streams);

}  // namespace quorvel
