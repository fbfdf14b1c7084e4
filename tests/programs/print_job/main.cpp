// quorvel_print_job LINES [open]
//
// Shows "Printing LINES lines", sends LINES numbered lines of 60 characters
// to the printer, one statement each, then closes the job and shows
// "Printed; press a key". With "open" it waits for a key before closing
// instead, so a test can act while the job is open. The next key ends the
// program as entry 7 does. Every failure ends it through the same path as
// quorvel itself.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/keys.h"
#include "core/program_end.h"
#include "platform/terminal_run.h"

namespace {

// "00001 " followed by letters to 60 characters: every line differs, so a
// lost or doubled line shows in the bytes.
std::string printLine(int number) {
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "%05d ", number);
  std::string line = prefix;
  while (line.size() < 60) line += static_cast<char>('A' + (number + line.size()) % 26);
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "open") != 0)) {
    std::fputs("usage: quorvel_print_job LINES [open]\n", stderr);
    return 2;
  }
  const int lines = std::atoi(argv[1]);
  const bool waitWithJobOpen = argc == 3;
  return quorvel::runOnTerminal([&](quorvel::Console& console) {
    using quorvel::Destination;
    using quorvel::LineEnding;
    console.clearViewport();
    console.printText(Destination::Screen, "Printing " + std::to_string(lines) + " lines", LineEnding::NewLine);
    for (int number = 1; number <= lines; ++number) {
      console.printText(Destination::Printer, printLine(number), LineEnding::NewLine);
    }
    if (waitWithJobOpen) {
      console.printText(Destination::Screen, "Job open; press a key", LineEnding::NewLine);
      quorvel::readKey(console);
    }
    console.closePrintJob();
    console.printText(Destination::Screen, "Printed; press a key", LineEnding::NewLine);
    quorvel::readKey(console);
    throw quorvel::ProgramEnd(quorvel::EndReason::Exit, "");
  });
}
