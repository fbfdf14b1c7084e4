"""The program ended from outside in the middle of its work: terminating
signals during a line entry, while a table is written and during a printout;
the terminal closed at a prompt; the terminal shrunk and enlarged during a
table. Each time the terminal comes back exactly as it was, nothing is left
running, and a waiting program takes no processor time."""

import os
import shutil
import signal
import subprocess
import tempfile

from harness import PROMPT_END, SIGNAL_GRACE, TERMINATING_SIGNALS, Cases, Quorvel, parse_arguments, poll_until, \
    read_file, session_processes, write_script
from screen_texts import END_KEY

ARGUMENTS = parse_arguments(__doc__)
OWN_KEYBOARD = os.path.join(os.path.dirname(os.path.abspath(__file__)), "own_keyboard.py")
JOB_CONTROL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "job_control.py")
# tmux-256color's smkx and rmkx.
KEYPAD_ON = b"\x1b[?1h"
KEYPAD_OFF = b"\x1b[?1l"
cases = Cases()

FIRST_LABEL = "Starting Amount the First Year"
PAUSE = "Press <ENTER> to Continue ?"
# Six figures for menu entry 1: 26 years, a table of three pages.
FIGURES = ["12345.67", "250", "6.5", "2.25", "26", "3.5"]


def open_first_entry(q, printout="n"):
    """Menu entry 1 up to its first figure: the line entry waits, cursor shown."""
    q.start_at_menu()
    q.key("1")
    q.wait_for("Do you want a printout")
    q.type(printout)
    q.wait_for("Do you wish use the entry help screens")
    q.key("Enter")
    q.wait_for(lambda rows: rows[0].startswith(FIRST_LABEL) and rows[0].endswith("?"))
    poll_until(lambda: q.cursor()[2], 5, lambda: f"no cursor at the entry: {q.cursor()}")


@cases.case
def signals_during_a_line_entry():
    for number in TERMINATING_SIGNALS:
        with Quorvel(ARGUMENTS.binary) as q:
            open_first_entry(q)
            q.type("123")
            q.wait_for(lambda rows: rows[0].endswith("? 123"))
            q.kill(number)
            q.wait_ended_by_signal(number)


@cases.case
def signals_while_a_table_is_written():
    # Sent right behind the last figure: the signal lands while the table
    # is computed and written, or at its first pause; either way it ends.
    for number in TERMINATING_SIGNALS:
        with Quorvel(ARGUMENTS.binary) as q:
            open_first_entry(q)
            q.enter_figures(FIGURES)
            q.kill(number)
            q.wait_ended_by_signal(number)


@cases.case
def signals_during_a_printout_to_a_printer_that_has_stopped():
    tools = tempfile.mkdtemp(prefix="quorvel-stuck-lp-")
    write_script(os.path.join(tools, "lp"), "#!/bin/sh\nexec sleep 600\n")
    try:
        for number in (signal.SIGTERM, signal.SIGHUP):
            with Quorvel(ARGUMENTS.binary, lp=tools) as q:
                open_first_entry(q, printout="y")
                q.enter_figures(FIGURES)
                q.wait_for(lambda rows: rows[24].endswith(PAUSE))
                q.kill(number)
                q.wait_ended_by_signal(number)  # the stuck lp goes with it
    finally:
        os.unlink(os.path.join(tools, "lp"))
        os.rmdir(tools)


def stand_in_lp(script):
    """A folder with an lp of the given shell script in it."""
    tools = tempfile.mkdtemp(prefix="quorvel-lp-")
    write_script(os.path.join(tools, "lp"), "#!/bin/sh\n" + script)
    return tools


def running(q, command):
    """Whether a process of the program's session runs `command`."""
    for pid in session_processes(q.pane_pid):
        try:
            if read_file(f"/proc/{pid}/comm").strip() == command:
                return True
        except OSError:
            continue
    return False


@cases.case
def a_signal_while_lp_takes_the_printout_after_ctrl_c_still_ends_the_program():
    tools = stand_in_lp("cat > /dev/null\nexec sleep 600\n")  # takes the job, never finishes
    try:
        with Quorvel(ARGUMENTS.binary, lp=tools) as q:
            open_first_entry(q, printout="y")
            q.enter_figures(FIGURES)
            q.wait_for(lambda rows: rows[24].endswith(PAUSE))  # the printout is under way
            q.key("C-c")
            poll_until(lambda: running(q, "sleep"), 10, lambda: "lp never took the printout")
            q.kill(signal.SIGTERM)
            # lp is given its moment to finish the job, then killed.
            q.wait_ended_by_signal(signal.SIGTERM, timeout=SIGNAL_GRACE + PROMPT_END)
    finally:
        shutil.rmtree(tools)


@cases.case
def a_printout_open_when_the_keyboard_goes_away_is_abandoned_as_at_a_hang_up():
    jobs = tempfile.mkdtemp(prefix="quorvel-jobs-")
    # Only a job that lp read to its end is printed.
    tools = stand_in_lp(f"cat > {jobs}/job-$$ && mv {jobs}/job-$$ {jobs}/printed-$$\n")
    try:
        with Quorvel(ARGUMENTS.binary, lp=tools, command_prefix=["python3", OWN_KEYBOARD]) as q:
            open_first_entry(q, printout="y")
            q.enter_figures(FIGURES)
            q.wait_for(lambda rows: rows[24].endswith(PAUSE))
            wrapper = next(pid for pid in session_processes(q.pane_pid)
                           if read_file(f"/proc/{pid}/cmdline").split("\0")[:2] == ["python3", OWN_KEYBOARD])
            os.kill(wrapper, signal.SIGUSR1)
            assert q.wait_exit() == 0
            q.wait_terminal_restored()
            q.wait_no_leftovers()
            printed = [name for name in os.listdir(jobs) if name.startswith("printed-")]
            assert printed == [], f"the open printout was printed: {printed}"
    finally:
        shutil.rmtree(tools)
        shutil.rmtree(jobs)


@cases.case
def started_with_standard_error_closed_the_program_puts_dev_null_there():
    with Quorvel(ARGUMENTS.binary, command_prefix=["sh", "-c", 'exec "$@" 2>&-', "sh"]) as q:
        q.start_at_menu()
        standard_error = os.readlink(f"/proc/{q.program_pid()}/fd/2")
        assert standard_error == "/dev/null", standard_error
        q.key(END_KEY)
        assert q.wait_exit() == 0


def terminal_given_back(q):
    """The pane as the shell had it: normal screen, cursor shown, the modes
    from before the program started, the keypad mode left."""
    with open(q.pane_tty()) as tty:
        modes = subprocess.run(["stty", "-g"], stdin=tty, capture_output=True, text=True).stdout.strip()
    raw = q.raw_output()
    return (not q.alternate_screen() and q.cursor()[2] and modes == q.stty_before()
            and raw.rfind(KEYPAD_OFF) > raw.rfind(KEYPAD_ON))


@cases.case
def a_stop_signal_gives_the_terminal_back_and_continuing_draws_the_screen_again():
    for number in (signal.SIGTSTP, signal.SIGTTIN, signal.SIGTTOU):
        with tempfile.TemporaryDirectory() as folder:
            stops = os.path.join(folder, "stops")
            with Quorvel(ARGUMENTS.binary, command_prefix=["python3", JOB_CONTROL, stops]) as q:
                menu = q.start_at_menu()
                q.kill(number)
                poll_until(lambda: read_file(stops) == f"{number}\n", 10, lambda: f"signal {number}: no stop")
                poll_until(lambda: terminal_given_back(q), 10,
                           lambda: f"signal {number}: the terminal was not given back")
                shell = next(pid for pid in session_processes(q.pane_pid)
                             if read_file(f"/proc/{pid}/cmdline").split("\0")[:2] == ["python3", JOB_CONTROL])
                os.kill(shell, signal.SIGUSR1)
                q.wait_for(lambda rows: rows == menu and q.alternate_screen())
                q.key(END_KEY)
                assert q.wait_exit() == 0, f"signal {number}"


@cases.case
def closing_the_terminal_at_a_line_entry_ends_the_program():
    with Quorvel(ARGUMENTS.binary, leak_check=False) as q:
        open_first_entry(q)
        q.close_pane()
        q.wait_gone(timeout=PROMPT_END)


@cases.case
def waiting_at_a_line_entry_takes_no_processor_time():
    with Quorvel(ARGUMENTS.binary) as q:
        open_first_entry(q)
        q.assert_idle("at a line entry")


def first_table_page(q):
    q.enter_figures(FIGURES)
    return q.wait_for(lambda rows: rows[24].endswith(PAUSE))


@cases.case
def the_table_survives_a_small_terminal():
    with Quorvel(ARGUMENTS.binary) as q:
        open_first_entry(q)
        page = first_table_page(q)
        q.key("Enter")
        q.wait_for(lambda rows: rows != page)
        # The page may still be half drawn: take it once the program waits.
        second_page = q.wait_until_waiting()
        assert second_page[24].endswith(PAUSE), format_screen(second_page)

    with Quorvel(ARGUMENTS.binary) as q:
        open_first_entry(q)
        q.enter_figures(FIGURES)
        q.resize(60, 20)  # while the table is written
        q.wait_for("Please enlarge the terminal to 80 x 25.")
        q.resize(80, 25)
        q.wait_for_screen(page)
        # At the pause, shrunk and enlarged once more: the same page, and
        # the table goes on as before.
        q.resize(60, 20)
        q.wait_for("Please enlarge the terminal to 80 x 25.")
        q.resize(80, 25)
        q.wait_for_screen(page)
        q.key("Enter")
        q.wait_for_screen(second_page)
        q.kill(signal.SIGTERM)
        q.wait_ended_by_signal(signal.SIGTERM)


cases.run()
