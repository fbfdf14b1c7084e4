#pragma once
// The console: the screen model and the printer's line position, the print
// statements that write to either, the bell and the single-key read. It owns
// the shared state of the output side (the viewport lives in the
// screen model) and the two I/O ports. No globals: every test builds its own.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/printer.h"
#include "console/screen.h"
#include "console/terminal.h"

namespace quorvel {

enum class Destination { Screen, Printer };
enum class LineEnding { NewLine, Stay, NextZone };

class Console {
 public:
  static constexpr int LineWidth = ScreenModel::Columns;
  static constexpr int ZoneWidth = 14;

  Console(Terminal& terminal, Printer& printer);

  // Screen operations.
  void clearViewport();
  void setViewport(int16_t top, int16_t bottom);
  // The viewport over rows 1 to 25: the whole screen scrolls, row 25
  // included.
  void setWholeScreenViewport();
  void placeCursor(int16_t row, int16_t column);
  void soundBell();

  // Print statements; texts are UTF-8.
  // One text item: the fit test, the characters, then the ending.
  void printText(Destination destination, std::string_view text, LineEnding ending);
  // One text item ended with a new line, and a run of them, one per line.
  void printLine(Destination destination, std::string_view text);
  void printLines(Destination destination, std::span<const std::string_view> lines);
  // A message on as many lines as it needs, broken between words (a word
  // wider than a line where the line ends), so none is cut in two.
  void printWrapped(Destination destination, std::string_view text);
  // The characters as they come (screen wrap, printer line end), no fit test.
  void writeRaw(Destination destination, std::string_view text);
  void endStatement(Destination destination, LineEnding ending);
  void newLine(Destination destination);

  // Used columns of a destination: characters already on the current line.
  int usedColumns(Destination destination) const;

  // Presents the screen (with the given cursor) and blocks for one key.
  KeyEvent readKeyEvent(CursorStyle cursor = CursorStyle::Hidden);

  // Ends the open print job, so it is printed.
  void closePrintJob();
  // What has been printed so far is whole (a calculation is complete): a
  // failure later in the job costs only what follows.
  void keepPrintedSoFar();
  // Ends the open print job after a failure: the statement under way and
  // all since the last keepPrintedSoFar() dropped, what came before printed;
  // gives what the user is to be told of it, a line a row (none when no job
  // was open).
  std::vector<std::string> abandonUnfinishedPrintJob();
  // Why a printout cannot be made now, a line a row; empty when it can.
  std::vector<std::string> nowhereToPrint();
  // Presents the screen now, cursor hidden.
  void present();

  ScreenModel& screen() { return screen_; }
  const ScreenModel& screen() const { return screen_; }

 private:
  void writeCharacter(Destination destination, char32_t character);
  void writePrinterCharacter(char32_t character);
  void endLine(Destination destination);
  void flushPrinter();
  void presentIfDue();

  Terminal& terminal_;
  Printer& printer_;
  ScreenModel screen_;
  int printerUsedColumns_ = 0;  // printable characters since the last CR
  std::string printerPending_;  // bytes of the statement under way
  // When the screen first changed since it was last shown, if it has.
  std::optional<std::chrono::steady_clock::time_point> unshownSince_;
};

}  // namespace quorvel
