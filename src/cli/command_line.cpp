#include "cli/command_line.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/cases.h"
#include "cli/csv.h"
#include "cli/html_table.h"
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
    if (request.format == OutputFormat::Html) {
      table_ = std::make_unique<HtmlTable>(out, shape, command.summary, request.hasFlag(AllRowsFlag));
    }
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
  // The case ended early, `message` saying why; `label` is the case's with
  // many cases. A case of many whose output cannot record the fault is
  // left out whole.
  void fail(const Cell& label, std::string_view message) {
    const bool recorded = table_ && table_->failCase(manyCases_ ? std::optional<Cell>(label) : std::nullopt, message);
    if (!recorded && manyCases_) out_.discard();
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
    writer.fail(Cell::whole(1), fault.message());
    out.commit();
    streams.error(prefixOf(command) + fault.message());
    return StatusFailure;
  } catch (...) {
    out.commit();  // the rows before stand whatever ended the case
    throw;
  }
  out.commit();
  return 0;
}

// What the columns of the input's header hold: the entry each names, or the
// cases' labels.
struct InputColumns {
  std::vector<std::optional<size_t>> entries;  // each column's index in command.entries; none for the label's
  std::optional<size_t> label;                 // the column of the labels, if any
};

// The header's name for the labels: the name of the output's first column,
// which the labels fill.
constexpr std::string_view LabelColumn = "case";

// "start, add, ..., withdraw, or case for a label"
std::string namesOfColumns(const SubcommandDefinition& command) {
  std::string names;
  for (const EntryOption& entry : command.entries) names += std::string(entry.name) + ", ";
  return names + "or " + std::string(LabelColumn) + " for a label";
}

InputColumns headerColumns(const SubcommandDefinition& command, const CsvReading& header) {
  const std::string where = "--input: line " + std::to_string(header.line) + ": ";
  InputColumns columns;
  for (const std::string& field : header.fields) {
    const std::string_view name = withoutSurroundingSpaces(field);
    // A spreadsheet's header is often capitalised ("Amount"): names are
    // matched as the words of a choice are, without regard to case.
    std::optional<size_t> entry;
    for (size_t index = 0; index < command.entries.size() && !entry; ++index) {
      if (sameWord(command.entries[index].name, name)) entry = index;
    }
    if (!entry && !sameWord(name, LabelColumn)) {
      throw UsageError{where + quoted(name) + " is not an entry of " + std::string(command.name) + " (" +
                       namesOfColumns(command) + ")"};
    }
    if (std::find(columns.entries.begin(), columns.entries.end(), entry) != columns.entries.end()) {
      throw UsageError{where + quoted(name) + " is named twice"};
    }
    if (!entry) columns.label = columns.entries.size();
    columns.entries.push_back(entry);
  }
  return columns;
}

// The entries of one record: the command line's, with the record's fields
// over them. Throws UsageError for a record that does not fit the header.
std::vector<std::optional<std::string>> recordTexts(const CommandRequest& request, const InputColumns& columns,
                                                    const CsvReading& record) {
  if (record.status == CsvReading::Status::Malformed) throw UsageError{record.problem};
  if (record.fields.size() != columns.entries.size()) {
    throw UsageError{"has " + std::to_string(record.fields.size()) + " fields where the header has " +
                     std::to_string(columns.entries.size())};
  }
  std::vector<std::optional<std::string>> texts = request.entryTexts;
  for (size_t i = 0; i < columns.entries.size(); ++i) {
    if (columns.entries[i]) texts[*columns.entries[i]] = record.fields[i];
  }
  return texts;
}

// A record's label in the output: its field of the labels as it stands,
// else (no such column, a record without that field, or the field empty, as
// an empty field of an entry is no entry) its number among the cases. A
// label is written into every format as it is, so one that holds a control
// character, which would act on a terminal or break a line, is refused as
// an entry's value is.
Cell caseLabel(const InputColumns& columns, const CsvReading& record, int caseNumber) {
  if (columns.label && *columns.label < record.fields.size() && isGiven(record.fields[*columns.label])) {
    const std::string& label = record.fields[*columns.label];
    requireNoControlCharacter(LabelColumn, label);
    return Cell::words(label);
  }
  return Cell::whole(caseNumber);
}

// One case of many, run on its own: its whole output, and why it failed.
struct CaseOutcome {
  std::string output;   // empty for a failed case its output leaves out
  std::string problem;  // empty when the case is good
};

CaseOutcome runCase(const SubcommandDefinition& command, const CommandRequest& request, const InputColumns& columns,
                    const CsvReading& record, int caseNumber, CommandStreams& streams) {
  OutputBuffer out(streams, true);  // held: never passed on from here
  CaseWriter writer(command, request, out, true);
  // A case whose label is refused is named by its number.
  Cell label = Cell::whole(caseNumber);
  std::string problem;
  try {
    label = caseLabel(columns, record, caseNumber);
    const CaseEntries entries = caseEntries(command, request, recordTexts(request, columns, record));
    writer.write(entries, label);
  } catch (const UsageError& error) {
    problem = error.message;
  } catch (const Failure& fault) {
    problem = fault.message();
  }
  if (!problem.empty()) writer.fail(label, problem);
  return {std::move(out.text()), std::move(problem)};
}

// Cases are run this many at a time, side by side, and written in their
// order; a lot ends sooner once its records, or the output of the cases run,
// hold this much memory, so that a run of long records or of long tables
// takes no more than one does.
constexpr size_t CasesPerBatch = 1024;
constexpr size_t RecordsHeldPerBatch = 8 * 1024 * 1024;
constexpr size_t OutputHeldPerBatch = 32 * 1024 * 1024;

// Runs outcomes[i] = run(i) on all the machine's cores, in the order of i,
// until each has run, their output holds OutputHeldPerBatch or a case has
// thrown; gives how many ran, from the first on. What a case throws (out of
// memory) is kept in failures[i], so no exception leaves a thread; the run
// ends at that case, so no case after it is begun. That also keeps to one
// the exceptions a thread holds: with no memory left, the runtime makes each
// from a small reserve, and with that gone it can only terminate.
template <class RunCase>
size_t runSideBySide(std::vector<CaseOutcome>& outcomes, std::vector<std::exception_ptr>& failures, RunCase run) {
  std::atomic<size_t> next = 0;
  std::atomic<size_t> held = 0;
  std::atomic<bool> failed = false;
  const auto work = [&] {
    while (held < OutputHeldPerBatch && !failed) {
      const size_t i = next++;
      if (i >= outcomes.size()) return;
      try {
        outcomes[i] = run(i);
        held += outcomes[i].output.size();
      } catch (...) {
        failures[i] = std::current_exception();
        failed = true;
      }
    }
  };
  const size_t helpers = std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()), outcomes.size()) - 1;
  std::vector<std::thread> threads;
  threads.reserve(helpers);
  for (size_t i = 0; i < helpers; ++i) {
    try {
      threads.emplace_back([&] {
        work();
        releaseThreadCaches();
      });
    } catch (const std::exception&) {
      break;  // no thread to be had (no memory for its stack): the others do its share
    }
  }
  work();
  for (std::thread& thread : threads) thread.join();
  return std::min(next.load(), outcomes.size());
}

// The memory a record holds, near enough.
size_t heldBy(const CsvReading& record) {
  size_t held = sizeof record + record.problem.size();
  for (const std::string& field : record.fields) held += sizeof field + field.size();
  return held;
}

// Reads records onto the batch until it holds CasesPerBatch of them, or
// RecordsHeldPerBatch of memory, or the input ends; gives whether it ended.
bool readOnto(std::vector<CsvReading>& batch, CsvReader& reader) {
  size_t held = 0;
  for (const CsvReading& record : batch) held += heldBy(record);
  while (batch.size() < CasesPerBatch && held < RecordsHeldPerBatch) {
    CsvReading record = reader.next();
    if (record.status == CsvReading::Status::End) return true;
    held += heldBy(record);
    batch.push_back(std::move(record));
  }
  return false;
}

int runManyCases(const SubcommandDefinition& command, const CommandRequest& request, CommandStreams& streams) {
  const std::unique_ptr<TextSource> input = streams.openInput(*request.inputPath);
  CsvReader reader(*input);
  const CsvReading header = reader.next();
  if (header.status == CsvReading::Status::End) throw UsageError{"--input: there is no header line"};
  if (header.status == CsvReading::Status::Malformed) {
    throw UsageError{"--input: line " + std::to_string(header.line) + ": " + header.problem};
  }
  const InputColumns columns = headerColumns(command, header);

  OutputBuffer out(streams, true);
  CaseWriter writer(command, request, out, true);
  writer.start();
  bool anyWritten = false;
  bool allWritten = true;
  int casesBefore = 0;
  std::vector<CsvReading> batch;  // the records read and not yet run
  bool ended = false;
  // What stopped the reading (an unreadable file, no memory), given once
  // the cases read before it are written.
  std::exception_ptr unread;
  // What ends the run early is given once the document is whole.
  const auto endWith = [&](std::exception_ptr cause) {
    writer.finish(anyWritten);
    out.commit();
    std::rethrow_exception(cause);
  };
  for (;;) {
    try {
      if (!ended) ended = readOnto(batch, reader);
    } catch (...) {
      unread = std::current_exception();
      ended = true;
    }
    if (batch.empty()) break;

    std::vector<CaseOutcome> outcomes(batch.size());
    std::vector<std::exception_ptr> failures(batch.size());
    const size_t ran = runSideBySide(outcomes, failures, [&](size_t i) {
      return runCase(command, request, columns, batch[i], casesBefore + static_cast<int>(i) + 1, streams);
    });
    for (size_t i = 0; i < ran; ++i) {
      // The run ends there, after the cases before it.
      if (failures[i]) endWith(failures[i]);
      if (!outcomes[i].problem.empty()) {
        streams.error(prefixOf(command) + "line " + std::to_string(batch[i].line) + ": " + outcomes[i].problem);
        allWritten = false;
      }
      if (outcomes[i].output.empty()) continue;
      if (anyWritten) out.text() += writer.caseSeparator();
      out.text() += outcomes[i].output;
      out.commit();
      anyWritten = true;
    }
    batch.erase(batch.begin(), batch.begin() + static_cast<std::ptrdiff_t>(ran));
    casesBefore += static_cast<int>(ran);
  }
  if (unread) endWith(unread);
  writer.finish(anyWritten);
  out.commit();
  return allWritten ? 0 : StatusFailure;
}

// The last resort, for what nothing else expects (out of memory): one line
// and status 1. Saying so may fail for want of memory too; the status still
// tells.
int unexpectedEnd(CommandStreams& streams, const SubcommandDefinition& command, std::string_view what,
                  std::string_view detail = {}) {
  try {
    streams.error(prefixOf(command) + std::string(what) + std::string(detail));
  } catch (...) {
  }
  return StatusFailure;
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
  } catch (const std::bad_alloc&) {
    return unexpectedEnd(streams, *command, "out of memory");
  } catch (const std::exception& unexpected) {
    return unexpectedEnd(streams, *command, "internal error: ", unexpected.what());
  } catch (...) {
    return unexpectedEnd(streams, *command, "internal error");
  }
}

}  // namespace quorvel
