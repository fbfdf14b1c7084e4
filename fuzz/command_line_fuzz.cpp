// The command line on fuzzed arguments and input: it never crashes, hangs
// or throws; the status is 0, 1 or 2; a usage error is exactly two lines
// (the reason, then the hint naming the subcommand's help); a run that
// succeeded said nothing on standard error; every line on standard error is
// UTF-8 without a control character, whatever was quoted; every CSV it
// writes reads back as records of as many fields as its header; and every
// JSON it writes is one whole document, after a fault too.
//
// Input: byte 0 chooses the subcommand (mod their number) and, in its top bits, the
// format; the rest is arguments separated by NUL bytes, then, after a 0x01
// byte, the text of standard input for "--input -", read in pieces of a few
// bytes so that records and line ends fall across them.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "cli/csv.h"
#include "cli/options.h"
#include "core/utf8.h"

namespace quorvel {
namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

class FewBytesAtATime : public TextSource {
 public:
  explicit FewBytesAtATime(std::string_view text) : rest_(text) {}
  bool readMore(std::string& text) override {
    if (rest_.empty()) return false;
    const size_t piece = std::min<size_t>(rest_.size(), 1 + rest_.size() % 5);
    text += rest_.substr(0, piece);
    rest_.remove_prefix(piece);
    return true;
  }

 private:
  std::string_view rest_;
};

class FuzzStreams : public CommandStreams {
 public:
  std::string out;
  std::string err;
  std::string input;

  void write(std::string_view bytes) override { out += bytes; }
  void error(std::string_view line) override {
    err += line;
    err += '\n';
  }
  std::unique_ptr<TextSource> openInput(std::string_view path) override {
    if (path != "-") throw InputUnreadable{"no files while fuzzing"};
    return std::make_unique<FewBytesAtATime>(input);
  }
};

// Every record of the CSV has the header's number of fields.
void checkCsv(std::string_view text) {
  CsvReader reader(text);
  const CsvReading header = reader.next();
  check(header.status == CsvReading::Status::Record);
  for (CsvReading record = reader.next(); record.status != CsvReading::Status::End; record = reader.next()) {
    check(record.status == CsvReading::Status::Record);
    check(record.fields.size() == header.fields.size());
  }
}

// Each character well-formed UTF-8 and none a control: what a terminal
// shows as it stands.
bool plainLine(std::string_view line) {
  while (!line.empty()) {
    const Utf8Character c = firstUtf8Character(line);
    if (!c.codePoint || c.isControl) return false;
    line.remove_prefix(c.length);
  }
  return true;
}

// One JSON document, closed: its brackets balanced outside its strings, its
// strings ended, a line end after it.
void checkJson(std::string_view text) {
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (const char c : text) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') inString = true;
    if (c == '{' || c == '[') ++depth;
    if (c == '}' || c == ']') check(--depth >= 0);
  }
  check(depth == 0 && !inString && text.ends_with("\n"));
}

}  // namespace
}  // namespace quorvel

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorvel;
  // Long schedules and projections are fine, but thousands of them a run
  // only slow the fuzzer down.
  if (size < 1 || size > 600) return 0;
  const SubcommandDefinition& command = subcommandDefinitions()[data[0] % subcommandDefinitions().size()];
  const char* formats[] = {"text", "csv", "json", "csv"};
  const std::string_view format = formats[(data[0] >> 6) & 3];

  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t inputAt = rest.find('\x01');
  FuzzStreams streams;
  if (inputAt != std::string_view::npos) streams.input = std::string(rest.substr(inputAt + 1));

  std::vector<std::string> pieces;
  const std::string_view argumentText = rest.substr(0, inputAt);
  for (size_t start = 0; start <= argumentText.size();) {
    const size_t end = std::min(argumentText.find('\0', start), argumentText.size());
    if (end > start) pieces.emplace_back(argumentText.substr(start, end - start));
    start = end + 1;
  }
  std::vector<std::string_view> arguments = {command.name, "--format", format};
  for (const std::string& piece : pieces) arguments.push_back(piece);

  const int status = runCommandLine(arguments, streams);
  check(status == 0 || status == 1 || status == 2);
  if (status == 0) check(streams.err.empty());
  if (status == 2) {
    const std::string hint = "Try 'quorvel " + std::string(command.name) + " --help'.\n";
    check(streams.err.ends_with(hint));
    check(std::count(streams.err.begin(), streams.err.end(), '\n') == 2);
    check(streams.out.empty());
  }
  // A later --format or --help among the fuzzed arguments may change what was written.
  const bool formatKept = std::find_if(pieces.begin(), pieces.end(), [](const std::string& piece) {
                            return piece.starts_with("--format") || piece == "-h" || piece.starts_with("--help");
                          }) == pieces.end();
  if (format == "csv" && formatKept && !streams.out.empty()) checkCsv(streams.out);
  if (format == "json" && formatKept && !streams.out.empty()) checkJson(streams.out);
  for (size_t start = 0; start < streams.err.size();) {
    const size_t end = streams.err.find('\n', start);
    check(plainLine(std::string_view(streams.err).substr(start, end - start)));
    start = end + 1;
  }
  return 0;
}
