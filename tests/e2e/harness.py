"""Drives the real quorvel binary in a private tmux server, as a person would.

    with Quorvel(binary) as q:
        q.start_at_menu()
        q.key("8")
        q.wait_for(lambda s: q.bells() == 1)
        q.key("7")
        assert q.wait_exit() == 0

Every wait polls with a deadline; nothing sleeps a fixed time and hopes.
Python 3 standard library only.
"""

import argparse
import fcntl
import os
import shlex
import shutil
import signal as signals
import struct
import subprocess
import sys
import tempfile
import termios
import time
import uuid

from screen_texts import END_KEY

HERE = os.path.dirname(os.path.abspath(__file__))
POLL_INTERVAL = 0.02
SYSTEM_PATH = "/usr/local/bin:/usr/bin:/bin"

# Far more than the program needs to end on a signal or a closed terminal,
# even with keys pouring in, far less than anything slow it does: a program
# still there after this has missed it.
PROMPT_END = 3
# How long lp may go on taking a whole printout once a terminating signal
# came (SpoolPrinter::SignalGrace): an end while lp takes a job may come
# this much later.
SIGNAL_GRACE = 3
TERMINATING_SIGNALS = (signals.SIGTERM, signals.SIGHUP, signals.SIGQUIT, signals.SIGINT)

# A sanitizer build run under test must not report anything. AddressSanitizer
# writes its reports to files named by log_path; gcc's UndefinedBehaviorSanitizer
# writes to stderr whatever it is told, and the program's stderr is kept in a
# file too. Options from the caller's environment (CI's) come first.
SANITIZER_REPORT_MARKS = ("runtime error:", "ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
                          "SUMMARY: AddressSanitizer", "SUMMARY: UndefinedBehaviorSanitizer")


def sanitizer_options(variable, log_path):
    """The caller's options for one sanitizer, with reports sent to log_path."""
    given = os.environ.get(variable, "")
    return ":".join(option for option in (given, "halt_on_error=1", f"log_path={log_path}")
                    if option)

# The fake spooler: each run of "lp" is one print job, kept as its own file
# (names sort in the order the jobs were started) with its arguments beside it.
FAKE_LP = """#!/bin/sh
job="{jobs}/job-$(date +%s%N)-$$"
printf '%s\\n' "$@" > "$job.args"
exec /bin/cat > "$job.bin"
"""

# What the spooler answers when asked where a job would go: the fake lp has
# a destination, as a system with a default printer does.
FAKE_LPSTAT = """#!/bin/sh
echo 'system default destination: fake'
"""


def sanitizer_build(binary):
    with open(binary, "rb") as f:
        return b"__asan_init" in f.read()


def crash_signals(binary):
    """The crash signals a test can send the program: under AddressSanitizer
    the sanitizer reports the memory faults itself, so only SIGABRT and
    SIGILL."""
    crashes = [signals.SIGABRT, signals.SIGILL]
    if not sanitizer_build(binary):
        crashes += [signals.SIGSEGV, signals.SIGBUS, signals.SIGFPE]
    return crashes


def parse_arguments(description="", add_arguments=None):
    """The command line every e2e test file takes: --binary <path to quorvel>;
    add_arguments(parser), when given, adds a file's own options."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--binary", required=True, help="path to the quorvel executable")
    parser.add_argument("--build-dir", help="build directory (default: the binary's directory)")
    if add_arguments is not None:
        add_arguments(parser)
    arguments = parser.parse_args()
    arguments.binary = os.path.abspath(arguments.binary)
    if arguments.build_dir is None:
        arguments.build_dir = os.path.dirname(arguments.binary)
    return arguments


def command_env():
    """The environment of a run without a terminal: the system's PATH, a
    UTF-8 locale, and the caller's sanitizer options."""
    env = {"PATH": SYSTEM_PATH, "LC_ALL": "C.UTF-8", "LANG": "C.UTF-8"}
    for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
        if name in os.environ:
            env[name] = os.environ[name]
    return env


def run_subcommand(binary, subcommand, *words, stdin=None, timeout=120):
    """`quorvel SUBCOMMAND WORDS...` without a terminal, its output and
    status kept (a CompletedProcess)."""
    return subprocess.run([binary, subcommand, *words], input=stdin, capture_output=True, text=True, timeout=timeout)


def subcommand_output(binary, subcommand, *words, stdin=None):
    """The standard output of a run that must end with status 0 and say
    nothing on standard error."""
    result = run_subcommand(binary, subcommand, *words, stdin=stdin)
    assert (result.returncode, result.stderr) == (0, ""), (words, result.returncode, result.stderr)
    return result.stdout


def find_program(build_dir, name):
    """A test program built under tests/programs (searched below build_dir)."""
    for root, _dirs, files in os.walk(build_dir):
        if name in files:
            path = os.path.join(root, name)
            if os.access(path, os.X_OK):
                return path
    raise FileNotFoundError(f"test program {name} not found under {build_dir}")


def fixture_rows(name):
    """The rows of tests/fixtures/<name>, the golden texts that the unit tests
    read too."""
    with open(os.path.join(HERE, "..", "fixtures", name), encoding="utf-8") as f:
        return f.read().splitlines()


def write_script(path, text):
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, 0o755)


class FakeTools:
    """A directory with an lp of the test's own, a shell script, to put first
    on PATH: Quorvel(binary, lp=tools.dir). The lp creates the file
    `started` first thing; its script may keep files beside itself ("$0.x")."""

    def __init__(self, script):
        self.dir = tempfile.mkdtemp(prefix="quorvel-fake-lp-")
        self.started = os.path.join(self.dir, "started")
        write_script(os.path.join(self.dir, "lp"),
                     f"#!/bin/sh\n: > {self.started}\n{script}\n")

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        shutil.rmtree(self.dir, ignore_errors=True)
        return False


def read_file(path, mode="r"):
    try:
        with open(path, mode) as f:
            return f.read()
    except FileNotFoundError:
        return b"" if "b" in mode else ""


def process_alive(pid):
    """True while pid exists and is not a zombie."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            state = f.read().rsplit(")", 1)[1].split()[0]
    except (FileNotFoundError, ProcessLookupError, IndexError):
        return False
    return state not in ("Z", "X")


def process_cpu_ticks(pid):
    """User plus system CPU time of pid, in clock ticks."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def proc_file(pid, name):
    """/proc/<pid>/<name>, or "" once the process is gone or going."""
    try:
        return read_file(f"/proc/{pid}/{name}")
    except (ProcessLookupError, PermissionError):
        return ""


def waiting_for_a_key(pid):
    """True while the program sits in its key wait: poll() on the keyboard and
    the pipes of the terminating and the stop signals (three descriptors)
    without a time-out. (ncurses' own short
    wait for the rest of an escape sequence has one descriptor and a time-out;
    the printer's waits have a time-out.)"""
    fields = proc_file(pid, "syscall").split()
    return (len(fields) >= 4 and fields[0] == "7" and int(fields[2], 16) == 3
            and int(fields[3], 16) in (0xFFFFFFFF, 0xFFFFFFFFFFFFFFFF))


def bytes_read(pid):
    """Bytes pid has read so far, from any file (rchar), or -1 once it is gone."""
    for line in proc_file(pid, "io").splitlines():
        if line.startswith("rchar:"):
            return int(line.split()[1])
    return -1


def session_processes(session_id):
    """Live processes whose session id is session_id."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                after_name = f.read().rsplit(")", 1)[1].split()
        except (FileNotFoundError, ProcessLookupError):
            continue
        if int(after_name[3]) == session_id and after_name[0] not in ("Z", "X"):
            found.append(int(entry))
    return found


def poll_until(condition, timeout, describe):
    """Calls condition() every POLL_INTERVAL until it returns a true value, which
    is returned; raises AssertionError with describe() after timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise AssertionError(describe())
        time.sleep(POLL_INTERVAL)


def screen_diff(expected, actual):
    """Rows that differ, as readable text; empty when equal."""
    lines = []
    for row in range(max(len(expected), len(actual))):
        want = expected[row] if row < len(expected) else ""
        got = actual[row] if row < len(actual) else ""
        if want != got:
            column = next((i for i, (a, b) in enumerate(zip(want, got)) if a != b),
                          min(len(want), len(got)))
            lines.append(f"row {row + 1} differs at column {column + 1}:\n"
                         f"  expected |{want}|\n  actual   |{got}|")
    return "\n".join(lines)


def format_screen(rows):
    return "\n".join(f"{i + 1:2}|{row}" for i, row in enumerate(rows))


class Quorvel:
    """The binary running in an 80 x 25 pane of a private tmux server.

    lp="fake": a fake lp first on PATH keeps every job (printed_jobs());
    lp=None:   no lp anywhere on PATH;
    lp="cups": the system lp, talking to the CUPS server in `env`
               (see cups.py: Quorvel(..., lp="cups", env=cups.client_env()));
    lp=<dir>:  a directory of fake tools of the test's own, first on PATH.
    With the fake lp and with tools of the test's own, an lpstat there (or
    else one of the harness's) names a default destination.
    The program's stderr goes to a file (stderr()); its terminal output is
    recorded from the first byte (raw_output(), bells()).
    inert_keys=True starts the pane with `stty -echo -isig`, so keys that
    arrive after the program ended neither show on the screen nor send a
    signal (the program must give the terminal back that way too).

    shell_after=True starts an interactive shell on the pane once the program
    has ended, as a terminal window gives its prompt back: it runs whatever
    it reads from the terminal.

    command_prefix: words run before the binary (which they must exec), such
    as a tool that drops privileges.

    leak_check=False turns off the sanitizer build's leak check at exit, for
    runs that end by closing the pane: the kernel's hang-up sends SIGCONT,
    which can cancel the stop of the leak checker's thread attach and leave
    the checker waiting for ever (a sanitizer race, not the program's).
    """

    def __init__(self, binary, locale="C.UTF-8", term="tmux-256color", lp="fake",
                 size=(80, 25), args=(), env=None, inert_keys=False, leak_check=True,
                 command_prefix=(), shell_after=False):
        self.binary = os.path.abspath(binary)
        self.locale = locale
        self.term = term
        self.lp = lp
        self.size = size
        self.args = list(args)
        self.extra_env = dict(env or {})
        self.inert_keys = inert_keys
        self.leak_check = leak_check
        self.command_prefix = list(command_prefix)
        self.shell_after = shell_after
        self.socket = "quorvel-" + uuid.uuid4().hex[:12]
        self.dir = None
        self.pane_pid = None
        self._program_pid = None
        self._tty = None

    # ----- lifetime -------------------------------------------------------

    def __enter__(self):
        self.dir = tempfile.mkdtemp(prefix="quorvel-e2e-")
        try:
            self._start()
        except BaseException:
            self._stop()
            raise
        return self

    def __exit__(self, kind, value, traceback):
        if kind is not None:
            self._report_failure()
            self._stop()
            return False
        reports = self.sanitizer_reports()
        self._stop()
        if reports:
            raise AssertionError("sanitizer report:\n" + "\n".join(reports))
        return False

    def path(self, name):
        return os.path.join(self.dir, name)

    def _program_env(self):
        env = {
            "HOME": self.dir,
            "LC_ALL": self.locale,
            "LANG": self.locale,
            "TERM": self.term,
        }
        bin_dir = self.path("bin")
        os.makedirs(bin_dir)
        if self.lp == "fake":
            os.makedirs(self.path("jobs"))
            write_script(os.path.join(bin_dir, "lp"), FAKE_LP.format(jobs=self.path("jobs")))
            write_script(os.path.join(bin_dir, "lpstat"), FAKE_LPSTAT)
            env["PATH"] = f"{bin_dir}:{SYSTEM_PATH}"
        elif self.lp is None:
            env["PATH"] = bin_dir  # nothing in it: there is no lp to be found
        elif self.lp == "cups":
            env["PATH"] = SYSTEM_PATH
        else:
            write_script(os.path.join(bin_dir, "lpstat"), FAKE_LPSTAT)
            env["PATH"] = f"{os.path.abspath(self.lp)}:{bin_dir}:{SYSTEM_PATH}"
        reports = self.path("sanitizer")
        env["ASAN_OPTIONS"] = sanitizer_options("ASAN_OPTIONS", reports)
        if not self.leak_check:
            env["ASAN_OPTIONS"] += ":detect_leaks=0"
        env["UBSAN_OPTIONS"] = sanitizer_options("UBSAN_OPTIONS", reports) + ":print_stacktrace=1"
        if "LSAN_OPTIONS" in os.environ:
            env["LSAN_OPTIONS"] = os.environ["LSAN_OPTIONS"]
        env.update(self.extra_env)
        return env

    def _start(self):
        config = self.path("tmux.conf")
        with open(config, "w") as f:
            f.write("set -s exit-empty off\n"
                    "set -g remain-on-exit on\n"
                    "set -g status off\n"
                    f"set -g default-terminal {self.term}\n"
                    "set -g history-limit 2000\n"
                    "set -s escape-time 0\n")
        env = self._program_env()
        program = " ".join(shlex.quote(word) for word in
                           ["env", "-i"] + [f"{k}={v}" for k, v in env.items()]
                           + self.command_prefix + [self.binary] + self.args)
        tmux = f"tmux -L {self.socket}"
        status = shlex.quote(self.path("status"))
        # The program starts only once the output recording is in place; the
        # terminal settings are taken before and after it, on the same pty.
        # The pane then stays open (a dead pane gets tmux's own notice
        # written over it), showing what the program left behind, or gives
        # the terminal to a shell.
        after = ("exec bash --norc --noprofile -i" if self.shell_after
                 else f"exec {tmux} wait-for never")
        wrapper = (f"ulimit -c 0; {'stty -echo -isig; ' if self.inert_keys else ''}{tmux} wait-for go; "
                   f"stty -g > {shlex.quote(self.path('stty.before'))}; "
                   f"{program} 2> {shlex.quote(self.path('stderr'))}; "
                   f"code=$?; stty -g > {shlex.quote(self.path('stty.after'))} 2>/dev/null; "
                   f"echo $code > {status}.tmp && mv {status}.tmp {status}; "
                   f"{after}")
        columns, rows = self.size
        self._tmux("-f", config, "new-session", "-d", "-x", str(columns), "-y", str(rows),
                   "/bin/sh", "-c", wrapper)
        self.pane_pid = int(self._tmux("display-message", "-p", "#{pane_pid}").strip())
        self._tmux("pipe-pane", "-O", "cat >> " + shlex.quote(self.path("raw")))
        self._tmux("wait-for", "-S", "go")

    def _stop(self):
        if self.pane_pid is not None:
            for pid in session_processes(self.pane_pid):
                try:
                    os.kill(pid, signals.SIGKILL)
                except ProcessLookupError:
                    pass
        subprocess.run(["tmux", "-L", self.socket, "kill-server"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        socket_path = os.path.join(os.environ.get("TMUX_TMPDIR", "/tmp"),
                                   f"tmux-{os.getuid()}", self.socket)
        if os.path.exists(socket_path):
            os.unlink(socket_path)
        if self.dir:
            shutil.rmtree(self.dir, ignore_errors=True)

    def _report_failure(self):
        try:
            print("--- last screen ---\n" + format_screen(self.screen()), file=sys.stderr)
        except Exception:  # the server may be gone already
            pass
        text = read_file(self.path("stderr")) if self.dir else ""
        if text:
            print("--- program stderr ---\n" + text, file=sys.stderr)

    def _tmux(self, *arguments, check=True):
        result = subprocess.run(["tmux", "-L", self.socket] + list(arguments),
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
        if check and result.returncode != 0:
            raise RuntimeError(f"tmux {' '.join(arguments)} failed: "
                               f"{result.stderr.decode(errors='replace')}")
        return result.stdout.decode("utf-8", errors="replace")

    # ----- the screen ------------------------------------------------------

    def screen(self):
        """The visible rows, trailing blanks removed (a terminal cannot tell a
        written space from an empty cell)."""
        return [row.rstrip(" ") for row in self.screen_raw()]

    def screen_raw(self):
        """The visible rows as tmux holds them (capture-pane -p -N)."""
        text = self._tmux("capture-pane", "-p", "-N")
        rows = text.split("\n")
        if rows and rows[-1] == "":
            rows.pop()
        return rows[:self.size[1]] + [""] * (self.size[1] - len(rows))

    def history(self):
        """Scroll-back and visible rows, trailing blanks removed: what is left on
        the normal screen after the program has ended."""
        text = self._tmux("capture-pane", "-p", "-S", "-")
        return [row.rstrip(" ") for row in text.rstrip("\n").split("\n")]

    def cursor(self):
        """(row, column, visible), row and column from 1."""
        x, y, flag = self._tmux("display-message", "-p",
                                "#{cursor_x} #{cursor_y} #{cursor_flag}").split()
        return int(y) + 1, int(x) + 1, flag == "1"

    def alternate_screen(self):
        """True while the pane shows the alternate screen (curses is active)."""
        return self._tmux("display-message", "-p", "#{alternate_on}").strip() == "1"

    def wait_for(self, predicate_or_text, timeout=10):
        """Polls the screen until predicate(rows) is true, or until the text
        appears on some row; returns the rows. Raises with the last screen."""
        if callable(predicate_or_text):
            predicate = predicate_or_text
            what = getattr(predicate_or_text, "__name__", "condition")
        else:
            predicate = lambda rows: any(predicate_or_text in row for row in rows)
            what = repr(predicate_or_text)
        last = []

        def check():
            last[:] = self.screen()
            return predicate(last)

        poll_until(check, timeout,
                   lambda: f"timed out after {timeout}s waiting for {what}; last screen:\n"
                           + format_screen(last))
        return list(last)

    def wait_for_screen(self, expected, timeout=10, what="the screen"):
        """Waits until the screen equals expected (rows not given must be blank);
        `what` names the screen awaited when it never comes."""
        rows = list(expected) + [""] * (self.size[1] - len(expected))
        last = []

        def check():
            last[:] = self.screen()
            return last == rows

        poll_until(check, timeout, lambda: f"{what} never appeared:\n" + screen_diff(rows, last)
                   + "\n" + format_screen(last))
        return list(last)

    # ----- keys --------------------------------------------------------------

    def key(self, name):
        """One key by its tmux name: "Enter", "Escape", "BSpace", "Left", "C-c",
        "F1", "PPage", "Home", "DC" (Delete), "IC" (Insert), "7", ...
        The program takes Esc followed within 25 ms by another key as one key
        press (Alt+key, or a sequence it does not know), as a terminal sends
        them: after "Escape", wait for its effect before the next key."""
        self._tmux("send-keys", "-t", "0", name)

    def type(self, text):
        """Literal text, one key per character."""
        for character in text:
            self._tmux("send-keys", "-t", "0", "-l", character)

    def enter_figures(self, figures):
        """Types each figure with Enter after it."""
        for figure in figures:
            self.type(figure)
            self.key("Enter")

    def send_bytes(self, data):
        """Raw bytes as the terminal would send them (hex through send-keys -H)."""
        self._tmux("send-keys", "-t", "0", "-H", *[f"{b:02x}" for b in data])

    def send_keys(self, keys):
        """Several keys in one tmux call, so they reach the program together,
        as keys typed ahead do: each a tmux key name (str) or raw bytes."""
        arguments = []
        for key in keys:
            if arguments:
                arguments.append(";")
            if isinstance(key, bytes):
                arguments += ["send-keys", "-t", "0", "-H"] + [f"{b:02x}" for b in key]
            else:
                arguments += ["send-keys", "-t", "0", key]
        if arguments:
            self._tmux(*arguments)

    def pane_tty(self):
        """The pane's terminal device (the program's stdin and stdout)."""
        return self._tmux("display-message", "-p", "#{pane_tty}").strip()

    def typed_ahead(self):
        """Bytes typed into the pane that the program has not read yet."""
        if self._tty is None:
            self._tty = self.pane_tty()
        fd = os.open(self._tty, os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
        try:
            return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0]
        finally:
            os.close(fd)

    def wait_until_waiting(self, timeout=30):
        """Waits until nothing typed is left unread, the program waits for the
        next key and the pane shows all it wrote; returns the screen. Keys sent
        a moment ago may not have reached the terminal yet: wait for a sign of
        them first."""
        poll_until(lambda: self.typed_ahead() == 0 and waiting_for_a_key(self.program_pid()),
                   timeout, lambda: f"still busy after {timeout}s with {self.typed_ahead()} bytes "
                                    "typed ahead; last screen:\n" + format_screen(self.screen()))
        # tmux reads the program's last writes in its own time: the pane is
        # complete once two looks in a row see the same screen and output.
        looks = [None]

        def settled():
            look = (self.screen(), len(self.raw_output()))
            same = look == looks[0]
            looks[0] = look
            return same

        poll_until(settled, timeout, lambda: "the pane kept changing while the program waited")
        return looks[0][0]

    def start_at_menu(self, timeout=10):
        """Waits for the title screen's pause, answers it with Enter, and waits
        for the main menu."""
        title = self.wait_for(lambda rows: rows[24] != "" or "Enter 1, 2, 3" in rows[21],
                              timeout)
        if "Enter 1, 2, 3" not in title[21]:
            self.key("Enter")
        return self.wait_for(lambda rows: rows[21].endswith("Enter 1, 2, 3, 4, 5, 6 or 7"),
                             timeout)

    def resize(self, columns, rows):
        self._tmux("resize-window", "-t", "0", "-x", str(columns), "-y", str(rows))

    # ----- the process -------------------------------------------------------

    def program_pid(self, timeout=10):
        """The pid of the program under test (a child of the pane's shell)."""
        if self._program_pid is None:
            def find():
                for pid in session_processes(self.pane_pid):
                    try:
                        if os.path.realpath(f"/proc/{pid}/exe") == os.path.realpath(self.binary):
                            return pid
                    except OSError:
                        continue
                return None
            self._program_pid = poll_until(find, timeout, lambda: "the program never started")
        return self._program_pid

    def kill(self, signal_number):
        os.kill(self.program_pid(), signal_number)

    def close_pane(self):
        """Closes the pane and its pty, as closing a terminal window does."""
        self.program_pid()
        self._tmux("kill-pane", "-t", "0")

    def exited(self):
        return os.path.exists(self.path("status"))

    def end_from_menu(self):
        """At the menu: the end key, then status 0, the terminal given back
        and nothing on stderr."""
        self.key(END_KEY)
        assert self.wait_exit() == 0
        self.wait_terminal_restored()
        assert self.stderr() == "", repr(self.stderr())

    def wait_exit(self, timeout=10):
        """Waits for the program to end; returns its exit status as the shell
        reports it (128 + n after signal n)."""
        poll_until(self.exited, timeout,
                   lambda: f"the program did not end within {timeout}s; last screen:\n"
                           + format_screen(self.screen()))
        return int(read_file(self.path("status")).strip())

    def wait_gone(self, timeout=10):
        """Waits until the program's process no longer exists (also when the
        pane was closed and no status could be written)."""
        pid = self.program_pid()
        poll_until(lambda: not process_alive(pid), timeout,
                   lambda: f"process {pid} still alive after {timeout}s")

    def leftover_processes(self):
        """Processes alive in the pane's session besides the pane's own shell
        (a print spooler left behind, say)."""
        return [pid for pid in session_processes(self.pane_pid) if pid != self.pane_pid]

    def wait_no_leftovers(self, timeout=10):
        """Waits until the program and everything it started are gone; raises
        naming what is left."""
        def describe():
            names = [f"{pid} {read_file(f'/proc/{pid}/cmdline').replace(chr(0), ' ')}"
                     for pid in self.leftover_processes()]
            return f"processes left behind: {names}"
        poll_until(lambda: not self.leftover_processes(), timeout, describe)

    def wait_ended_by_signal(self, number, check_leftovers=True, timeout=PROMPT_END):
        """Waits for the program to end by signal `number` (status 128 + number)
        and give the terminal back; with check_leftovers, also for everything
        it started to be gone."""
        status = self.wait_exit(timeout=timeout)
        assert status == 128 + number, f"signal {number}: status {status}"
        self.wait_terminal_restored()
        if check_leftovers:
            self.wait_no_leftovers()

    def assert_idle(self, where):
        """Fails when the program, left alone for 2 s, uses more than one clock
        tick of processor time; `where` says where it waits."""
        before = self.cpu_ticks()
        time.sleep(2)  # the measuring window itself, not a wait for the program
        used = self.cpu_ticks() - before
        assert used <= 1, f"{used} clock ticks of CPU in 2 s idle {where}"

    def wait_terminal_restored(self, timeout=10):
        """After the program ended: waits until the pane is back on the normal
        screen with the cursor visible, and checks that the terminal settings
        are exactly those from before the program started."""
        poll_until(lambda: not self.alternate_screen() and self.cursor()[2], timeout,
                   lambda: f"terminal not restored: alternate screen {self.alternate_screen()}, "
                           f"cursor {self.cursor()}")
        if self.stty_before() != self.stty_after():
            raise AssertionError(f"terminal settings changed:\n before {self.stty_before()}"
                                 f"\n after  {self.stty_after()}")

    def cpu_ticks(self):
        return process_cpu_ticks(self.program_pid())

    def stty_before(self):
        return read_file(self.path("stty.before")).strip()

    def stty_after(self):
        return read_file(self.path("stty.after")).strip()

    def stderr(self):
        return read_file(self.path("stderr"))

    def sanitizer_reports(self):
        """Every sanitizer report the program has written so far (none from a
        build without sanitizers)."""
        reports = [read_file(os.path.join(self.dir, name)) for name in sorted(os.listdir(self.dir))
                   if name.startswith("sanitizer.")]
        if any(mark in self.stderr() for mark in SANITIZER_REPORT_MARKS):
            reports.append(self.stderr())
        return reports

    # ----- output bytes and the printer --------------------------------------

    def raw_output(self):
        """Every byte the program wrote to its terminal so far."""
        return read_file(self.path("raw"), "rb")

    def bells(self):
        """BEL bytes written so far (nothing else the program writes contains one)."""
        return self.raw_output().count(b"\x07")

    def printed_jobs(self):
        """The fake lp's jobs, oldest first: one bytes value per job."""
        jobs_dir = self.path("jobs")
        names = sorted(name for name in os.listdir(jobs_dir) if name.endswith(".bin"))
        return [read_file(os.path.join(jobs_dir, name), "rb") for name in names]

    def printed_job_arguments(self):
        """The argument lists the fake lp was started with, oldest first."""
        jobs_dir = self.path("jobs")
        names = sorted(name for name in os.listdir(jobs_dir) if name.endswith(".args"))
        return [read_file(os.path.join(jobs_dir, name)).splitlines() for name in names]


class Cases:
    """Runs named cases, reports each, and exits non-zero if any failed, so a
    test file runs standalone and under CTest alike.

        cases = Cases()
        @cases.case
        def menu_is_drawn(): ...
        cases.run()
    """

    def __init__(self):
        self.cases = []

    def case(self, function):
        self.cases.append(function)
        return function

    def run(self):
        only = os.environ.get("QUORVEL_E2E_ONLY")
        failed = []
        for function in self.cases:
            if only and only not in function.__name__:
                continue
            started = time.monotonic()
            try:
                function()
            except Exception as error:  # report every case, then fail the file
                failed.append(function.__name__)
                print(f"FAIL {function.__name__}: {type(error).__name__}: {error}", flush=True)
            else:
                print(f"ok   {function.__name__} ({time.monotonic() - started:.1f}s)", flush=True)
        if failed:
            print(f"{len(failed)} case(s) failed: {', '.join(failed)}", flush=True)
            sys.exit(1)
