/*
 * Runs the printout's spool file and the code that starts lp as a real child process, with shell
 * scripts standing in for lp. The fixture puts a fresh folder first on PATH, so that a script
 * written there as lp is the one found, and names it in TMPDIR, so that the scripts can leave
 * files there for the test to read. A test fills a PrintSpool, hands its rewound descriptor to
 * start() and follows the process through its waits, output and exit status.
 */
#include "platform/lp_spooler.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/program_end.h"
#include "platform/print_spool.h"
#include "platform/spool_printer.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;

// A file that cannot be opened reads as "", so a script that wrote nothing shows up as a failed
// comparison.
std::string contents(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A folder of its own as TMPDIR and on the front of PATH, where each test
// puts the lp it needs; both put back and the folder removed afterwards.
class LpSpoolerTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-lp-spooler-XXXXXX").string();
    // mkdtemp() writes the name it chose over the X's in place, so the folder is known only after
    // this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    // Copied before PATH is changed: the pointer from getenv() need not survive setenv().
    path_ = std::getenv("PATH");
    setenv("PATH", (folder_.string() + ":" + path_).c_str(), 1);
    setenv("TMPDIR", folder_.c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", path_.c_str(), 1);
    unsetenv("TMPDIR");
    std::filesystem::remove_all(folder_);
  }

  void lpDoes(const std::string& script) {
    const std::filesystem::path lp = folder_ / "lp";
    // The temporary stream closes at the end of this statement, which matters because Linux
    // refuses to execute a file that is still open for writing.
    std::ofstream(lp) << "#!/bin/sh\n" << script << "\n";
    std::filesystem::permissions(lp, std::filesystem::perms::owner_all);
  }

  // Waits (at most ten seconds) for lp to end; its status, or nothing.
  static std::optional<int> ended(SpoolerProcess& lp) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
      if (const std::optional<int> status = lp.exitStatus()) return status;
      lp.wait(-1, 10ms);
      lp.takeOutput(0);  // the end of its output wakes every wait until it is read
    }
    // For a script that hangs, the caller's comparison with a status then fails instead of
    // blocking the test run.
    return std::nullopt;
  }

  std::filesystem::path folder_;
  std::string path_;
};

TEST_F(LpSpoolerTest, APrintoutIsKeptWholeInAFileWithoutAName) {
  PrintSpool spool;
  EXPECT_TRUE(spool.empty());
  spool.append("line one\r\n");
  spool.append("");
  spool.append("line two\r\n\f");
  EXPECT_FALSE(spool.empty());
  std::string kept;
  spool.withPrintout([&kept](std::string_view printout) { kept = printout; });
  EXPECT_EQ(kept, "line one\r\nline two\r\n\f");
  // Linux adds " (deleted)" to this link's target once the file has no name left, though the
  // descriptor still reaches its bytes.
  const std::string link = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(spool.rewound()));
  EXPECT_TRUE(link.ends_with(" (deleted)")) << link;
  EXPECT_TRUE(std::filesystem::is_empty(folder_)) << "the printout has a name in " << folder_;
  spool.discard();
  EXPECT_TRUE(spool.empty());
}

TEST_F(LpSpoolerTest, APrintoutThatCannotBeKeptIsThePrinterFailure) {
  setenv("TMPDIR", (folder_ / "missing").c_str(), 1);
  // Constructed outside the try block: the failure is expected from the first append.
  PrintSpool spool;
  try {
    spool.append("line\r\n");
    ADD_FAILURE() << "kept without a folder to keep it in";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.message(), "Printer failure: input/output error (cannot keep the printout: No such file or directory)");
  }
}

TEST_F(LpSpoolerTest, LpReadsTheWholePrintoutFromItsStartWithItsFixedArguments) {
  lpDoes("printf '%s\\n' \"$@\" > \"$TMPDIR/arguments\"; cat > \"$TMPDIR/received\"");
  PrintSpool spool;
  spool.append("line one\r\n");
  spool.append("line two\r\n\f");
  Spooler::StartFailure failure;
  const std::unique_ptr<SpoolerProcess> lp = lpSpooler()->start(spool.rewound(), failure);
  ASSERT_TRUE(lp);
  // The script has to end before its files are compared, or they could still be incomplete.
  EXPECT_EQ(ended(*lp), 0);
  EXPECT_TRUE(spool.readToEnd());
  EXPECT_EQ(contents(folder_ / "received"), "line one\r\nline two\r\n\f");
  EXPECT_EQ(contents(folder_ / "arguments"), "-s\n-t\nQUORVEL\n");
}

TEST_F(LpSpoolerTest, AnLpThatWritesWithoutEndIsHeardOnlyAsFarAsThereIsRoom) {
  // With exec, yes takes the place of the shell, so the process that was started is itself the one
  // writing.
  lpDoes("exec yes 'lp: flooding'");
  PrintSpool spool;
  spool.append("line\r\n");
  Spooler::StartFailure failure;
  const std::unique_ptr<SpoolerProcess> lp = lpSpooler()->start(spool.rewound(), failure);
  ASSERT_TRUE(lp);
  std::string heard;
  for (int takes = 0; takes < 20; ++takes) {
    lp->wait(-1, 100ms);
    // A line is 13 bytes with its newline, so 40 bytes hold three lines (39) and the "l" of a
    // fourth. Once they are heard the room is 0, and the remaining takes must add nothing.
    const std::string said = lp->takeOutput(40 - heard.size());
    EXPECT_LE(said.size(), 40 - heard.size());
    heard += said;
  }
  EXPECT_EQ(heard, "lp: flooding\nlp: flooding\nlp: flooding\nl");
  lp->kill();
}

TEST_F(LpSpoolerTest, AnLpWhoseEndCannotBeLearntIsAFailure) {
  lpDoes("cat > /dev/null");
  // Children reaped by the system the moment they end: lp's status is lost.
  struct sigaction ignored {};
  ignored.sa_handler = SIG_IGN;
  struct sigaction before {};
  sigaction(SIGCHLD, &ignored, &before);
  SpoolPrinter printer({}, lpSpooler());
  // Stays empty when nothing is thrown, which the comparison at the end then reports.
  std::string message;
  try {
    printer.write("line\r\n");
    printer.closeJob();
  } catch (const Failure& failure) {
    message = failure.message();
  }
  sigaction(SIGCHLD, &before, nullptr);
  EXPECT_EQ(message, "Printer failure: device fault (lp's exit status cannot be learnt)");
}

// A name has to follow the colon: "office/duplex" counts, a blank does not.
TEST(LpSpooler, OnlyAnAnswerThatNamesADestinationNamesOne) {
  EXPECT_TRUE(namesDefaultDestination("system default destination: office\n"));
  EXPECT_TRUE(namesDefaultDestination("system default destination: office/duplex\n"));
  EXPECT_FALSE(namesDefaultDestination("no system default destination\n"));
  EXPECT_FALSE(namesDefaultDestination("system default destination: \n"));
  EXPECT_FALSE(namesDefaultDestination("lpstat: Bad file descriptor\n"));
  EXPECT_FALSE(namesDefaultDestination(""));
}

}  // namespace
}  // namespace quorvel
