// QUORVEL: a menu-driven personal-finance calculator for the terminal.

#include <cstdio>
#include <cstring>

#include "app/menu.h"
#include "app/title_screen.h"
#include "forms/session.h"
#include "platform/terminal_run.h"

namespace {

constexpr const char* Usage = "usage: quorvel [--help | --version]\n";

constexpr const char* Help =
    "usage: quorvel [--help | --version]\n"
    "\n"
    "A personal-finance calculator for an 80 x 25 terminal: savings and\n"
    "retirement projections, compound growth, Canadian mortgage payments and\n"
    "schedules, with instructions and an essay on saving. Choose from the menu\n"
    "with the keys 1 to 7; 7 ends the program.\n"
    "\n"
    "Printouts go to the system print spooler (lp), one job per printout, on\n"
    "the default printer: choose it with lpoptions -d NAME or PRINTER=NAME.\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(Help, stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::puts("quorvel " QUORVEL_VERSION);
    return 0;
  }
  if (argc != 1) {
    std::fputs(Usage, stderr);
    return 2;
  }
  return quorvel::runOnTerminal([](quorvel::Console& console) {
    quorvel::Session session{console};
    quorvel::showTitleScreen(console);
    quorvel::runMainMenu(session);
  });
}
