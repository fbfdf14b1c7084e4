#include "cli/command_line.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/cases.h"
#include "cli/csv.h"
#include "cli/json.h"
#include "cli/text_table.h"
#include "core/number.h"
#include "core/program_end.h"

namespace quorvel {

namespace {

constexpr int StatusFailure = 1;
constexpr int StatusUsage = 2;

std::string prefixOf(const SubcommandDefinition& command) { return "quorvel: " + std::string(command.name) + ": "; }

int usageError(CommandStreams& streams, const SubcommandDefinition& command, std::string_view message) {
  streams.error(prefixOf(command) + std::string(message));
  streams.error("Try 'quorvel " + std::string(command.name) + " --help'.");
  return StatusUsage;
}

// The output of a run: a table of one format, or the printout's text.
class CaseWriter {
 public:
  CaseWriter(const SubcommandDefinition& command, const CommandRequest& request, OutputBuffer& out, bool manyCases)
      : out_(out), manyCases_(manyCases) {
    const TableShape shape = tableShape(command, request);
    if (request.format == OutputFormat::Csv) table_ = std::make_unique<CsvTable>(out, shape, manyCases);
    if (request.format == OutputFormat::Json) table_ = std::make_unique<JsonTable>(out, shape, manyCases);
    // Many cases of one line each are read best side by side.
    if (request.format == OutputFormat::Text && manyCases && !shape.sideBySide.empty()) {
      table_ = std::make_unique<TextTable>(out, shape);
    }
  }

  void start() {
    if (table_) table_->start();
  }
  std::string_view caseSeparator() const { return table_ ? table_->caseSeparator() : ""; }
  // `label` is the case's with many cases.
  void write(const CaseEntries& entries, const Cell& label) {
    if (!table_) {
      writeCaseText(entries, out_);
    } else {
      writeCaseTable(entries, manyCases_ ? std::optional<Cell>(label) : std::nullopt, *table_);
    }
  }
  void finish(bool anyCase) {
    if (table_) table_->finish(anyCase);
  }

 private:
  OutputBuffer& out_;
  bool manyCases_;
  std::unique_ptr<TableOutput> table_;  // none for each case's own text
};

int runOneCase(const SubcommandDefinition& command, const CommandRequest& request, CommandStreams& streams) {
  const CaseEntries entries = caseEntries(command, request, request.entryTexts);
  OutputBuffer out(streams, false);
  CaseWriter writer(command, request, out, false);
  writer.start();
  try {
    writer.write(entries, Cell::whole(1));
    writer.finish(true);
  } catch (const Failure& fault) {
    // The rows before the fault stand; the fault is what the user hears of.
    out.commit();
    streams.error(prefixOf(command) + fault.message());
    return StatusFailure;
  }
  out.commit();
  return 0;
}

// The option each column of the header names.
std::vector<size_t> headerColumns(const SubcommandDefinition& command, const CsvReading& header) {
  std::vector<size_t> columns;
  for (const std::string& field : header.fields) {
    const std::string_view name = withoutSurroundingSpaces(field);
    size_t index = 0;
    while (index < command.entries.size() && command.entries[index].name != name) ++index;
    if (index == command.entries.size()) {
      throw UsageError{"--input: line " + std::to_string(header.line) + ": " + quoted(name) + " is not an entry of " +
                       std::string(command.name)};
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

// One case of many, run on its own: its whole output, or why it has none.
struct CaseOutcome {
  std::string output;
  std::string problem;  // empty when the output is good
};

CaseOutcome runCase(const SubcommandDefinition& command, const CommandRequest& request, const std::vector<size_t>& columns,
                    const CsvReading& record, int caseNumber, CommandStreams& streams) {
  OutputBuffer out(streams, true);  // held: never passed on from here
  CaseWriter writer(command, request, out, true);
  try {
    writer.write(caseEntries(command, request, recordTexts(request, columns, record)), Cell::whole(caseNumber));
  } catch (const UsageError& error) {
    return {{}, error.message};
  } catch (const Failure& fault) {
    return {{}, fault.message()};
  }
  return {std::move(out.text()), {}};
}

// Cases are run this many at a time, side by side, and written in their order.
constexpr size_t CasesPerBatch = 1024;

// Runs outcomes[i] = run(i) for every i on all the machine's cores. An
// exception a case did not catch (out of memory) is thrown here again.
template <class RunCase>
void runSideBySide(std::vector<CaseOutcome>& outcomes, RunCase run) {
  std::atomic<size_t> next = 0;
  std::exception_ptr failure;
  std::mutex failureLock;
  const auto work = [&] {
    for (size_t i = next++; i < outcomes.size(); i = next++) {
      try {
        outcomes[i] = run(i);
      } catch (...) {
        const std::lock_guard<std::mutex> hold(failureLock);
        if (!failure) failure = std::current_exception();
      }
    }
  };
  const unsigned helpers = std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()), outcomes.size()) - 1;
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < helpers; ++i) {
    threads.emplace_back([&] {
      work();
      releaseThreadCaches();
    });
  }
  work();
  for (std::thread& thread : threads) thread.join();
  if (failure) std::rethrow_exception(failure);
}

int runManyCases(const SubcommandDefinition& command, const CommandRequest& request, CommandStreams& streams) {
  const std::unique_ptr<TextSource> input = streams.openInput(*request.inputPath);
  CsvReader reader(*input);
  const CsvReading header = reader.next();
  if (header.status == CsvReading::Status::End) throw UsageError{"--input: there is no header line"};
  if (header.status == CsvReading::Status::Malformed) {
    throw UsageError{"--input: line " + std::to_string(header.line) + ": " + header.problem};
  }
  const std::vector<size_t> columns = headerColumns(command, header);

  OutputBuffer out(streams, true);
  CaseWriter writer(command, request, out, true);
  writer.start();
  bool anyWritten = false;
  bool allWritten = true;
  int casesBefore = 0;
  for (CsvReading record = reader.next(); record.status != CsvReading::Status::End;) {
    std::vector<CsvReading> batch;
    for (; record.status != CsvReading::Status::End && batch.size() < CasesPerBatch; record = reader.next()) {
      batch.push_back(std::move(record));
    }
    std::vector<CaseOutcome> outcomes(batch.size());
    runSideBySide(outcomes, [&](size_t i) {
      return runCase(command, request, columns, batch[i], casesBefore + static_cast<int>(i) + 1, streams);
    });
    for (size_t i = 0; i < batch.size(); ++i) {
      if (!outcomes[i].problem.empty()) {
        streams.error(prefixOf(command) + "line " + std::to_string(batch[i].line) + ": " + outcomes[i].problem);
        allWritten = false;
        continue;
      }
      if (anyWritten) out.text() += writer.caseSeparator();
      out.text() += outcomes[i].output;
      out.commit();
      anyWritten = true;
    }
    casesBefore += static_cast<int>(batch.size());
  }
  writer.finish(anyWritten);
  out.commit();
  return allWritten ? 0 : StatusFailure;
}

}  // namespace

int runCommandLine(std::span<const std::string_view> arguments, CommandStreams& streams) {
  const SubcommandDefinition* command = findSubcommand(arguments[0]);
  if (command == nullptr) {
    streams.error("quorvel: " + unknownSubcommand(arguments[0]));
    streams.error("Try 'quorvel --help'.");
    return StatusUsage;
  }
  try {
    const CommandRequest request = parseCommandLine(*command, arguments.subspan(1));
    if (request.help) {
      streams.write(subcommandHelp(*command));
      return 0;
    }
    return request.inputPath ? runManyCases(*command, request, streams) : runOneCase(*command, request, streams);
  } catch (const UsageError& error) {
    return usageError(streams, *command, error.message);
  } catch (const InputUnreadable& unreadable) {
    streams.error(prefixOf(*command) + "--input: " + unreadable.reason);
    return StatusFailure;
  } catch (const OutputLost& lost) {
    if (!lost.readerGone) streams.error("quorvel: cannot write to standard output: " + lost.reason);
    return StatusFailure;
  }
}

}  // namespace quorvel
