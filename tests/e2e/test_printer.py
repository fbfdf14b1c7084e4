"""Printing through the system spooler, end to end: the bytes that reach lp
(a fake one and a real CUPS server), and every way the printer can fail:
the message on the screen and on stderr, the terminal restored, status 0 and
no process left behind."""

import os
import signal
import subprocess

from cups import Cups
from harness import SIGNAL_GRACE, Cases, FakeTools, Quorvel, crash_signals, find_program, parse_arguments, \
    poll_until
from screen_texts import message_rows

ARGUMENTS = parse_arguments(__doc__)
PRINT_JOB = find_program(ARGUMENTS.build_dir, "quorvel_print_job")
cases = Cases()

# The printer's own bound on a printer that takes nothing (SpoolPrinter::
# ReadyTimeout), and room for the program to report it.
READY_TIMEOUT = 30
PROMPT_END = 5

# Enough lines to fill any pipe: a spooler that stops reading is noticed.
MANY_LINES = 2000


def print_line(number):
    """Line `number` as quorvel_print_job prints it."""
    line = f"{number:05d} "
    while len(line) < 60:
        line += chr(ord("A") + (number + len(line)) % 26)
    return line


def printout(lines):
    return "".join(print_line(n) + "\r\n" for n in range(1, lines + 1)).encode()


def check_failure_end(q, lines, message, timeout):
    """The printer failure as the user meets it: the last screen, message
    included, left on the normal screen; the message on stderr too."""
    status = q.wait_exit(timeout=timeout)
    assert status == 0, f"status {status}"
    q.wait_terminal_restored()
    shown = [row for row in q.history() if row]
    expected = [f"Printing {lines} lines"] + message_rows(message)
    assert shown == expected, f"normal screen shows {shown}, expected {expected}"
    assert q.stderr() == message + "\n", f"stderr {q.stderr()!r}"
    q.wait_no_leftovers()


@cases.case
def a_job_reaches_lp_whole_with_fixed_arguments():
    with Quorvel(PRINT_JOB, args=["3"]) as q:
        q.wait_for("Printed; press a key")
        assert q.printed_jobs() == [printout(3)], q.printed_jobs()
        assert q.printed_job_arguments() == [["-s", "-t", "QUORVEL"]]
        q.key("Enter")
        assert q.wait_exit() == 0
        q.wait_terminal_restored()
        assert not any(q.history()), "an ordinary end left text on the normal screen"
        q.wait_no_leftovers()


@cases.case
def a_job_prints_through_a_real_cups_server_byte_for_byte():
    with Cups() as cups, Quorvel(PRINT_JOB, args=["40"], lp="cups", env=cups.client_env()) as q:
        q.wait_for("Printed; press a key")
        assert cups.wait_for_jobs(1) == [printout(40)]
        q.key("Enter")
        assert q.wait_exit() == 0
        q.wait_no_leftovers()


# name, fake lp (None: no lp on PATH), lines printed, the message.
FAILURES = [
    ("lp absent", None, 3,
     "Printer failure: no printer port present (cannot start lp: No such file or directory)"),
    ("lp refuses at once",
     'echo "lp: Error - no default destination available." >&2\nexit 1', 3,
     "Printer failure: device fault (lp exited with status 1): "
     "lp: Error - no default destination available."),
    ("lp dies part way",
     'head -c 1000 > /dev/null\necho "lp: the printer went away" >&2\nexit 3', MANY_LINES,
     "Printer failure: device fault (lp exited with status 3): lp: the printer went away"),
    ("lp is killed", "kill -KILL $$", 3,
     "Printer failure: device fault (lp was ended by signal 9)"),
    ("lp stops reading but says it is fine", "head -c 1000 > /dev/null\nexit 0", MANY_LINES,
     "Printer failure: input/output error (lp stopped reading)"),
]


@cases.case
def printer_failures_are_reported_and_end_the_program():
    for name, script, lines, message in FAILURES:
        try:
            if script is None:
                with Quorvel(PRINT_JOB, args=[str(lines)], lp=None) as q:
                    check_failure_end(q, lines, message, PROMPT_END)
            else:
                with FakeTools(script) as tools, \
                        Quorvel(PRINT_JOB, args=[str(lines)], lp=tools.dir) as q:
                    check_failure_end(q, lines, message, PROMPT_END)
        except AssertionError as error:
            raise AssertionError(f"{name}: {error}") from None


@cases.case
def a_printer_that_takes_nothing_times_out():
    script = 'echo "lp: waiting for the printer" >&2\nexec sleep 600'
    with FakeTools(script) as tools, Quorvel(PRINT_JOB, args=[str(MANY_LINES)], lp=tools.dir) as q:
        check_failure_end(q, MANY_LINES,
                          "Printer failure: printer not ready (time-out): lp: waiting for the printer",
                          READY_TIMEOUT + 20)


@cases.case
def a_signal_during_a_stuck_printout_ends_soon_and_takes_lp_along():
    for number in (signal.SIGTERM, signal.SIGHUP):
        with FakeTools("exec sleep 600") as tools, \
                Quorvel(PRINT_JOB, args=[str(MANY_LINES)], lp=tools.dir) as q:
            poll_until(lambda: os.path.exists(tools.started), 10, lambda: "lp never started")
            q.kill(number)
            status = q.wait_exit(timeout=SIGNAL_GRACE + PROMPT_END)
            assert status == 128 + number, f"signal {number}: status {status}"
            q.wait_terminal_restored()
            q.wait_no_leftovers()


# The real lp behind a slow start: it is handed the printout's first part,
# then the rest a moment later, as from a slow disk. Killed in between, it
# would leave the queue a job that never gets its file.
SLOW_LP = '{ dd bs=1000 count=1 status=none; : > "$0.reading"; sleep 1; cat; } | /usr/bin/lp "$@"'


def unfinished_jobs(cups):
    return subprocess.run(["lpstat", "-o"], env={**os.environ, **cups.client_env()}, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, check=False).stdout.decode()


@cases.case
def a_signal_while_lp_reads_the_printout_lets_it_queue_the_job_whole_first():
    lines = 200
    for number in (signal.SIGTERM, signal.SIGHUP):
        with Cups() as cups, FakeTools(SLOW_LP) as tools, \
                Quorvel(PRINT_JOB, args=[str(lines)], lp=tools.dir, env=cups.client_env()) as q:
            reading = os.path.join(tools.dir, "lp.reading")
            poll_until(lambda: os.path.exists(reading), 10, lambda: "lp never began reading")
            q.kill(number)
            status = q.wait_exit(timeout=SIGNAL_GRACE + PROMPT_END)
            assert status == 128 + number, f"signal {number}: status {status}"
            q.wait_terminal_restored()
            q.wait_no_leftovers()
            assert cups.wait_for_jobs(1) == [printout(lines)], f"signal {number}: {cups.jobs()}"
            poll_until(lambda: unfinished_jobs(cups) == "", 10,
                       lambda: f"signal {number}: jobs left in the queue: {unfinished_jobs(cups)}")


@cases.case
def a_crash_during_a_printout_submits_nothing_and_takes_lp_along():
    # A recording lp that stalls before it reads: were it left running, it
    # would read the half printout and submit it as the whole.
    script = 'sleep 600\ncat > "$0.part" && mv "$0.part" "$0.submitted"'
    for number in crash_signals(ARGUMENTS.binary):
        with FakeTools(script) as tools, \
                Quorvel(PRINT_JOB, args=[str(MANY_LINES)], lp=tools.dir) as q:
            poll_until(lambda: os.path.exists(tools.started), 10, lambda: "lp never started")
            q.kill(number)
            q.wait_ended_by_signal(number)
            assert not [name for name in os.listdir(tools.dir) if name.endswith(".submitted")], \
                f"signal {number}: a half printout was submitted"


@cases.case
def when_the_terminal_closes_the_open_job_is_abandoned():
    with FakeTools('cat > "$0.job"') as tools, \
            Quorvel(PRINT_JOB, args=["5", "open"], lp=tools.dir, leak_check=False) as q:
        q.wait_for("Job open; press a key")
        q.close_pane()
        q.wait_gone(timeout=PROMPT_END)
        q.wait_no_leftovers()
        assert not os.path.exists(tools.started), "lp was given the open job"


@cases.case
def a_death_that_cannot_be_caught_before_the_job_is_closed_prints_nothing():
    with FakeTools('cat > "$0.job"') as tools, \
            Quorvel(PRINT_JOB, args=[str(MANY_LINES), "open"], lp=tools.dir) as q:
        q.wait_for("Job open; press a key")
        q.kill(signal.SIGKILL)
        assert q.wait_exit() == 128 + signal.SIGKILL
        q.wait_no_leftovers()
        assert not os.path.exists(tools.started), "lp was given half a printout"


cases.run()
