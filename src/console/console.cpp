#include "console/console.h"

#include "core/utf8.h"

namespace quorvel {

namespace {
// During long output the screen is shown no more often than this, so a table
// still appears line by line without one terminal update per character.
constexpr auto PresentInterval = std::chrono::milliseconds(20);
}  // namespace

Console::Console(Terminal& terminal, Printer& printer) : terminal_(terminal), printer_(printer) {}

void Console::clearViewport() {
  screen_.clearViewport();
  presentIfDue();
}

void Console::setViewport(int16_t top, int16_t bottom) { screen_.setViewport(top, bottom); }

void Console::setWholeScreenViewport() { setViewport(1, BottomRow); }

void Console::placeCursor(int16_t row, int16_t column) { screen_.placeCursor(row, column); }

void Console::soundBell() {
  present();
  terminal_.bell();
}

int Console::usedColumns(Destination destination) const {
  return destination == Destination::Screen ? screen_.cursorColumn() - 1 : printerUsedColumns_;
}

void Console::printText(Destination destination, std::string_view text, LineEnding ending) {
  const std::u32string characters = decodeUtf8(text);
  const int length = static_cast<int>(characters.size());
  const int used = usedColumns(destination);
  if (length > LineWidth - used && used > 0) endLine(destination);
  for (char32_t c : characters) writeCharacter(destination, c);
  endStatement(destination, ending);
}

void Console::printLine(Destination destination, std::string_view text) {
  printText(destination, text, LineEnding::NewLine);
}

void Console::printLines(Destination destination, std::span<const std::string_view> lines) {
  for (std::string_view line : lines) printLine(destination, line);
}

void Console::printWrapped(Destination destination, std::string_view text) {
  for (const std::string& line : wrappedAtSpaces(text, LineWidth)) printLine(destination, line);
}

void Console::writeRaw(Destination destination, std::string_view text) {
  for (char32_t c : decodeUtf8(text)) writeCharacter(destination, c);
  if (destination == Destination::Printer) {
    flushPrinter();
  } else {
    presentIfDue();
  }
}

void Console::endStatement(Destination destination, LineEnding ending) {
  switch (ending) {
    case LineEnding::NewLine:
      endLine(destination);
      break;
    case LineEnding::Stay:
      break;
    case LineEnding::NextZone: {
      const int used = usedColumns(destination);
      const int spaces = ZoneWidth - used % ZoneWidth;
      if (LineWidth - used >= spaces + ZoneWidth) {
        for (int i = 0; i < spaces; ++i) writeCharacter(destination, U' ');
      } else {
        endLine(destination);
      }
      break;
    }
  }
  if (destination == Destination::Printer) {
    flushPrinter();
  } else {
    presentIfDue();
  }
}

void Console::newLine(Destination destination) { endStatement(destination, LineEnding::NewLine); }

void Console::writeCharacter(Destination destination, char32_t character) {
  if (destination == Destination::Screen) {
    screen_.writeCharacter(character);
  } else {
    writePrinterCharacter(character);
  }
}

void Console::writePrinterCharacter(char32_t character) {
  // The printer takes plain ASCII; no text sent to it holds anything else,
  // so a stray character is shown as "?" rather than as raw bytes.
  const bool printable = character >= 0x20 && character < 0x7F;
  printerPending_.push_back(printable ? static_cast<char>(character) : '?');
  if (++printerUsedColumns_ == LineWidth) endLine(Destination::Printer);
}

void Console::endLine(Destination destination) {
  if (destination == Destination::Screen) {
    screen_.newLine();
  } else {
    printerPending_ += "\r\n";
    printerUsedColumns_ = 0;
  }
}

void Console::flushPrinter() {
  if (printerPending_.empty()) return;
  std::string bytes;
  bytes.swap(printerPending_);
  printer_.write(bytes);
}

KeyEvent Console::readKeyEvent(CursorStyle cursor) {
  terminal_.present(screen_, cursor);
  unshownSince_.reset();
  return terminal_.readKey();
}

void Console::closePrintJob() { printer_.closeJob(); }

void Console::keepPrintedSoFar() {
  flushPrinter();
  printer_.keepSentSoFar();
}

std::vector<std::string> Console::abandonUnfinishedPrintJob() {
  printerPending_.clear();
  // The next printout starts on a fresh line of its own job.
  printerUsedColumns_ = 0;
  return printer_.abandonUnfinished();
}

std::vector<std::string> Console::nowhereToPrint() { return printer_.nowhereToPrint(); }

void Console::present() {
  terminal_.present(screen_, CursorStyle::Hidden);
  unshownSince_.reset();
}

void Console::presentIfDue() {
  // The interval runs from the first change not yet shown, so a short burst
  // of output before a key read reaches the terminal as one update (the key
  // read presents it), while long output is still shown as it goes.
  const auto now = std::chrono::steady_clock::now();
  if (!unshownSince_) {
    unshownSince_ = now;
    return;
  }
  if (now - *unshownSince_ < PresentInterval) return;
  present();
}

}  // namespace quorvel
