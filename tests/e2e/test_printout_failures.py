"""A printer failing under the real program's own printouts: a Financial
Calculator table printed to an lp that is absent, refuses at once or dies
part way through the printout, and a real CUPS server without a default
destination. lp is given the printout once it is whole, so a failure comes
at the end of the table; it ends the printout, not the run: its message
stands on the screen, then the pause and the menu; the end key still ends
the run with status 0, nothing on stderr, the terminal restored, nothing left
running. Where there is no printer to print on, the printout question says
so at once, with the way out, and the feature goes on without a printout; a
spooler that gives no answer is given the benefit of the doubt, and a
PRINTER or LPDEST setting is enough. (How each failure is told apart, the
time-out included, is tested on the printer alone in test_printer.py.)"""

import os
import tempfile

from cups import Cups
from harness import Cases, FakeTools, Quorvel, format_screen, parse_arguments, write_script
from screen_texts import MENU_PROMPT, PAUSE, QUESTION, QUESTION_ANSWER, message_rows

ARGUMENTS = parse_arguments(__doc__)
cases = Cases()

# Menu entry 1 printed: the figures are echoed to the printer first, then
# the table of 100 years, one printer line a row, nine pages.
FIGURES = ["1000", "100", "5", "2", "100", "1"]
ANOTHER_CALCULATION = "Do you wish to do another calculation"
# The table's nine pages and the question after it, with room to spare.
TURNS = 20

# name, lp script (None: no lp on PATH), the message.
FAILURES = [
    ("lp absent", None,
     "Printer failure: no printer port present (cannot start lp: No such file or directory)"),
    ("lp refuses at once",
     'echo "lp: Error - no default destination available." >&2\nexit 1',
     "Printer failure: device fault (lp exited with status 1): "
     "lp: Error - no default destination available."),
    ("lp dies part way through the table",
     'head -c 20000 > /dev/null\necho "lp: the printer went away" >&2\nexit 3',
     "Printer failure: device fault (lp exited with status 3): lp: the printer went away"),
]


def print_the_long_table(q):
    q.start_at_menu()
    q.send_keys([b"1", b"y", "Enter"])
    for figure in FIGURES:
        q.send_keys([figure.encode(), "Enter"])


def message_at(rows, message):
    """The row (from 0) where the message starts, or None."""
    expected = message_rows(message)
    return next((i for i in range(len(rows)) if rows[i:i + len(expected)] == expected), None)


def turn_pages_until_failure(q, message):
    """Turns the table's pages one at a time and answers the question after
    it, until the failure's message is on the screen with its pause; returns
    the screen."""
    for _ in range(TURNS):
        rows = q.wait_until_waiting()
        if message_at(rows, message) is not None:
            return rows
        assert rows[24] == PAUSE or any(ANOTHER_CALCULATION in row for row in rows), \
            "no pause and no message:\n" + format_screen(rows)
        q.key("Enter")
        q.wait_for(lambda now: now != rows)
    raise AssertionError(f"no failure after {TURNS} turns")


def check_failure_end(q, message):
    rows = turn_pages_until_failure(q, message)
    # lp was given the printout once the table was done, the question after
    # it answered: the message stands alone on the screen.
    expected = message_rows(message)
    assert rows == expected + [""] * (24 - len(expected)) + [PAUSE], format_screen(rows)
    q.key("Enter")
    q.wait_for(lambda rows: rows[21] == MENU_PROMPT)
    q.end_from_menu()
    q.wait_no_leftovers()


@cases.case
def a_failing_printer_ends_the_printout_with_its_message_and_the_run_goes_on():
    failed = []
    for name, script, message in FAILURES:
        tools = tempfile.mkdtemp(prefix="quorvel-failing-lp-")
        try:
            if script is not None:
                write_script(os.path.join(tools, "lp"), f"#!/bin/sh\n{script}\n")
            with Quorvel(ARGUMENTS.binary, lp=tools if script is not None else None) as q:
                print_the_long_table(q)
                check_failure_end(q, message)
        except AssertionError as error:
            failed.append(f"{name}: {error}")
        finally:
            for entry in os.listdir(tools):
                os.unlink(os.path.join(tools, entry))
            os.rmdir(tools)
    assert not failed, "\n\n".join(failed)


# Menu entry 4 as a new user tries it: a printout asked for, then the
# figures, then the end at the first year.
SCHEDULE_FIGURES = ["300000", "5", "25"]
SCHEDULE_YEAR_END = " " * 19 + "Press <ENTER> to Continue, E to End"
NO_PRINTER_SCREEN = [
    QUESTION, "", QUESTION_ANSWER, "",
    "    There is no printer to print on: no default printer is set.",
    "    Set one with  lpoptions -d NAME  (or PRINTER=NAME in the environment),",
    "    or start QUORVEL with  --print-to FILE  to keep the printouts in a file.",
    "    This goes on without a printout."] + [""] * 16 + [PAUSE]


def ask_for_a_schedule_printout(q):
    """Entry 4, and yes to its printout question."""
    q.key("4")
    q.wait_for(lambda rows: rows[0] == QUESTION)
    q.type("y")


def finish_the_schedule(q):
    q.wait_for(lambda rows: q.cursor()[2])  # the first entry waits
    q.enter_figures(SCHEDULE_FIGURES)
    q.wait_for(lambda rows: rows[24] == SCHEDULE_YEAR_END)
    q.type("e")
    q.wait_for(lambda rows: rows[21] == MENU_PROMPT)
    q.end_from_menu()


@cases.case
def without_a_default_printer_the_question_says_so_at_once_unless_one_is_named():
    # name, the environment besides the server's, whether the printout is made.
    settings = [("no setting", {}, False),
                ("PRINTER", {"PRINTER": "capture"}, True),
                ("LPDEST", {"LPDEST": "capture"}, True)]
    failed = []
    for name, env, prints in settings:
        try:
            with Cups(default_destination=False) as cups, \
                    Quorvel(ARGUMENTS.binary, lp="cups", env={**cups.client_env(), **env}) as q:
                q.start_at_menu()
                ask_for_a_schedule_printout(q)
                if not prints:
                    q.wait_for_screen(NO_PRINTER_SCREEN, what="the notice")
                    q.key("Enter")
                finish_the_schedule(q)
                if prints:
                    jobs = cups.wait_for_jobs(1)
                    assert len(jobs) == 1 and b"300,000.00" in jobs[0], jobs
                else:
                    assert cups.jobs() == [], "a job was printed"
                q.wait_no_leftovers()
        except AssertionError as error:
            failed.append(f"{name}: {error}")
    assert not failed, "\n\n".join(failed)


@cases.case
def a_spooler_that_gives_no_answer_gets_the_benefit_of_the_doubt():
    with FakeTools('exec /bin/cat > "$0.job"') as tools:
        write_script(os.path.join(tools.dir, "lpstat"), "#!/bin/sh\nexec sleep 600\n")
        with Quorvel(ARGUMENTS.binary, lp=tools.dir) as q:
            q.start_at_menu()
            ask_for_a_schedule_printout(q)
            finish_the_schedule(q)
            q.wait_no_leftovers()  # the silent lpstat is not left behind
        printed = open(os.path.join(tools.dir, "lp.job"), "rb").read()
        assert b"300,000.00" in printed, printed


cases.run()
