#include "platform/file_printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/program_end.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;

// A directory of its own for each test, removed with everything in it.
class FilePrinterTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-file-printer-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string path(const char* name) const { return (folder_ / name).string(); }

  std::filesystem::path folder_;
};

std::string contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Prints `text` as one job: "printed", the printer failure's message, or
// the signal that ended the program.
std::string printJob(FilePrinter& printer, const std::string& text) {
  try {
    printer.write(text);
    printer.closeJob();
    return "printed";
  } catch (const ProgramEnd& end) {
    if (end.reason() == EndReason::Signal) return "signal " + std::to_string(end.signalNumber());
    EXPECT_EQ(end.reason(), EndReason::Failure);
    return end.message();
  }
}

TEST_F(FilePrinterTest, JobsFollowWhatTheFileHeldAndANewFileIsCreatedOnTheFirstByte) {
  const std::string kept = path("kept.txt");
  std::ofstream(kept) << "last year's printout\f";
  FilePrinter keeping(kept);
  EXPECT_EQ(printJob(keeping, "first\r\n\f"), "printed");
  EXPECT_EQ(printJob(keeping, "second\r\n"), "printed");
  EXPECT_EQ(contents(kept), "last year's printout\ffirst\r\n\fsecond\r\n");

  const std::string fresh = path("fresh.txt");
  const mode_t umaskBefore = umask(022);
  FilePrinter creating(fresh);
  creating.closeJob();  // a job with no bytes opens nothing
  EXPECT_FALSE(std::filesystem::exists(fresh));
  EXPECT_EQ(printJob(creating, "one\r\n"), "printed");
  umask(umaskBefore);
  struct stat status{};
  ASSERT_EQ(stat(fresh.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0644u);
  EXPECT_EQ(contents(fresh), "one\r\n");
}

TEST_F(FilePrinterTest, AFileIsOpenedWhenThePrintoutIsAskedForAndTheJobGoesOnInIt) {
  const std::string kept = path("kept.txt");
  FilePrinter printer(kept);
  EXPECT_EQ(printer.nowhereToPrint(), std::vector<std::string>{});
  EXPECT_TRUE(std::filesystem::exists(kept)) << "opened at the question";
  // Renamed meanwhile: the job still goes where the question found room.
  std::filesystem::rename(kept, path("moved.txt"));
  EXPECT_EQ(printJob(printer, "one\r\n"), "printed");
  EXPECT_EQ(contents(path("moved.txt")), "one\r\n");

  FilePrinter nowhere(folder_.string());
  EXPECT_EQ(nowhere.nowhereToPrint(),
            (std::vector<std::string>{"The print-to file cannot be opened (Is a directory):", folder_.string(),
                                      "Start QUORVEL with  --print-to  and a file that can be written."}));
}

TEST_F(FilePrinterTest, AnAbandonedPrintoutKeepsWhatWasWrittenAndIsSaidToBeCutShort) {
  const std::string kept = path("kept.txt");
  FilePrinter printer(kept);
  EXPECT_EQ(printer.abandonJob(), "") << "no job was open";
  EXPECT_EQ(printer.nowhereToPrint(), std::vector<std::string>{});
  EXPECT_EQ(printer.abandonJob(), "") << "nothing was written";
  printer.write("first half\r\n");
  EXPECT_EQ(printer.abandonJob(), "The printout appended to " + kept + " is cut short.");
  EXPECT_EQ(printJob(printer, "next\r\n"), "printed");
  EXPECT_EQ(contents(kept), "first half\r\nnext\r\n");
}

TEST_F(FilePrinterTest, AFileThatCannotBeOpenedOrWrittenIsThePrinterFailureWithItsCause) {
  const std::string fifo = path("nobody-reads");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string path;
    const char* message;
  } cases[] = {
      {folder_.string(), "Printer failure: input/output error (cannot open the print-to file: Is a directory)"},
      {path("missing/printout.txt"),
       "Printer failure: input/output error (cannot open the print-to file: No such file or directory)"},
      {fifo, "Printer failure: input/output error (cannot open the print-to file: No such device or address)"},
      {"/dev/full", "Printer failure: input/output error (cannot write the print-to file: No space left on device)"},
  };
  for (const auto& c : cases) {
    FilePrinter printer(c.path);
    EXPECT_EQ(printJob(printer, "line\r\n"), c.message) << c.path;
  }
}

// A FIFO whose reader never reads: the job fills the pipe and then waits.
class StalledReader {
 public:
  explicit StalledReader(const std::string& path) {
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
    reader_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    EXPECT_GE(reader_, 0);
  }
  ~StalledReader() { close(reader_); }
  StalledReader(const StalledReader&) = delete;
  StalledReader& operator=(const StalledReader&) = delete;

 private:
  int reader_ = -1;
};

const std::string LongJob(1 << 20, 'x');  // far more than a pipe holds

TEST_F(FilePrinterTest, AReaderThatStopsTakingBytesMeetsTheTimeOutWithTheScreenShownFirst) {
  const std::string fifo = path("stalled");
  StalledReader reader(fifo);
  int shown = 0;
  FilePrinter printer(fifo, {-1, [] {}, [&shown] { ++shown; }}, 50ms);
  EXPECT_EQ(printJob(printer, LongJob), "Printer failure: printer not ready (time-out)");
  EXPECT_EQ(shown, 1);
}

TEST_F(FilePrinterTest, ASignalWhileWaitingForTheReaderEndsTheProgram) {
  const std::string fifo = path("stalled");
  StalledReader reader(fifo);
  int signalled[2];
  ASSERT_EQ(pipe(signalled), 0);
  ASSERT_EQ(write(signalled[1], "s", 1), 1);  // a signal arrived: the descriptor is readable
  const WaitInterruption interruption{signalled[0], [] { throw ProgramEnd(EndReason::Signal, "", SIGTERM); }};
  FilePrinter printer(fifo, interruption, 10s);
  EXPECT_EQ(printJob(printer, LongJob), "signal 15");
  close(signalled[0]);
  close(signalled[1]);
}

}  // namespace
}  // namespace quorvel
