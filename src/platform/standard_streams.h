#pragma once
// The command line on the process's own standard streams.

#include <span>
#include <string_view>

namespace quorvel {

// Runs the subcommand in arguments[0] with its options on standard input,
// output and error, and gives the exit status.
int runCommandLineOnStandardStreams(std::span<const std::string_view> arguments);

}  // namespace quorvel
