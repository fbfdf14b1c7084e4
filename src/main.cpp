// QUORVEL: a menu-driven personal-finance calculator for the terminal.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "app/menu.h"
#include "app/title_screen.h"
#include "cli/options.h"
#include "core/number.h"
#include "forms/session.h"
#include "platform/descriptors.h"
#include "platform/standard_streams.h"
#include "platform/terminal_run.h"

namespace {

constexpr int StatusUsage = 2;

// Writes `text` to standard output. Output that is lost (a full disk, a
// closed descriptor) is an error the caller must hear of, as from any
// command-line tool: a message on stderr and status 1. A reader that closed
// the pipe early (| head) is quiet, as it is for the subcommands.
int writeToStandardOutput(const std::string& text) {
  if (std::fputs(text.c_str(), stdout) != EOF && std::fflush(stdout) == 0) return 0;
  if (errno != EPIPE) std::fprintf(stderr, "quorvel: cannot write to standard output: %s\n", std::strerror(errno));
  return 1;
}

int usageError(const std::string& message) {
  std::fprintf(stderr, "quorvel: %s\nTry 'quorvel --help'.\n", message.c_str());
  return StatusUsage;
}

}  // namespace

int main(int argc, char** argv) {
  quorvel::openNullOnClosedStandardDescriptors();
  // Out of memory ends a case or the menu's run with a message, not an abort.
  quorvel::throwWhenOutOfMemory();
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  // A first argument that is no option names a subcommand.
  if (!arguments.empty() && !arguments[0].starts_with('-')) {
    return quorvel::runCommandLineOnStandardStreams(arguments);
  }
  quorvel::ProgramRequest request;
  try {
    request = quorvel::parseProgramOptions(arguments);
  } catch (const quorvel::UsageError& error) {
    return usageError(error.message);
  }
  switch (request.action) {
    case quorvel::ProgramAction::Help:
      return writeToStandardOutput(quorvel::programHelp());
    case quorvel::ProgramAction::Version:
      return writeToStandardOutput("quorvel " QUORVEL_VERSION "\n");
    case quorvel::ProgramAction::Menu:
      break;
  }
  return quorvel::runOnTerminal(
      [](quorvel::Console& console) {
        quorvel::Session session{console};
        quorvel::showTitleScreen(console);
        quorvel::runMainMenu(session);
      },
      request.printFile);
}
