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
#include "forms/session.h"
#include "platform/terminal_run.h"

namespace {

constexpr const char* Usage = "usage: quorvel [--print-to FILE | --help | --version]\n";

constexpr const char* Help =
    "usage: quorvel [--print-to FILE | --help | --version]\n"
    "\n"
    "A personal-finance calculator for an 80 x 25 terminal: savings and\n"
    "retirement projections, compound growth, Canadian mortgage payments and\n"
    "schedules, with instructions and an essay on saving. Choose from the menu\n"
    "with the keys 1 to 7; 7 ends the program.\n"
    "\n"
    "Printouts go to the system print spooler (lp), one job per printout, on\n"
    "the default printer: choose it with lpoptions -d NAME or PRINTER=NAME.\n"
    "\n"
    "  --print-to FILE  append every printout to FILE instead of printing it;\n"
    "                   FILE is created when missing and never truncated\n"
    "  --help           show this text and exit\n"
    "  --version        show the version and exit\n";

constexpr std::string_view PrintToOption = "--print-to";

// Writes `text` to standard output. Output that is lost (a full disk, a
// closed descriptor) is an error the caller must hear of, as from any
// command-line tool: a message on stderr and status 1.
int writeToStandardOutput(const char* text) {
  if (std::fputs(text, stdout) != EOF && std::fflush(stdout) == 0) return 0;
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
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  if (arguments.size() == 1 && arguments[0] == "--help") return writeToStandardOutput(Help);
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
