// QUORVEL: a menu-driven personal-finance calculator for the terminal.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/menu.h"
#include "app/title_screen.h"
#include "cli/options.h"
#include "forms/session.h"
#include "platform/descriptors.h"
#include "platform/standard_streams.h"
#include "platform/terminal_run.h"

namespace {

constexpr const char* Usage =
    "usage: quorvel [--print-to FILE | --help | --version]\n"
    "       quorvel SUBCOMMAND [OPTION...]   (quorvel --help for the subcommands)\n";

constexpr std::string_view PrintToOption = "--print-to";

// Writes `text` to standard output. Output that is lost (a full disk, a
// closed descriptor) is an error the caller must hear of, as from any
// command-line tool: a message on stderr and status 1.
int writeToStandardOutput(const std::string& text) {
  if (std::fputs(text.c_str(), stdout) != EOF && std::fflush(stdout) == 0) return 0;
  std::fprintf(stderr, "quorvel: cannot write to standard output: %s\n", std::strerror(errno));
  return 1;
}

// The file named by "--print-to FILE" or "--print-to=FILE"; nothing for any
// other command line. An empty name can never be opened, so it is refused.
std::optional<std::string> printFileOption(const std::vector<std::string_view>& arguments) {
  std::string_view file;
  if (arguments.size() == 2 && arguments[0] == PrintToOption) {
    file = arguments[1];
  } else if (arguments.size() == 1 && arguments[0].starts_with(PrintToOption) &&
             arguments[0].substr(PrintToOption.size()).starts_with('=')) {
    file = arguments[0].substr(PrintToOption.size() + 1);
  }
  if (file.empty()) return std::nullopt;
  return std::string(file);
}

}  // namespace

int main(int argc, char** argv) {
  quorvel::openNullOnClosedStandardDescriptors();
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  // A first argument that is no option names a subcommand.
  if (!arguments.empty() && !arguments[0].starts_with('-')) {
    return quorvel::runCommandLineOnStandardStreams(arguments);
  }
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
    return writeToStandardOutput(quorvel::programHelp());
  }
  if (arguments.size() == 1 && arguments[0] == "--version") {
    return writeToStandardOutput("quorvel " QUORVEL_VERSION "\n");
  }
  const std::optional<std::string> printFile = printFileOption(arguments);
  if (!arguments.empty() && !printFile) {
    std::fputs(Usage, stderr);
    return 2;
  }
  return quorvel::runOnTerminal(
      [](quorvel::Console& console) {
        quorvel::Session session{console};
        quorvel::showTitleScreen(console);
        quorvel::runMainMenu(session);
      },
      printFile);
}
