"""Library calls that fail where no real system fails them on demand, made to
fail by a library preloaded into the program (tests/programs/failing_calls):
the signal handlers, their stack or their pipes not to be had end the start
with one clear line and status 1, the terminal untouched; a process or a pipe
for lp not to be had ends the printout with its message, and the run goes
on; a cursor shape the terminfo entry cannot expand is left out, and the
line entry works on. A terminating signal that comes after the terminal is
given back still ends the program by that signal."""

import re
import subprocess

from harness import TERMINATING_SIGNALS, Cases, Quorvel, find_program, format_screen, parse_arguments, \
    poll_until, sanitizer_build
from screen_texts import END_KEY, MENU_PROMPT, PAUSE, QUESTION, YEAR_END, message_rows

ARGUMENTS = parse_arguments(__doc__)
cases = Cases()

# The start refused: the call failing, the one line on stderr.
START_REFUSALS = [
    ("sigaction", "quorvel: cannot install the signal handlers: Invalid argument"),
    # The first only: AddressSanitizer's runtime asks for the stack itself at each throw.
    ("sigaltstack:1", "quorvel: cannot set up the signal stack: Cannot allocate memory"),
    ("fcntl:F_SETFD", "quorvel: cannot create a pipe: Bad file descriptor"),
    ("fcntl:F_GETFL", "quorvel: cannot create a pipe: Bad file descriptor"),
    ("fcntl:F_SETFL", "quorvel: cannot create a pipe: Bad file descriptor"),
]

# The printout failed: the call failing (every call of it: lpstat's, when the
# printout question asks where the job would go, and lp's), the message.
PRINTOUT_FAILURES = [
    ("posix_spawn_file_actions_init",
     "Printer failure: no printer port present (cannot start lp: Cannot allocate memory)"),
    ("posix_spawnattr_init",
     "Printer failure: no printer port present (cannot start lp: Cannot allocate memory)"),
    # The signal pipes' four ends come first; the fifth is lp's output.
    ("fcntl:F_SETFL:5", "Printer failure: input/output error (Bad file descriptor)"),
]

# Menu entry 4 with a printout, ended at its first year-end pause.
SCHEDULE_FIGURES = ["300000", "5", "25"]
FIRST_LABEL = "Starting Amount the First Year"


def preload(binary):
    """LD_PRELOAD for the failing calls; a sanitizer build's runtime must
    come first in it."""
    shim = find_program(ARGUMENTS.build_dir, "libquorvel_failing_calls.so")
    if not sanitizer_build(binary):
        return shim
    libraries = subprocess.run(["ldd", binary], capture_output=True, text=True, check=True).stdout
    runtime = re.search(r"=> (\S*libasan\.so\S*)", libraries).group(1)
    return f"{runtime} {shim}"


PRELOAD = preload(ARGUMENTS.binary)


def failing(setting):
    return Quorvel(ARGUMENTS.binary, env={"LD_PRELOAD": PRELOAD, **setting})


def for_each(table, check):
    """check(*row) for every row of the table; fails naming each row that failed."""
    failed = []
    for row in table:
        try:
            check(*row)
        except AssertionError as error:
            failed.append(f"{row[0]}: {error}")
    assert not failed, "\n\n".join(failed)


@cases.case
def without_its_signal_handlers_or_their_pipes_the_program_does_not_start():
    def check(call, message):
        with failing({"QUORVEL_TEST_FAIL": call}) as q:
            status = q.wait_exit()
            assert (status, q.stderr()) == (1, message + "\n"), f"status {status}, stderr {q.stderr()!r}"
            assert q.raw_output() == b"", f"written to the terminal: {q.raw_output()!r}"
            q.wait_terminal_restored()
    for_each(START_REFUSALS, check)


@cases.case
def without_a_process_or_a_pipe_for_lp_the_printout_fails_and_the_run_goes_on():
    def check(call, message):
        with failing({"QUORVEL_TEST_FAIL": call}) as q:
            q.start_at_menu()
            q.key("4")
            q.wait_for(lambda rows: rows[0] == QUESTION)
            q.type("y")
            poll_until(lambda: q.cursor()[2], 10, lambda: "the first entry never came")
            q.enter_figures(SCHEDULE_FIGURES)
            q.wait_for(lambda rows: rows[24] == YEAR_END)
            q.type("e")
            rows = message_rows(message)
            q.wait_for_screen(rows + [""] * (24 - len(rows)) + [PAUSE], what="the printer's message")
            q.key("Enter")
            q.wait_for(lambda rows: rows[21] == MENU_PROMPT)
            q.end_from_menu()
            q.wait_no_leftovers()
            assert q.printed_jobs() == [], "a job was printed"
    for_each(PRINTOUT_FAILURES, check)


@cases.case
def a_cursor_shape_that_cannot_be_expanded_is_left_out():
    with failing({"QUORVEL_TEST_FAIL": "tiparm"}) as q:
        q.start_at_menu()
        q.key("1")
        q.wait_for("Do you want a printout")
        q.key("Enter")
        q.wait_for("Do you wish use the entry help screens")
        q.key("Enter")
        q.wait_for(lambda rows: rows[0].startswith(FIRST_LABEL) and rows[0].endswith("?"))
        poll_until(lambda: q.cursor()[2], 5, lambda: f"no cursor at the entry: {q.cursor()}")
        q.type("123")
        rows = q.wait_for(lambda rows: rows[0].endswith("? 123"))
        q.key("C-c")
        assert q.wait_exit() == 0, format_screen(rows)
        q.wait_terminal_restored()


@cases.case
def a_signal_after_the_terminal_is_given_back_still_ends_the_program_by_it():
    # Raised as the flush of keys typed ahead, the last step of giving the
    # terminal back, returns: the end from the menu is all but done.
    def check(number):
        with failing({"QUORVEL_TEST_RAISE": f"tcflush:{number}"}) as q:
            q.start_at_menu()
            q.key(END_KEY)
            q.wait_ended_by_signal(number)
    for_each([(number,) for number in TERMINATING_SIGNALS], check)


cases.run()
