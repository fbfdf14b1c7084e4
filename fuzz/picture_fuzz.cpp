// formatField against the exact reference on fuzzed values and fields, and
// printWithPicture against the parsed picture on fuzzed picture texts.
//
// Input: byte 0 chooses the kind (mod 3), a PIC_ field or a made-up
// one (bit 2) and how many times the value fills a statement (bits 3-4);
// then the field (one byte for a PIC_ field, two for a made-up one:
// "$$", ",", "." flags and the count of "#", then decimal places); then the
// value's bits (8 bytes double, 4 single, 2 integer); the rest is a picture
// text, printable ASCII, for one statement.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/print_picture.h"
#include "reference/exact_picture_reference.h"

namespace quorvel {
namespace {

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool take(void* target, size_t count) {
    if (size_ - used_ < count) return false;
    std::memcpy(target, data_ + used_, count);
    used_ += count;
    return true;
  }
  std::string rest() const { return std::string(reinterpret_cast<const char*>(data_) + used_, size_ - used_); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t used_ = 0;
};

[[noreturn]] void mismatch(const char* what, const std::string& got, const std::string& expected,
                           double value) {
  std::fprintf(stderr, "%s mismatch for %.17g (%a):\n  got      \"%s\"\n  expected \"%s\"\n", what,
               value, value, got.c_str(), expected.c_str());
  std::abort();
}

std::vector<PictureField> tableFields() {
  std::vector<PictureField> fields;
  for (std::string_view picture :
       {PIC_PROJECTION_ROW, PIC_MONEY_ROW, PIC_MONEY, PIC_PERCENT, PIC_WHOLE, PIC_GROWTH_RESULT,
        PIC_DECIMAL, PIC_COMPARISON_ROW, PIC_INTEREST_SUMMARY, PIC_YEAR_TOTALS, PIC_LOAN_TERMS}) {
    for (const PictureField& field : parsePicture(picture).fields) fields.push_back(field);
  }
  return fields;
}

bool takeField(Input& input, bool fromTable, PictureField& field) {
  static const std::vector<PictureField> table = tableFields();
  uint8_t shape = 0;
  if (!input.take(&shape, 1)) return false;
  if (fromTable) {
    field = table[shape % table.size()];
    return true;
  }
  uint8_t places = 0;
  if (!input.take(&places, 1)) return false;
  std::string text = shape & 1 ? "$$" : "";
  text += std::string((shape >> 3) % 23, '#');
  if (shape & 2) text += ",#";
  if (shape & 4) text += "." + std::string(places % 9, '#');
  const NumericPicture parsed = parsePicture(text);
  if (parsed.fields.empty()) return false;
  field = parsed.fields[0];
  return true;
}

bool takeValue(Input& input, ValueKind kind, PictureValue& value) {
  switch (kind) {
    case ValueKind::Double: {
      double bits = 0;
      if (!input.take(&bits, sizeof bits) || !std::isfinite(bits)) return false;
      value = PictureValue(bits);
      return true;
    }
    case ValueKind::Single: {
      float bits = 0;
      if (!input.take(&bits, sizeof bits) || !std::isfinite(bits)) return false;
      value = PictureValue(bits);
      return true;
    }
    case ValueKind::Integer: {
      Integer bits = 0;
      if (!input.take(&bits, sizeof bits)) return false;
      value = PictureValue(bits);
      return true;
    }
  }
  return false;
}

void checkField(const PictureField& field, PictureValue value) {
  const std::string got = formatField(field, value);
  const std::string expected = reference::exactFormatField(field, value);
  if (got != expected) mismatch("formatField", got, expected, value.value);
  if (got.size() > static_cast<size_t>(MaxFormattedWidth)) mismatch("width", got, "", value.value);
}

// Output ports that keep nothing but the printer's bytes.
class SilentTerminal : public Terminal {
 public:
  void present(const ScreenModel&, CursorStyle) override {}
  KeyEvent readKey() override { std::abort(); }
  void bell() override {}
};
class KeptPrinter : public Printer {
 public:
  void write(std::string_view bytes) override { bytes_.append(bytes); }
  void closeJob() override {}
  std::string bytes_;
};

// The statement as the parsed picture says it goes: literal, field, literal,
// and from the start again when the values outnumber the fields.
std::string statementFromParts(const NumericPicture& parsed, const std::vector<PictureValue>& values) {
  if (parsed.fields.empty()) return parsed.literals[0];
  std::string text;
  size_t next = 0;
  for (const PictureValue& value : values) {
    if (next == 0) text += parsed.literals[0];
    text += formatField(parsed.fields[next], value);
    text += parsed.literals[next + 1];
    next = (next + 1) % parsed.fields.size();
  }
  return text;
}

void checkStatement(std::string picture, const std::vector<PictureValue>& values) {
  for (char& c : picture) c = static_cast<char>(0x20 + static_cast<unsigned char>(c) % 95);
  const NumericPicture parsed = parsePicture(picture);

  // Every character belongs to one literal or one field.
  size_t covered = 0;
  for (const std::string& literal : parsed.literals) covered += literal.size();
  for (const PictureField& field : parsed.fields) {
    if (field.width() > MaxFieldWidth) mismatch("field width", picture, "", 0);
    covered += static_cast<size_t>(field.width());
  }
  if (parsed.literals.size() != parsed.fields.size() + 1 || covered != picture.size()) {
    mismatch("parsePicture", picture, "", 0);
  }

  SilentTerminal terminal;
  KeptPrinter printer;
  Console console(terminal, printer);
  printWithPicture(console, Destination::Printer, picture, values, LineEnding::Stay);
  // The printer ends a line by itself after every 80 characters.
  std::string written;
  for (size_t i = 0; i < printer.bytes_.size(); ++i) {
    if (printer.bytes_.compare(i, 2, "\r\n") == 0) {
      ++i;
    } else {
      written += printer.bytes_[i];
    }
  }
  const std::string expected = statementFromParts(parsed, values);
  if (written != expected) mismatch("printWithPicture", written, expected, values[0].value);
}

}  // namespace
}  // namespace quorvel

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorvel;
  Input input(data, size);
  uint8_t choice = 0;
  if (!input.take(&choice, 1)) return 0;
  const ValueKind kind = static_cast<ValueKind>(choice % 3);
  PictureField field;
  PictureValue value(0.0);
  if (!takeField(input, (choice & 4) == 0, field) || !takeValue(input, kind, value)) return 0;
  checkField(field, value);

  const std::string picture = input.rest();
  if (!picture.empty() && picture.size() <= 200) {
    checkStatement(picture, std::vector<PictureValue>(1 + (choice >> 3) % 4, value));
  }
  return 0;
}
