#include "cli/command_line.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/cases.h"
#include "cli/csv.h"
#include "core/program_end.h"

namespace quorvel {

namespace {

constexpr int StatusFailure = 1;
constexpr int StatusUsage = 2;

std::string prefixOf(const SubcommandSpec& spec) { return "quorvel: " + std::string(spec.name) + ": "; }

int usageError(CommandStreams& streams, const SubcommandSpec& spec, std::string_view message) {
  streams.error(prefixOf(spec) + std::string(message));
  streams.error("Try 'quorvel " + std::string(spec.name) + " --help'.");
  return StatusUsage;
}

std::vector<EntryValue> entryValues(const SubcommandSpec& spec, std::span<const std::optional<std::string>> texts) {
  std::vector<EntryValue> values;
  for (size_t i = 0; i < spec.entries.size(); ++i) values.push_back(readEntryOption(spec.entries[i], texts[i]));
  return values;
}

// The output of a run: a table of one format, or the printout's text.
class CaseWriter {
 public:
  CaseWriter(const SubcommandSpec& spec, OutputFormat format, OutputBuffer& out, bool manyCases)
      : out_(out), manyCases_(manyCases) {
    const std::span<const std::string_view> columns = tableColumns(spec.id);
    if (format == OutputFormat::Csv) table_ = std::make_unique<CsvTable>(out, columns, manyCases);
    if (format == OutputFormat::Json) table_ = std::make_unique<JsonTable>(out, columns, manyCases);
  }

  void write(const CaseEntries& entries, int caseNumber) {
    if (!table_) {
      writeCaseText(entries, out_);
    } else {
      writeCaseTable(entries, manyCases_ ? std::optional<int>(caseNumber) : std::nullopt, *table_);
    }
  }
  void finish() {
    if (table_) table_->finish();
  }

 private:
  OutputBuffer& out_;
  bool manyCases_;
  std::unique_ptr<TableOutput> table_;  // none for text
};

int runOneCase(const SubcommandSpec& spec, const CommandRequest& request, CommandStreams& streams) {
  const CaseEntries entries = caseEntries(spec, entryValues(spec, request.entryTexts));
  OutputBuffer out(streams, false);
  CaseWriter writer(spec, request.format, out, false);
  try {
    writer.write(entries, 1);
    writer.finish();
  } catch (const ProgramEnd& fault) {
    // The rows before the fault stand; the fault is what the user hears of.
    out.commit();
    streams.error(prefixOf(spec) + fault.message());
    return StatusFailure;
  }
  out.commit();
  return 0;
}

// The option each column of the header names.
std::vector<size_t> headerColumns(const SubcommandSpec& spec, const CsvReading& header) {
  std::vector<size_t> columns;
  for (const std::string& field : header.fields) {
    const size_t begin = field.find_first_not_of(' ');
    const std::string_view name =
        begin == std::string::npos ? std::string_view{} : std::string_view(field).substr(begin, field.find_last_not_of(' ') + 1 - begin);
    size_t index = 0;
    while (index < spec.entries.size() && spec.entries[index].name != name) ++index;
    if (index == spec.entries.size()) {
      throw UsageError{"--input: line " + std::to_string(header.line) + ": " + quoted(name) + " is not an entry of " +
                       std::string(spec.name)};
    }
    for (size_t seen : columns) {
      if (seen == index) {
        throw UsageError{"--input: line " + std::to_string(header.line) + ": " + quoted(name) + " is named twice"};
      }
    }
    columns.push_back(index);
  }
  return columns;
}

// The entries of one record: the command line's, with the record's fields
// over them. Throws UsageError for a record that does not fit the header.
std::vector<std::optional<std::string>> recordTexts(const CommandRequest& request, const std::vector<size_t>& columns,
                                                    const CsvReading& record) {
  if (record.status == CsvReading::Status::Malformed) throw UsageError{record.problem};
  if (record.fields.size() != columns.size()) {
    throw UsageError{"has " + std::to_string(record.fields.size()) + " fields where the header has " +
                     std::to_string(columns.size())};
  }
  std::vector<std::optional<std::string>> texts = request.entryTexts;
  for (size_t i = 0; i < columns.size(); ++i) texts[columns[i]] = record.fields[i];
  return texts;
}

int runManyCases(const SubcommandSpec& spec, const CommandRequest& request, CommandStreams& streams) {
  const std::string text = streams.readInput(*request.inputPath);
  CsvReader reader(text);
  const CsvReading header = reader.next();
  if (header.status == CsvReading::Status::End) throw UsageError{"--input: there is no header line"};
  if (header.status == CsvReading::Status::Malformed) {
    throw UsageError{"--input: line " + std::to_string(header.line) + ": " + header.problem};
  }
  const std::vector<size_t> columns = headerColumns(spec, header);

  OutputBuffer out(streams, true);
  CaseWriter writer(spec, request.format, out, true);
  bool allWritten = true;
  int caseNumber = 0;
  for (CsvReading record = reader.next(); record.status != CsvReading::Status::End; record = reader.next()) {
    ++caseNumber;
    const std::string where = prefixOf(spec) + "line " + std::to_string(record.line) + ": ";
    try {
      const CaseEntries entries = caseEntries(spec, entryValues(spec, recordTexts(request, columns, record)));
      writer.write(entries, caseNumber);
      out.commit();
    } catch (const UsageError& error) {
      out.discard();
      streams.error(where + error.message);
      allWritten = false;
    } catch (const ProgramEnd& fault) {
      out.discard();
      streams.error(where + fault.message());
      allWritten = false;
    }
  }
  writer.finish();
  out.commit();
  return allWritten ? 0 : StatusFailure;
}

}  // namespace

int runCommandLine(std::span<const std::string_view> arguments, CommandStreams& streams) {
  const SubcommandSpec* spec = findSubcommand(arguments[0]);
  if (spec == nullptr) {
    streams.error("quorvel: unknown subcommand " + quoted(arguments[0]));
    streams.error("Try 'quorvel --help'.");
    return StatusUsage;
  }
  try {
    const CommandRequest request = parseCommandLine(*spec, arguments.subspan(1));
    if (request.help) {
      streams.write(subcommandHelp(*spec));
      return 0;
    }
    return request.inputPath ? runManyCases(*spec, request, streams) : runOneCase(*spec, request, streams);
  } catch (const UsageError& error) {
    return usageError(streams, *spec, error.message);
  } catch (const InputUnreadable& unreadable) {
    streams.error(prefixOf(*spec) + "--input: " + unreadable.reason);
    return StatusFailure;
  } catch (const OutputLost& lost) {
    if (!lost.readerGone) streams.error("quorvel: cannot write to standard output: " + lost.reason);
    return StatusFailure;
  }
}

}  // namespace quorvel
