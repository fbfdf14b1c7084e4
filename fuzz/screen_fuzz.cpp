// The screen model and the print statements on fuzzed sequences of
// operations, against a plain model of the same rules kept here: after every
// operation the 25 x 80 cells, the cursor, the viewport, both used-column
// counts, the bells and every printer byte must agree. Besides, the printer
// only ever gets printable ASCII in lines of at most 80 characters, each
// ended by one carriage return and one line feed, and an operation with
// values out of range is refused (std::logic_error: a mistake of the
// program's own) without touching the screen, as the model expects.
//
// Input: a sequence of operations, each an opcode byte followed by its
// operands (destination, ending, text length and characters, rows and
// columns as two bytes each); the sequence stops at the first operation the
// input cannot complete, at the first failure, or after MaxOperations (each
// costs a comparison of state: longer runs only cost speed).

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "console/console.h"
#include "core/utf8.h"

namespace quorvel {
namespace {

constexpr int MaxOperations = 128;
// The cells are compared after every few operations and at the end; the
// rest of the state after every one.
constexpr int CellCheckInterval = 4;

[[noreturn]] void disagree(const char* what, int operation) {
  std::fprintf(stderr, "screen_fuzz: %s differs after operation %d\n", what, operation);
  std::abort();
}

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool byte(uint8_t& value) {
    if (used_ == size_) return false;
    value = data_[used_++];
    return true;
  }
  bool number(int16_t& value) {
    uint8_t low = 0, high = 0;
    if (!byte(low) || !byte(high)) return false;
    value = static_cast<int16_t>(low | high << 8);
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t used_ = 0;
};

// What a text may hold: printable ASCII, the six box characters of the
// program's texts, a letter beyond ASCII and two control characters that no
// text of the program holds but that must still not break the rules.
std::u32string alphabet() {
  std::u32string characters;
  for (char32_t c = 0x20; c < 0x7F; ++c) characters += c;
  characters += U"┌─┐│└┘é\t\x7F";
  return characters;
}

// The rules of the screen and the printer, written out plainly.
struct Model {
  static constexpr int Rows = 25;
  static constexpr int Columns = 80;

  std::array<std::array<char32_t, Columns>, Rows> cells;
  int row = 1, column = 1;
  int top = 1, bottom = 24;
  int printerUsed = 0;
  std::string printerBytes;
  int bells = 0;

  Model() {
    for (auto& line : cells) line.fill(U' ');
  }

  void blank(int r) { cells[r - 1].fill(U' '); }

  void screenNewLine() {
    column = 1;
    if (row == Rows) row = bottom;
    if (row != bottom) {
      ++row;
      return;
    }
    for (int r = top; r < bottom; ++r) cells[r - 1] = cells[r];
    blank(bottom);
  }

  void printerNewLine() {
    printerBytes += "\r\n";
    printerUsed = 0;
  }

  void newLine(Destination destination) {
    destination == Destination::Screen ? screenNewLine() : printerNewLine();
  }

  int used(Destination destination) const {
    return destination == Destination::Screen ? column - 1 : printerUsed;
  }

  void put(Destination destination, char32_t c) {
    if (destination == Destination::Screen) {
      if (column == Columns + 1) screenNewLine();
      cells[row - 1][column - 1] = c;
      ++column;
      return;
    }
    printerBytes += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    if (++printerUsed == Columns) printerNewLine();
  }

  void end(Destination destination, LineEnding ending) {
    if (ending == LineEnding::NewLine) newLine(destination);
    if (ending != LineEnding::NextZone) return;
    const int u = used(destination);
    const int k = 14 - u % 14;
    if (Columns - u >= k + 14) {
      for (int i = 0; i < k; ++i) put(destination, U' ');
    } else {
      newLine(destination);
    }
  }

  void text(Destination destination, const std::u32string& characters, LineEnding ending) {
    const int n = static_cast<int>(characters.size());
    if (n > Columns - used(destination) && used(destination) > 0) newLine(destination);
    for (char32_t c : characters) put(destination, c);
    end(destination, ending);
  }

  void clear() {
    for (int r = top; r <= bottom; ++r) blank(r);
    blank(Rows);
    row = top;
    column = 1;
  }

  bool setViewport(int t, int b) {
    if (t < 1 || b > Rows || t > b) return false;
    top = t;
    bottom = b;
    row = t;
    column = 1;
    return true;
  }

  bool placeCursor(int r, int c) {
    if (c < 1 || c > Columns || !((r >= top && r <= bottom) || r == Rows)) return false;
    row = r;
    column = c;
    return true;
  }

  bool moveCursor(int r, int c) {
    if (r < 1 || r > Rows || c < 1 || c > Columns + 1) return false;
    row = r;
    column = c;
    return true;
  }
};

class CountingTerminal : public Terminal {
 public:
  void present(const ScreenModel&, CursorStyle) override {}
  KeyEvent readKey() override { std::abort(); }  // no operation here reads a key
  void bell() override { ++bells; }
  int bells = 0;
};

class KeptPrinter : public Printer {
 public:
  void write(std::string_view bytes) override { this->bytes.append(bytes); }
  void closeJob() override {}
  std::string bytes;
};

void compareCells(const ScreenModel& screen, const Model& model, int operation) {
  for (int r = 1; r <= Model::Rows; ++r) {
    for (int c = 1; c <= Model::Columns; ++c) {
      if (screen.cell(r, c) != model.cells[r - 1][c - 1]) disagree("a cell", operation);
    }
  }
}

// Everything but the cells, which cost most to compare.
void compareState(const Console& console, const CountingTerminal& terminal, const KeptPrinter& printer,
                  const Model& model, int operation) {
  const ScreenModel& screen = console.screen();
  if (screen.cursorRow() != model.row || screen.cursorColumn() != model.column) disagree("the cursor", operation);
  if (screen.viewportTop() != model.top || screen.viewportBottom() != model.bottom) {
    disagree("the viewport", operation);
  }
  if (console.usedColumns(Destination::Screen) != model.used(Destination::Screen) ||
      console.usedColumns(Destination::Printer) != model.used(Destination::Printer)) {
    disagree("the used columns", operation);
  }
  if (terminal.bells != model.bells) disagree("the bell count", operation);
  if (printer.bytes != model.printerBytes) disagree("the printer bytes", operation);
}

// Printable ASCII only, every CR followed by LF and every LF preceded by CR,
// at most 80 characters between line ends.
void checkPrinterBytes(const std::string& bytes) {
  int line = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b == '\r') {
      if (i + 1 == bytes.size() || bytes[i + 1] != '\n') disagree("a CR without its LF", -1);
      ++i;
      line = 0;
    } else if (b < 0x20 || b >= 0x7F) {
      disagree("a byte that is not printable ASCII", -1);
    } else if (++line > 80) {
      disagree("a printer line longer than 80", -1);
    }
  }
}

bool takeDestination(Input& input, Destination& destination) {
  uint8_t b = 0;
  if (!input.byte(b)) return false;
  destination = b % 2 ? Destination::Printer : Destination::Screen;
  return true;
}

bool takeEnding(Input& input, LineEnding& ending) {
  uint8_t b = 0;
  if (!input.byte(b)) return false;
  ending = static_cast<LineEnding>(b % 3);
  return true;
}

// A length byte (up to 200 characters), then one byte per character.
bool takeText(Input& input, std::u32string& text) {
  static const std::u32string characters = alphabet();
  uint8_t length = 0;
  if (!input.byte(length)) return false;
  text.clear();
  for (int i = 0; i < length % 201; ++i) {
    uint8_t b = 0;
    if (!input.byte(b)) return false;
    text += characters[b % characters.size()];
  }
  return true;
}

// A row or column: small numbers mostly, any 16-bit value now and then.
bool takePosition(Input& input, int16_t& value) {
  uint8_t b = 0;
  if (!input.byte(b)) return false;
  if (b != 0xFF) {
    value = static_cast<int16_t>(b % 90 - 2);
    return true;
  }
  return input.number(value);
}

enum class Operation : uint8_t {
  PrintText,
  WriteRaw,
  EndStatement,
  NewLine,
  ClearViewport,
  SetViewport,
  PlaceCursor,
  MoveCursor,
  SoundBell,
  Count
};

// Runs one operation on both; false when the input ran out. An operation
// the screen refuses must be refused exactly when the model refuses it.
bool step(Input& input, Console& console, Model& model, bool& ended) {
  uint8_t opcode = 0;
  if (!input.byte(opcode)) return false;
  Destination destination{};
  LineEnding ending{};
  std::u32string text;
  int16_t a = 0, b = 0;
  bool accepted = true;
  try {
    switch (static_cast<Operation>(opcode % static_cast<uint8_t>(Operation::Count))) {
      case Operation::PrintText:
        if (!takeDestination(input, destination) || !takeText(input, text) || !takeEnding(input, ending)) return false;
        model.text(destination, text, ending);
        console.printText(destination, encodeUtf8(text), ending);
        break;
      case Operation::WriteRaw:
        if (!takeDestination(input, destination) || !takeText(input, text)) return false;
        for (char32_t c : text) model.put(destination, c);
        console.writeRaw(destination, encodeUtf8(text));
        break;
      case Operation::EndStatement:
        if (!takeDestination(input, destination) || !takeEnding(input, ending)) return false;
        model.end(destination, ending);
        console.endStatement(destination, ending);
        break;
      case Operation::NewLine:
        if (!takeDestination(input, destination)) return false;
        model.newLine(destination);
        console.newLine(destination);
        break;
      case Operation::ClearViewport:
        model.clear();
        console.clearViewport();
        break;
      case Operation::SetViewport:
        if (!takePosition(input, a) || !takePosition(input, b)) return false;
        accepted = model.setViewport(a, b);
        console.setViewport(a, b);
        break;
      case Operation::PlaceCursor:
        if (!takePosition(input, a) || !takePosition(input, b)) return false;
        accepted = model.placeCursor(a, b);
        console.placeCursor(a, b);
        break;
      case Operation::MoveCursor:
        if (!takePosition(input, a) || !takePosition(input, b)) return false;
        accepted = model.moveCursor(a, b);
        console.screen().moveCursor(a, b);
        break;
      case Operation::SoundBell:
        ++model.bells;
        console.soundBell();
        break;
      case Operation::Count:
        break;
    }
  } catch (const std::logic_error&) {
    if (accepted) {
      disagree("the refusal", opcode);
    }
    ended = true;
    return true;
  }
  if (!accepted) disagree("an out-of-range operation that did not end the program", opcode);
  return true;
}

}  // namespace
}  // namespace quorvel

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorvel;
  Input input(data, size);
  CountingTerminal terminal;
  KeptPrinter printer;
  Console console(terminal, printer);
  Model model;
  bool ended = false;
  int operation = 0;
  for (; operation < MaxOperations && !ended && step(input, console, model, ended); ++operation) {
    compareState(console, terminal, printer, model, operation);
    if (operation % CellCheckInterval == 0 || ended) compareCells(console.screen(), model, operation);
  }
  compareCells(console.screen(), model, operation);
  checkPrinterBytes(printer.bytes);
  return 0;
}
