"""A printer failing under the real program's own printouts: a Financial
Calculator table printed to an lp that is absent, refuses at once or dies
part way through the printout. lp is given the printout once it is whole,
so the failure comes at the end of the table; its message stands on the
last screen, with the table above it, and on stderr; status 0, the terminal
restored, nothing left running. (How each failure is told apart, the
time-out included, is tested on the printer alone in test_printer.py.)"""

import os
import tempfile

from harness import Cases, Quorvel, parse_arguments, write_script

ARGUMENTS = parse_arguments(__doc__)
cases = Cases()

# Menu entry 1 printed: the figures are echoed to the printer first, then
# the table of 100 years, one printer line a row, nine pages.
FIGURES = ["1000", "100", "5", "2", "100", "1"]
LAST_LABEL = "Annual percent of Current Amount Withdrawn as Income.          1.00%"
TOTALS = "100            $32,123.23          $22,231.09            $75,678.03"
ENTERS_TYPED_AHEAD = 20  # the pages, and no to another calculation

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


def message_rows(message):
    """The message as written from column 1: cut at 80 columns."""
    return [message[i:i + 80].rstrip(" ") for i in range(0, len(message), 80)]


def print_the_long_table(q):
    q.start_at_menu()
    q.send_keys([b"1", b"y", "Enter"])
    for figure in FIGURES:
        q.send_keys([figure.encode(), "Enter"])
    q.send_keys(["Enter"] * ENTERS_TYPED_AHEAD)


def check_failure_end(q, message):
    assert q.wait_exit(timeout=10) == 0
    q.wait_terminal_restored()
    assert q.stderr() == message + "\n", repr(q.stderr())
    rows = q.history()[:25]
    # Written at the cursor over what the screen showed, the rest of a row kept.
    expected = message_rows(message)
    at = next((i for i in range(len(rows) - len(expected) + 1)
               if all(row.startswith(part) for row, part in zip(rows[i:], expected))), None)
    assert at is not None, f"the message is not on the last screen:\n" + "\n".join(rows)
    # Beside it, the whole table: the form and the totals.
    assert LAST_LABEL in rows and TOTALS in rows, "\n".join(rows)
    q.wait_no_leftovers()


@cases.case
def a_failing_printer_ends_the_printout_with_its_message():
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


cases.run()
