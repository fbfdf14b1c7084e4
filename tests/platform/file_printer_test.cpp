/*
 * Prints jobs to real files, FIFOs, devices and links, and checks what arrives and what the user
 * is told. Bytes given to write are held until closeJob appends the job as a whole; keepSentSoFar
 * marks the part that abandonUnfinished still appends, while abandonJob gives the job up and
 * returns a sentence about it, empty when there is nothing to tell. Errors surface as Failure with
 * their cause, and a signal during a wait as ProgramEnd. Some tests change state of the whole
 * process, such as the umask or the file size limit, and must put it back for the tests that
 * follow.
 */
#include "platform/file_printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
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
    // mkdtemp writes the unique name over the X's in place, so the pattern has to be a modifiable
    // string, and it is the folder's real path only after the call.
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-file-printer-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string path(const char* name) const { return (folder_ / name).string(); }

  std::filesystem::path folder_;
};

// A file that cannot be opened reads as an empty string, so a test that must tell a missing file
// from an empty one has to ask whether it exists.
std::string contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Prints `text` as one job: "printed", the printer failure's message, or
// the signal that ended the program.
std::string printJob(FilePrinter& printer, const std::string& text) {
  // Both calls stand inside the try because the append, and with it a write error, may not come
  // before closeJob. A failed job is not abandoned here; that is left to the caller, who can then
  // check what abandonJob says.
  try {
    printer.write(text);
    printer.closeJob();
    return "printed";
  } catch (const Failure& failure) {
    return failure.message();
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.reason(), EndReason::Signal);
    return "signal " + std::to_string(end.signalNumber());
  }
}

TEST_F(FilePrinterTest, JobsFollowWhatTheFileHeldAndANewFileIsCreatedForTheFirstJob) {
  const std::string kept = path("kept.txt");
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before the printer uses it.
  std::ofstream(kept) << "last year's printout\f";
  FilePrinter keeping(kept);
  EXPECT_EQ(printJob(keeping, "first\r\n\f"), "printed");
  EXPECT_EQ(printJob(keeping, "second\r\n"), "printed");
  EXPECT_EQ(contents(kept), "last year's printout\ffirst\r\n\fsecond\r\n");

  const std::string fresh = path("fresh.txt");
  // The umask takes bits away from a new file's mode, so it is fixed here instead of inherited:
  // 0666 without 022 gives the 0644 expected below. It is put back before the next ASSERT, which
  // could leave the test early.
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

TEST_F(FilePrinterTest, EachPrintoutReachesTheFileWholeOnceItIsClosed) {
  const std::string shared = path("shared.txt");
  FilePrinter first(shared);
  FilePrinter second(shared);  // another program appending to the same file
  // The writes interleave, but the order of closing decides the order in the file: second closes
  // first and comes first, and neither printout has a line of the other inside it.
  first.write("first, line 1\r\n");
  second.write("second, line 1\r\n");
  second.write("second, line 2\r\n");
  second.closeJob();
  first.write("first, line 2\r\n");
  first.closeJob();
  EXPECT_EQ(contents(shared), "second, line 1\r\nsecond, line 2\r\nfirst, line 1\r\nfirst, line 2\r\n");

  const std::string deleted = path("deleted.txt");
  FilePrinter keeping(deleted);
  EXPECT_EQ(printJob(keeping, "earlier\r\n"), "printed");
  keeping.write("line 1\r\n");
  std::filesystem::remove(deleted);  // while the printout is written
  keeping.write("line 2\r\n");
  keeping.closeJob();
  EXPECT_EQ(contents(deleted), "line 1\r\nline 2\r\n");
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

  // A folder cannot be opened for writing. The answer is then the text for the user, line by line:
  // the cause, the path on a line of its own, and what to do about it.
  FilePrinter nowhere(folder_.string());
  EXPECT_EQ(nowhere.nowhereToPrint(),
            (std::vector<std::string>{"The print-to file cannot be opened (Is a directory):", folder_.string(),
                                      "Start QUORVEL with  --print-to  and a file that can be written."}));
}

TEST_F(FilePrinterTest, AnAbandonedPrintoutLeavesNothingInTheFileAndThatIsSaid) {
  const std::string kept = path("kept.txt");
  FilePrinter printer(kept);
  // Three states are told apart: no job at all, a job the question opened but that got no bytes,
  // and a job with bytes. Only the last has something to report, and the printer must accept a new
  // job afterwards.
  EXPECT_EQ(printer.abandonJob(), "") << "no job was open";
  EXPECT_EQ(printer.nowhereToPrint(), std::vector<std::string>{});
  EXPECT_EQ(printer.abandonJob(), "") << "nothing was printed";
  printer.write("first half\r\n");
  EXPECT_EQ(printer.abandonJob(), "The printout is abandoned: nothing of it is appended to " + kept + ".");
  EXPECT_EQ(printJob(printer, "next\r\n"), "printed");
  EXPECT_EQ(contents(kept), "next\r\n");
}

TEST_F(FilePrinterTest, AFileThatCannotBeOpenedOrWrittenIsThePrinterFailureWithItsCause) {
  // With no reader, opening a FIFO for writing blocks unless O_NONBLOCK is given, and then it
  // fails with ENXIO, "No such device or address". A blocking open would hang the test instead of
  // giving that message.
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
      {"/dev/full", "Printer failure: no space left on device (cannot write the print-to file)"},
  };
  // /dev/full opens normally and refuses each write with ENOSPC, so its case is the one that
  // reaches the "cannot write" message; the other three fail at opening.
  for (const auto& c : cases) {
    FilePrinter printer(c.path);
    EXPECT_EQ(printJob(printer, "line\r\n"), c.message) << c.path;
  }
}

// Files of the process may grow to `limit` bytes and no more while it
// lives, as on a disk that fills up: a write past it takes what fits, the
// next fails (EFBIG, SIGXFSZ ignored).
class FileSizeLimit {
 public:
  // SIGXFSZ is ignored before the limit is lowered, because its default action ends the process at
  // the first write past the limit. Only the soft limit changes: the hard one stays as it was,
  // since an unprivileged process could not raise it again.
  explicit FileSizeLimit(rlim_t limit) {
    getrlimit(RLIMIT_FSIZE, &before_);
    previousAction_ = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limited{limit, before_.rlim_max};
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  }
  // The old limit returns before the old signal action, so there is no moment when the low limit
  // is in force and the signal could end the process.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &before_);
    std::signal(SIGXFSZ, previousAction_);
  }
  // A copy would restore the limit and the signal action a second time, possibly while another
  // limit is in force.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit before_{};
  void (*previousAction_)(int) = SIG_DFL;
};

const std::string Earlier = "last year's printout\f";
const std::string TooLarge = "Printer failure: input/output error (cannot write the print-to file: File too large)";

TEST_F(FilePrinterTest, AFileThatFillsUpPartWayThroughAPrintoutIsCutBackToItsLengthBefore) {
  const std::string kept = path("kept.txt");
  std::ofstream(kept) << Earlier;
  FilePrinter printer(kept);
  const std::string job(5000, 'x');
  printer.write(job);  // kept in the spool before the disk fills up
  {
    // Earlier is 21 bytes, so the file may grow to 121: 100 of the job's 5000 bytes fit before a
    // write fails, and those 100 must be gone again afterwards. The inner block lifts the limit
    // before the next job is printed.
    const FileSizeLimit full(Earlier.size() + 100);
    try {
      printer.closeJob();
      ADD_FAILURE() << "the printout was appended whole";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.message(), TooLarge);
    }
  }
  EXPECT_EQ(contents(kept), Earlier) << "part of the printout stayed";
  // The failed closeJob leaves the job open, so the first abandonJob still reports it and the
  // second finds nothing. Without that first call the next job could not be shown to start afresh.
  EXPECT_EQ(printer.abandonJob(), "The printout is abandoned: nothing of it is appended to " + kept + ".");
  EXPECT_EQ(printer.abandonJob(), "");
  EXPECT_EQ(printJob(printer, "next\r\n"), "printed");
  EXPECT_EQ(contents(kept), Earlier + "next\r\n");
}

TEST_F(FilePrinterTest, AFailureAfterCompletedCalculationsAppendsThemAndDropsTheRest) {
  const std::string kept = path("kept.txt");
  std::ofstream(kept) << Earlier;
  const std::string notAppended = "The printout is abandoned: nothing of it is appended to " + kept + ".";
  // In the last case the file may grow to 24 bytes, 3 more than Earlier, while the completed part
  // needs 15. The append fails, the file goes back to its old content, and the user is told two
  // things in order: the failure, then that nothing was appended.
  const struct {
    const char* what;
    std::vector<std::string> finished;  // each part marked whole after it is written
    rlim_t room;                        // what the file may grow to
    std::string after;
    std::vector<std::string> told;
  } cases[] = {
      {"two calculations completed", {"first\r\n", "second\r\n"}, RLIM_INFINITY, Earlier + "first\r\nsecond\r\n",
       {"The printout is abandoned after the completed calculations: those are appended to " + kept + "."}},
      {"none completed", {}, RLIM_INFINITY, Earlier, {notAppended}},
      {"a full disk for the completed part", {"first\r\n", "second\r\n"}, Earlier.size() + 3, Earlier,
       {TooLarge, notAppended}},
  };
  for (const auto& c : cases) {
    // Each case starts from the same content, whatever the case before it appended.
    std::ofstream(kept, std::ios::trunc) << Earlier;
    FilePrinter printer(kept);
    for (const std::string& part : c.finished) {
      printer.write(part);
      printer.keepSentSoFar();
    }
    printer.write("the calculation that failed\r\n");
    {
      // The limit covers just the abandoning, because that is when the completed part is appended;
      // the writes before it run without a limit.
      const FileSizeLimit limit(c.room);
      EXPECT_EQ(printer.abandonUnfinished(), c.told) << c.what;
    }
    EXPECT_EQ(contents(kept), c.after) << c.what;
    EXPECT_EQ(printer.abandonUnfinished(), std::vector<std::string>{}) << c.what << ": the job is over";
  }
}

TEST_F(FilePrinterTest, ALinkInASharedFolderIsFollowedOnlyWhenTheUserOrTheFolderOwnerMadeIt) {
  // Giving a folder or a link to another user with chown or lchown needs privileges an ordinary
  // test run lacks.
  if (geteuid() != 0) GTEST_SKIP() << "making files of another user takes root";
  const uid_t me = geteuid();
  const uid_t other = 65534;
  // A link is refused when three things hold together: the folder has the sticky bit, everyone can
  // write to it, and the link belongs neither to the user nor to the folder's owner. 01777 has
  // both mode bits, 00777 lacks the sticky one, and 01775 lacks write permission for others.
  const struct {
    mode_t folderMode;
    uid_t folderOwner;
    uid_t linkOwner;
    bool followed;
  } cases[] = {
      {01777, me, other, false},   // planted in /tmp by someone else
      {01777, me, me, true},       // the user's own link
      {01777, other, other, true},  // the folder's owner's
      {00777, me, other, true},    // a folder without the sticky bit protects nothing anyway
      {01775, me, other, true},    // nor does one not everyone can write
  };
  for (const auto& c : cases) {
    const std::string shared = path("shared");
    const std::string profile = path("profile");
    std::ofstream(profile) << "export PATH\n";
    ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
    // The umask cuts the mode given to mkdir, so the exact bits of the case are set by chmod.
    ASSERT_EQ(chmod(shared.c_str(), c.folderMode), 0);
    ASSERT_EQ(chown(shared.c_str(), c.folderOwner, c.folderOwner), 0);
    const std::string link = shared + "/printout.txt";
    ASSERT_EQ(symlink(profile.c_str(), link.c_str()), 0);
    // lchown changes the owner of the link itself; chown would follow it and give away the profile
    // file.
    ASSERT_EQ(lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);

    FilePrinter printer(link);
    const std::string printed = printJob(printer, "line\r\n");
    std::ostringstream where;
    where << "folder " << std::oct << c.folderMode << std::dec << " of " << c.folderOwner << ", link of " << c.linkOwner;
    if (c.followed) {
      EXPECT_EQ(printed, "printed") << where.str();
      EXPECT_EQ(contents(profile), "export PATH\nline\r\n") << where.str();
    } else {
      EXPECT_EQ(printed,
                "Printer failure: input/output error (cannot open the print-to file: another user's symbolic link)")
          << where.str();
      // The question asked before printing has to refuse for the same reason as the job, so a new
      // printer is asked rather than the one that has already failed.
      EXPECT_EQ(FilePrinter(link).nowhereToPrint(),
                (std::vector<std::string>{"The print-to file cannot be opened (another user's symbolic link):", link,
                                          "Start QUORVEL with  --print-to  and a file that can be written."}))
          << where.str();
      EXPECT_EQ(contents(profile), "export PATH\n") << where.str();
    }
    // The folder goes at the end of each round, or the next mkdir and symlink would fail because
    // the names exist.
    std::filesystem::remove_all(shared);
  }
}

TEST(PrintFileTest, ATerminalIsNamedByItsDeviceByLinksToItAndByDevTty) {
  // O_NOCTTY keeps a terminal opened here from becoming the controlling terminal of the test
  // process.
  const int controller = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(controller, 0);
  ASSERT_EQ(grantpt(controller), 0);
  ASSERT_EQ(unlockpt(controller), 0);
  // ptsname may return a static buffer that its next call overwrites. The name is copied into a
  // string because ptsname is called again below for the other terminal.
  const std::string device = ptsname(controller);
  const int terminal = open(device.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  const int otherController = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(otherController, 0);
  ASSERT_EQ(unlockpt(otherController), 0);
  const std::string file = (std::filesystem::temp_directory_path() / "quorvel-not-a-terminal").string();
  std::ofstream(file) << "";

  // The descriptor link resolves to the device itself. /dev/tty has to count too, although
  // O_NOCTTY kept this terminal from becoming the one that name stands for, so it cannot be
  // recognized by comparing devices alone.
  const struct {
    std::string path;
    bool terminal;
  } cases[] = {
      {device, true},
      {"/proc/self/fd/" + std::to_string(terminal), true},
      {"/dev/tty", true},
      {ptsname(otherController), false},  // another terminal, a serial printer's say, is fine
      {"/dev/null", false},
      {file, false},
      {file + ".missing", false},
  };
  for (const auto& c : cases) EXPECT_EQ(namesTerminalOf(c.path, terminal), c.terminal) << c.path;
  EXPECT_FALSE(namesTerminalOf(device, controller)) << "the other end of the terminal is no terminal";
  std::filesystem::remove(file);
  close(otherController);
  close(terminal);
  close(controller);
}

// A FIFO whose reader never reads: the job fills the pipe and then waits.
class StalledReader {
 public:
  explicit StalledReader(const std::string& path) {
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
    // O_NONBLOCK lets the reading end open without waiting for a writer. Once it is open, a
    // writer's open succeeds too, so the test gets as far as a full pipe instead of failing at the
    // opening.
    reader_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    EXPECT_GE(reader_, 0);
  }
  ~StalledReader() { close(reader_); }
  // What the pipe holds before its writer has to wait.
  size_t capacity() const { return static_cast<size_t>(fcntl(reader_, F_GETPIPE_SZ)); }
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
  // The descriptor -1 can report no signal, so the time-out is what ends the wait, and 50 ms keeps
  // the test short. The last callback counts its calls and must run exactly once. With a pipe of
  // 65,536 bytes, the sentence below would read "65536 of its 1048576 bytes".
  FilePrinter printer(fifo, {-1, [] {}, [&shown] { ++shown; }}, 50ms);
  EXPECT_EQ(printJob(printer, LongJob), "Printer failure: printer not ready (time-out)");
  EXPECT_EQ(shown, 1);
  // What the pipe took of it stays there, and the user is told so.
  EXPECT_EQ(printer.abandonJob(), "The printout appended to " + fifo + " is cut short: it took " +
                                      std::to_string(reader.capacity()) + " of its " + std::to_string(LongJob.size()) +
                                      " bytes.");
  // The cut-short job has been reported once and is over, so there is nothing more to tell.
  EXPECT_EQ(printer.abandonJob(), "");
}

TEST_F(FilePrinterTest, ASignalWhileWaitingForTheReaderEndsTheProgram) {
  const std::string fifo = path("stalled");
  StalledReader reader(fifo);
  int signalled[2];
  ASSERT_EQ(pipe(signalled), 0);
  // Nobody reads this byte, so the descriptor is already readable when the printer starts to wait
  // and stays so.
  ASSERT_EQ(write(signalled[1], "s", 1), 1);  // a signal arrived: the descriptor is readable
  const WaitInterruption interruption{signalled[0], [] { throw ProgramEnd(EndReason::Signal, "", SIGTERM); }};
  // The 10 s are far longer than the signal should take to be noticed; if it were missed, the
  // result would be the time-out message. LongJob is needed because a job that fits in the pipe
  // would finish without waiting.
  FilePrinter printer(fifo, interruption, 10s);
  EXPECT_EQ(printJob(printer, LongJob), "signal 15");
  close(signalled[0]);
  close(signalled[1]);
}

}  // namespace
}  // namespace quorvel
