"""--print-to FILE: every printout of a run appended to FILE, byte for byte
what lp would have been given, lp left alone; FILE created when missing
(mode 0644) and never truncated; a FILE that cannot be opened is named with
the system's cause as soon as a printout is asked for, and the feature goes
on without one; a FILE that cannot be written is the printer failure, which
ends the feature, not the run; what the file held is kept."""

import errno
import fcntl
import os
import shutil
import signal
import stat
import struct
import subprocess
import tempfile
import termios

from harness import Cases, Quorvel, parse_arguments, poll_until, read_file
from screen_texts import END_KEY, MENU_PROMPT, PAUSE, QUESTION, QUESTION_ANSWER, message_rows

ARGUMENTS = parse_arguments(__doc__)
cases = Cases()

SCHEDULE_YEAR_END = " " * 19 + "Press <ENTER> to Continue, E to End"
EARLIER = b"An earlier printout\r\n"
# Linux's default pipe holds 64 KiB; a statement that does not fit whole in
# what is left (at most PIPE_BUF, 4 KiB) waits.
PIPE_NEARLY_FULL = 65536 - 4096

# As root the program would write anywhere; without the override of file
# permissions it meets a read-only directory as any user does.
UNPRIVILEGED = (["setpriv", "--bounding-set=-dac_override,-dac_read_search", "--"]
                if os.geteuid() == 0 else [])

# Files created by the tests get the usual umask, so "created 0644" is seen
# as a user would see it.
os.umask(0o022)


def wait_for_menu(q):
    q.wait_for(lambda rows: rows[21] == MENU_PROMPT)


def ask_for_printout(q, entry):
    q.key(entry)
    q.wait_for(lambda rows: rows[0] == QUESTION)
    q.type("y")


def print_two_printouts(q):
    """The instructions printed, then a one-year schedule printed; then the end key."""
    q.start_at_menu()
    ask_for_printout(q, "5")
    wait_for_menu(q)
    ask_for_printout(q, "4")
    q.wait_for(lambda rows: q.cursor()[2])  # the first entry waits
    q.enter_figures(["100000", "10", "1"])
    q.wait_for(lambda rows: rows[24] == SCHEDULE_YEAR_END)
    q.type("e")
    wait_for_menu(q)
    q.key(END_KEY)
    assert q.wait_exit() == 0
    q.wait_terminal_restored()


def file_mode(path):
    return stat.S_IMODE(os.stat(path).st_mode)


@cases.case
def two_printouts_are_appended_as_lp_would_get_them():
    with Quorvel(ARGUMENTS.binary) as q:
        print_two_printouts(q)
        jobs = q.printed_jobs()
    assert len(jobs) == 2 and all(jobs), [len(job) for job in jobs]

    with tempfile.TemporaryDirectory() as folder:
        created = os.path.join(folder, "new printouts.txt")
        kept = os.path.join(folder, "kept.txt")
        with open(kept, "wb") as f:
            f.write(EARLIER)
        os.chmod(kept, 0o600)
        for path, before, mode in ((created, b"", 0o644), (kept, EARLIER, 0o600)):
            # The fake lp is on PATH, and must see nothing.
            with Quorvel(ARGUMENTS.binary, args=["--print-to", path]) as q:
                print_two_printouts(q)
                assert q.printed_jobs() == [], "lp was used"
                assert q.stderr() == "", q.stderr()
            with open(path, "rb") as f:
                written = f.read()
            assert written == before + jobs[0] + jobs[1], \
                f"{path}: {len(written)} bytes, expected {len(before)} + {len(jobs[0])} + {len(jobs[1])}"
            assert file_mode(path) == mode, f"{path}: mode {file_mode(path):o}"


def read_only_folder(folder):
    inside = os.path.join(folder, "read-only")
    os.mkdir(inside)
    os.chmod(inside, 0o555)
    return os.path.join(inside, "printouts.txt")


def fifo_nobody_reads(folder):
    path = os.path.join(folder, "fifo")
    os.mkfifo(path)
    return path


def read_only_file(folder):
    path = os.path.join(folder, "read-only.txt")
    with open(path, "wb") as f:
        f.write(EARLIER)
    os.chmod(path, 0o444)
    return path


# name, the file (made in a folder of its own), the system's cause: each is
# found as soon as the printout is asked for.
UNOPENABLE = [
    ("a read-only directory", read_only_folder, "Permission denied"),
    ("a read-only file", read_only_file, "Permission denied"),
    ("a directory", lambda folder: folder, "Is a directory"),
    ("a pipe nobody reads", fifo_nobody_reads, "No such device or address"),
]

PAGE_PAUSES = 7  # menu entry 5 shown on the screen


def nowhere_to_print_screen(path, cause):
    return [QUESTION, "", QUESTION_ANSWER, "",
            f"    The print-to file cannot be opened ({cause}):", "    " + path,
            "    Start QUORVEL with  --print-to  and a file that can be written.",
            "    This goes on without a printout."] + [""] * 16 + [PAUSE]


@cases.case
def a_file_that_cannot_be_opened_is_named_at_the_printout_question():
    failed = []
    for name, make_file, cause in UNOPENABLE:
        with tempfile.TemporaryDirectory() as folder:
            path = make_file(folder)
            before = open(path, "rb").read() if os.path.isfile(path) else None
            try:
                with Quorvel(ARGUMENTS.binary, args=["--print-to", path],
                             command_prefix=UNPRIVILEGED) as q:
                    q.start_at_menu()
                    ask_for_printout(q, "5")
                    q.wait_for_screen(nowhere_to_print_screen(path, cause), what="the notice")
                    # The pages go on, on the screen only.
                    q.key("Enter")
                    q.wait_for(lambda rows: "INSTRUCTIONS" in rows[1] and rows[24] == PAUSE)
                    for _ in range(PAGE_PAUSES):
                        q.key("Enter")
                    wait_for_menu(q)
                    q.end_from_menu()
                    assert q.printed_jobs() == [], "lp was used"
                    q.wait_no_leftovers()
                after = open(path, "rb").read() if os.path.isfile(path) else None
                assert after == before, f"the file changed: {before!r} -> {after!r}"
            except AssertionError as error:
                failed.append(f"{name}: {error}")
            finally:
                os.chmod(folder, 0o700)
    assert not failed, "\n".join(failed)


@cases.case
def the_programs_own_terminal_is_refused_at_start():
    for path in ("/dev/tty", "/dev/stdout", "/proc/self/fd/0"):
        with Quorvel(ARGUMENTS.binary, args=["--print-to", path]) as q:
            assert q.wait_exit() == 2, path
            assert q.stderr() == (f"quorvel: --print-to \"{path}\": that is the terminal the program runs on; "
                                  "the printouts would be written over its screen\n"), repr(q.stderr())
            assert q.printed_jobs() == [], "lp was used"


@cases.case
def a_file_that_cannot_be_written_is_the_printer_failure_and_the_menu_comes_back():
    message = "Printer failure: no space left on device (cannot write the print-to file)"
    with Quorvel(ARGUMENTS.binary, args=["--print-to", "/dev/full"]) as q:
        q.start_at_menu()
        ask_for_printout(q, "5")
        rows = q.wait_for(lambda rows: rows[24] == PAUSE)
        expected = message_rows(message)
        assert any(rows[i:i + len(expected)] == expected for i in range(len(rows))), \
            "the message is not on the screen:\n" + "\n".join(rows)
        q.key("Enter")
        wait_for_menu(q)
        q.end_from_menu()
        assert q.printed_jobs() == [], "lp was used"


def mount_small_tmpfs(folder):
    """A 64 KiB tmpfs on `folder`; the reason when it cannot be had (not
    root, or no mounting allowed here), else None."""
    if os.geteuid() != 0:
        return "mounting a tmpfs needs root"
    mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k,mode=0700", "tmpfs", folder],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, check=False)
    if mounted.returncode != 0:
        return "cannot mount a tmpfs: " + mounted.stdout.decode(errors="replace").strip()
    return None


def fill_up(folder):
    """Writes a file in `folder` until the file system takes no more."""
    with open(os.path.join(folder, "filler"), "wb", buffering=0) as filler:
        try:
            while True:
                filler.write(b"\0" * 4096)
        except OSError as error:
            assert error.errno == errno.ENOSPC, error


@cases.case
def a_printout_that_fills_the_disk_leaves_the_file_as_it_was_and_says_so():
    folder = tempfile.mkdtemp(prefix="quorvel-full-")
    try:
        reason = mount_small_tmpfs(folder)
        if reason:
            print(f"skipped: {reason}")
            return
        try:
            path = os.path.join(folder, "printouts.txt")
            with open(path, "wb") as f:
                f.write(EARLIER)
            # The earlier printout's block has room left for part of the
            # instructions' printout, no more.
            fill_up(folder)
            with Quorvel(ARGUMENTS.binary, args=["--print-to", path]) as q:
                q.start_at_menu()
                ask_for_printout(q, "5")
                rows = q.wait_for(lambda rows: rows[24] == PAUSE)
                expected = (message_rows("Printer failure: no space left on device (cannot write the print-to file)")
                            + message_rows(f"The printout is abandoned: nothing of it is appended to {path}."))
                assert any(rows[i:i + len(expected)] == expected for i in range(len(rows))), \
                    "the message is not on the screen:\n" + "\n".join(rows)
                assert read_file(path, "rb") == EARLIER, f"{os.path.getsize(path)} bytes in the file"
                q.key("Enter")
                wait_for_menu(q)
                q.end_from_menu()
            assert read_file(path, "rb") == EARLIER, f"{os.path.getsize(path)} bytes in the file"
        finally:
            subprocess.run(["umount", folder], check=True)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


# Menu entry 1 printed: a table of 1000 years, 84 pages, more than a pipe
# holds; the printout goes into the pipe once the table is done.
LONG_TABLE = ["1000", "100", "5", "2", "1000", "1"]


@cases.case
def a_signal_ends_a_printout_into_a_pipe_that_stopped_reading():
    with tempfile.TemporaryDirectory() as folder:
        path = fifo_nobody_reads(folder)
        reader = os.open(path, os.O_RDONLY | os.O_NONBLOCK)  # there, but never reads
        try:
            with Quorvel(ARGUMENTS.binary, args=["--print-to", path]) as q:
                q.start_at_menu()
                q.send_keys([b"1", b"y", "Enter"])
                for figure in LONG_TABLE:
                    q.send_keys([figure.encode(), "Enter"])
                q.send_keys(["Enter"] * 200)

                def pipe_full():
                    waiting = struct.unpack("i", fcntl.ioctl(reader, termios.FIONREAD, b"\0" * 4))[0]
                    return waiting >= PIPE_NEARLY_FULL

                poll_until(pipe_full, 20, lambda: "the pipe never filled")
                q.kill(signal.SIGTERM)
                q.wait_ended_by_signal(signal.SIGTERM)
        finally:
            os.close(reader)


cases.run()
