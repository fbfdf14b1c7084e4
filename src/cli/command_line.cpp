#include "cli/command_line.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <iterator>
#include <memory>
#include <mutex>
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
      table_ = std::make_unique<HtmlTable>(out, shape, command.summary, request.hasFlag(AllRowsFlag), manyCases);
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
    const std::optional<Cell> caseLabel = manyCases_ ? std::optional<Cell>(label) : std::nullopt;
    if (!table_) {
      writeCaseText(entries, caseLabel, out_);
    } else {
      writeCaseTable(entries, caseLabel, *table_);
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

// ---- Many cases: a pipeline ---------------------------------------------------
//
// The calling thread reads the records in lots; workers, kept for the whole
// run, compute each lot's cases into the lot's own output; a writer writes
// the lots in their order, each in one write, its bad cases named on stderr
// before it; so reading, computing and writing go on at once. Without a
// thread to be had, the calling thread does the writing, or all of it. A
// lot's bounds depend on its records alone, never on the workers, so the
// output (and where the messages fall between it) is the same for any number.

// A lot ends at this many records or this much of their memory, whichever
// comes first; and its cases stop once their output holds this much, the
// records left over making a lot of their own after it.
constexpr size_t CasesPerLot = 256;
constexpr size_t RecordsHeldPerLot = 256 * 1024;
constexpr size_t OutputHeldPerLot = 256 * 1024;
// Workers beyond this many would hold more memory than the bound below
// allows, and a batch of cases is read and written faster than more compute.
constexpr unsigned MostWorkers = 32;
// No lot is read while the lots in flight hold this much of records.
constexpr size_t RecordsHeldInFlight = 8 * 1024 * 1024;

// The memory of the pipeline is bounded by the lots in flight: no lot is
// read while they are this many, or while their records hold
// RecordsHeldInFlight, and only these are computed. So the records held are
// at most RecordsHeldInFlight and one lot more (RecordsHeldPerLot and one
// record, itself at most CsvReader::LongestRecord of a few fields): under
// 10 MiB. Each lot computed holds its output (OutputHeldPerLot and one more
// case) and the writer keeps as many spare outputs: for 34 lots at most,
// about 17 MiB. Beyond that only a case's own output, held whole until the
// case is known to be good, can take more: a long table's.
size_t lotsInFlight(size_t workers) { return workers + 2; }

// The memory a record holds, near enough.
size_t heldBy(const CsvReading& record) {
  size_t held = sizeof record + record.problem.size();
  for (const std::string& field : record.fields) held += sizeof field + field.size();
  return held;
}

// A run of records and, once computed, what they write.
struct Lot {
  enum class Stage { Read, Computing, Computed } stage = Stage::Read;
  std::vector<CsvReading> records;
  int firstCase = 1;  // the number among the cases of records[0]
  size_t recordsHeld = 0;  // the memory of the records, near enough
  // Each good case's output, a case separator before each, the first of
  // which is left out when no case was written before the lot.
  std::string output;
  bool anyCase = false;
  std::vector<std::string> problems;  // the lines for stderr, in order
  // What ended the run at a case of this lot (out of memory): the cases
  // before it are written, none after it is begun.
  std::exception_ptr failure;
};

// Reads records into a new lot until it holds CasesPerLot of them or
// RecordsHeldPerLot of memory, or the input ends (`ended`). What stops the
// reading (an unreadable file) is kept in `unread`, the records before it
// kept in the lot.
std::unique_ptr<Lot> readLot(CsvReader& reader, int firstCase, bool& ended, std::exception_ptr& unread) {
  auto lot = std::make_unique<Lot>();
  lot->firstCase = firstCase;
  size_t held = 0;
  try {
    while (lot->records.size() < CasesPerLot && held < RecordsHeldPerLot) {
      CsvReading record = reader.next();
      if (record.status == CsvReading::Status::End) {
        ended = true;
        break;
      }
      held += heldBy(record);
      lot->records.push_back(std::move(record));
    }
  } catch (...) {
    unread = std::current_exception();
    ended = true;
  }
  lot->recordsHeld = held;
  return lot;
}

// The cases of many, as a pipeline of lots.
class ManyCases {
 public:
  ManyCases(const SubcommandDefinition& command, const CommandRequest& request, const InputColumns& columns,
            CommandStreams& streams, std::string_view caseSeparator)
      : command_(command), request_(request), columns_(columns), streams_(streams), separator_(caseSeparator) {}

  // Reads, computes and writes every case on `workers` threads and a
  // writer's besides the caller's; gives whether every case was written. Rethrows what ended the
  // run (out of memory, unreadable input, lost output) once the cases
  // before it are written.
  bool run(CsvReader& reader, unsigned workers);
  bool anyWritten() const { return anyWritten_; }

 private:
  // Computes the lot's cases; gives the records left once its output
  // holds OutputHeldPerLot, as a lot to compute next, or none. What a case
  // throws beyond its own faults is kept in the lot, never thrown.
  std::unique_ptr<Lot> compute(Lot& lot);
  // Takes the first lot not begun among those in flight, computes it and
  // puts what is left after it; false when none was waiting.
  bool computeOne(std::unique_lock<std::mutex>& lock);
  void work();
  // Reads the next lot and puts it in flight; the lock is held around it.
  void readOne(std::unique_lock<std::mutex>& lock, CsvReader& reader);
  // Writes every computed lot at the front, in their order; gives whether
  // all are written and the input has ended. Rethrows what ended the run at
  // a lot, once the cases before it are written.
  bool writeComputed(std::unique_lock<std::mutex>& lock);
  // The writer's thread: writeComputed until all is written or the run stops.
  void writeAll();
  // Writes a computed lot: its problems, then its output in one write.
  void write(const Lot& lot);

  const SubcommandDefinition& command_;
  const CommandRequest& request_;
  const InputColumns& columns_;
  CommandStreams& streams_;
  std::string_view separator_;
  size_t lotsInFlight_ = 2;

  std::mutex mutex_;  // guards what follows
  // Each wakes only those it concerns: a worker for a lot to begin, the
  // reader and the writer for the rest, so a lot read wakes one worker, not all.
  std::condition_variable lotToBegin_;
  std::condition_variable progress_;  // a lot read, computed or written, or the run stopped
  std::deque<std::unique_ptr<Lot>> lots_;  // in flight, in their order, the first to be written next
  // The outputs of lots written, kept for lots to come: memory given back
  // and taken again a lot at a time costs every thread page faults and the
  // flushes of the others' address translations.
  std::vector<std::string> spareOutputs_;
  bool stopping_ = false;
  bool ended_ = false;           // the input is read to its end
  size_t recordsHeld_ = 0;       // by the lots in flight
  std::exception_ptr endedBy_;  // what ended the run as the writer wrote (lost output, no memory)
  // The reader's alone.
  int nextCase_ = 1;           // the number of the next case read
  std::exception_ptr unread_;  // what stopped the reading, given once the cases before are written
  // The writer's alone.
  bool anyWritten_ = false;
  bool allWritten_ = true;
};

std::unique_ptr<Lot> ManyCases::compute(Lot& lot) {
  for (size_t i = 0; i < lot.records.size(); ++i) {
    const CsvReading& record = lot.records[i];
    try {
      CaseOutcome outcome = runCase(command_, request_, columns_, record, lot.firstCase + static_cast<int>(i), streams_);
      if (!outcome.problem.empty()) {
        lot.problems.push_back(prefixOf(command_) + "line " + std::to_string(record.line) + ": " + outcome.problem);
      }
      // A case that failed may still have its say (JSON's error member).
      if (outcome.output.empty()) continue;
      lot.output += separator_;
      lot.output += outcome.output;
      lot.anyCase = true;
      if (lot.output.size() >= OutputHeldPerLot && i + 1 < lot.records.size()) {
        auto rest = std::make_unique<Lot>();
        rest->firstCase = lot.firstCase + static_cast<int>(i) + 1;
        rest->records.assign(std::make_move_iterator(lot.records.begin() + static_cast<std::ptrdiff_t>(i) + 1),
                             std::make_move_iterator(lot.records.end()));
        // The records go on being held, now as the rest's.
        for (const CsvReading& left : rest->records) rest->recordsHeld += heldBy(left);
        lot.recordsHeld -= std::min(lot.recordsHeld, rest->recordsHeld);
        return rest;
      }
    } catch (...) {
      lot.failure = std::current_exception();
      return nullptr;
    }
  }
  return nullptr;
}

bool ManyCases::computeOne(std::unique_lock<std::mutex>& lock) {
  // Only the lots that may be in flight are begun, so however far reading
  // is ahead, no more output is held than lotsInFlight_ lots of it.
  const size_t considered = std::min(lots_.size(), lotsInFlight_);
  size_t at = 0;
  while (at < considered && lots_[at]->stage != Lot::Stage::Read) ++at;
  if (at == considered) return false;
  Lot& lot = *lots_[at];
  lot.stage = Lot::Stage::Computing;
  if (!spareOutputs_.empty()) {
    lot.output = std::move(spareOutputs_.back());
    spareOutputs_.pop_back();
  }
  lock.unlock();
  std::unique_ptr<Lot> rest = compute(lot);
  // The records are done with; the output waits its turn.
  std::vector<CsvReading>().swap(lot.records);
  lock.lock();
  recordsHeld_ -= lot.recordsHeld;
  lot.stage = Lot::Stage::Computed;
  if (rest) {
    try {
      const auto after = std::find_if(lots_.begin(), lots_.end(), [&](const auto& held) { return held.get() == &lot; });
      lots_.insert(after + 1, std::move(rest));
      lotToBegin_.notify_one();
    } catch (...) {
      lot.failure = std::current_exception();
    }
  }
  progress_.notify_all();
  return true;
}

void ManyCases::work() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (!computeOne(lock)) lotToBegin_.wait(lock);
  }
}

void ManyCases::write(const Lot& lot) {
  for (const std::string& problem : lot.problems) streams_.error(problem);
  std::string_view output = lot.output;
  if (!anyWritten_ && lot.anyCase) output.remove_prefix(separator_.size());
  if (!output.empty()) streams_.write(output);
  anyWritten_ = anyWritten_ || lot.anyCase;
}

bool ManyCases::writeComputed(std::unique_lock<std::mutex>& lock) {
  while (!lots_.empty() && lots_.front()->stage == Lot::Stage::Computed) {
    const std::unique_ptr<Lot> lot = std::move(lots_.front());
    lots_.pop_front();
    // A lot waiting beyond those in flight may now be begun, and one more read.
    lotToBegin_.notify_one();
    progress_.notify_all();
    lock.unlock();
    write(*lot);
    allWritten_ = allWritten_ && lot->problems.empty();
    // The run ends there, after the cases before it.
    if (lot->failure) std::rethrow_exception(lot->failure);
    lot->output.clear();
    lock.lock();
    if (spareOutputs_.size() < lotsInFlight_) spareOutputs_.push_back(std::move(lot->output));
  }
  return ended_ && lots_.empty();
}

void ManyCases::writeAll() {
  std::unique_lock lock(mutex_);
  try {
    while (!stopping_ && !writeComputed(lock)) progress_.wait(lock);
  } catch (...) {
    if (!lock.owns_lock()) lock.lock();
    endedBy_ = std::current_exception();
    stopping_ = true;
  }
  progress_.notify_all();
}

void ManyCases::readOne(std::unique_lock<std::mutex>& lock, CsvReader& reader) {
  lock.unlock();
  bool ended = false;
  std::unique_ptr<Lot> lot = readLot(reader, nextCase_, ended, unread_);
  nextCase_ += static_cast<int>(lot->records.size());
  lock.lock();
  if (!lot->records.empty()) {
    recordsHeld_ += lot->recordsHeld;
    lots_.push_back(std::move(lot));
  }
  ended_ = ended;
  lotToBegin_.notify_one();
  progress_.notify_all();
}

bool ManyCases::run(CsvReader& reader, unsigned workers) {
  std::vector<std::thread> threads;
  std::optional<std::thread> writer;
  // However the run ends, the threads are told and waited for first.
  const auto stopThreads = [&] {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    lotToBegin_.notify_all();
    progress_.notify_all();
    if (writer) writer->join();
    for (std::thread& thread : threads) thread.join();
  };
  threads.reserve(workers);
  for (unsigned i = 0; i < workers; ++i) {
    try {
      threads.emplace_back([this] {
        work();
        releaseThreadCaches();
      });
    } catch (const std::exception&) {
      break;  // no thread to be had (no memory for its stack): the others do its share
    }
  }
  {
    const std::lock_guard lock(mutex_);
    lotsInFlight_ = lotsInFlight(threads.size());
  }
  // The writer has a thread of its own, so that the output is written while
  // the input is read; the reading stays on this one, so that however the
  // run ends, no thread is left waiting on an input that may never come.
  if (!threads.empty()) {
    try {
      writer.emplace([this] { writeAll(); });
    } catch (const std::exception&) {
      // Without it, this thread writes too.
    }
  }

  try {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (stopping_) break;
      if (!writer && writeComputed(lock)) break;
      if (!ended_ && lots_.size() < lotsInFlight_ && recordsHeld_ < RecordsHeldInFlight) {
        readOne(lock, reader);
        continue;
      }
      if (writer && ended_) break;
      // With no worker to be had, the cases are computed here.
      if (!(threads.empty() && computeOne(lock))) progress_.wait(lock);
    }
    // The writer ends once it has written every lot, or on what ended the run.
    while (writer && !stopping_ && !lots_.empty()) progress_.wait(lock);
  } catch (...) {
    stopThreads();
    throw;
  }
  stopThreads();
  if (endedBy_) std::rethrow_exception(endedBy_);
  if (unread_) std::rethrow_exception(unread_);
  return allWritten_;
}

// The workers: --jobs, else one a CPU the process may use.
unsigned workerCount(const CommandRequest& request, const CommandStreams& streams) {
  return std::min(request.jobs.value_or(streams.processorsAvailable()), MostWorkers);
}

// A record of input may hold this many times the columns a case can use,
// so a spreadsheet's empty columns pass; a line of a million commas is
// refused without its fields ever being held.
constexpr size_t FieldsPerColumn = 4;

int runManyCases(const SubcommandDefinition& command, const CommandRequest& request, CommandStreams& streams) {
  const std::unique_ptr<TextSource> input = streams.openInput(*request.inputPath);
  // The entries and the label.
  CsvReader reader(*input, FieldsPerColumn * (command.entries.size() + 1));
  const CsvReading header = reader.next();
  if (header.status == CsvReading::Status::End) throw UsageError{"--input: there is no header line"};
  if (header.status == CsvReading::Status::Malformed) {
    throw UsageError{"--input: line " + std::to_string(header.line) + ": " + header.problem};
  }
  const InputColumns columns = headerColumns(command, header);

  OutputBuffer out(streams, true);
  CaseWriter writer(command, request, out, true);
  writer.start();
  // The header goes first: the lots are written past this buffer.
  out.commit();
  ManyCases cases(command, request, columns, streams, writer.caseSeparator());
  bool allWritten = false;
  try {
    allWritten = cases.run(reader, workerCount(request, streams));
  } catch (...) {
    // What ends the run early is given once the document is whole.
    writer.finish(cases.anyWritten());
    out.commit();
    throw;
  }
  writer.finish(cases.anyWritten());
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
