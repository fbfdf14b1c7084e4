"""Arithmetic faults reached from the screens. Each ends the feature, not the
run: its message written at the cursor under what was shown before it, the
pause, and the main menu again; the run goes on, and the end key still ends
it with status 0 and nothing on stderr. A printout under way is abandoned:
nothing of the calculation under way reaches the printer (a real CUPS server)
or the print-to file, while the calculations completed before it are printed
whole; the screen says which. No infinity,
NaN or wrapped 16-bit figure is ever shown, and a number too large for an
integer entry is an entry error, not a fault."""

import os
import re
import shutil
import tempfile

from cups import Cups
from harness import Cases, Quorvel, parse_arguments, read_file
from screen_texts import END_KEY, MENU_PROMPT, PAUSE, YEAR_END, message_rows

ARGUMENTS = parse_arguments(__doc__)
cases = Cases()

BOX_TOP = "       ┌" + "─" * 62 + "┐"
BOX_BOTTOM = "       └" + "─" * 62 + "┘"

# What a figure that went wrong would look like on the screen: an infinity or
# NaN however spelt, or a 16-bit wrap of the year figures typed below.
NOT_A_NUMBER = re.compile(r"(?i)(?<![a-z])(inf|infinity|nan)(?![a-z])")
WRAPPED = ("-25536", "25536", "-32768")


def answer(figure):
    """A typed figure and Enter."""
    return [("type", figure), ("key", "Enter")]


def key(name):
    return [("key", name)]


def financial_calculator(*figures, printout="Enter"):
    """Menu entry 1: the printout question, no entry help, six figures."""
    keys = [("key", "1"), ("key", printout) if printout == "Enter" else ("type", printout),
            ("key", "Enter")]
    for figure in figures:
        keys += answer(figure)
    return keys


def growth_finder(*figures):
    keys = [("key", "2")]
    for figure in figures:
        keys += answer(figure)
    return keys


def mortgage_comparison(*figures):
    keys = [("key", "3")]
    for figure in figures:
        keys += answer(figure)
    return keys


def growth_screen(cost, value, years, message):
    return ["", BOX_TOP,
            "       │   Calculates annual compound interest and/or growth rate     │",
            BOX_BOTTOM, "",
            "Cost of investment...................." + cost, "",
            "Present/Future value of investment...." + value, "",
            "Number of years investment held......." + years,
            message]


# name, keys typed at the menu, the fault, and rows of the screen at the
# pause (numbered from 1) that must read exactly so; the fault's row is among
# them.
FAULTS = [
    ("growth finder, a negative cost as a new user would type it",
     growth_finder("-250000", "400000", "7"), "Illegal function call",
     dict(enumerate(growth_screen("   -$250,000.00", "    $400,000.00", "           7.00",
                                  "Illegal function call"), 1))),
    ("growth finder, a value below zero for a positive cost",
     growth_finder("1000", "-2000", "5"), "Illegal function call",
     dict(enumerate(growth_screen("      $1,000.00", "     -$2,000.00", "           5.00",
                                  "Illegal function call"), 1))),
    ("growth finder, a cost below zero for a positive value",
     growth_finder("-1000", "2000", "5"), "Illegal function call",
     dict(enumerate(growth_screen("     -$1,000.00", "      $2,000.00", "           5.00",
                                  "Illegal function call"), 1))),
    ("growth finder, an exponential beyond the extended range",
     growth_finder("1", "1e300", "0.001"), "Overflow",
     {6: "Cost of investment....................          $1.00",
      10: "Number of years investment held.......           0.00", 11: "Overflow"}),
    ("growth finder, a growth fraction beyond the single range",
     growth_finder("1", "1e39", "1"), "Overflow",
     {10: "Number of years investment held.......           1.00", 11: "Overflow"}),
    ("financial calculator, the first year beyond the double range",
     financial_calculator("1e308", "1e308", "100", "0", "5", "0"), "Overflow",
     {5: "Invested for how many years..........................             5",
      7: "Overflow"}),
    ("financial calculator, the second year beyond the double range",
     financial_calculator("1e308", "0", "50", "0", "5", "0"), "Overflow",
     {8: "YEAR              AMOUNT              INCOME            CURRENT OR",
      11: "  1          % 10000000.00D+%1                0.00         % 150000000.00D+%0",
      12: "Overflow"}),
    ("financial calculator, 40000 years do not fit a 16-bit year count",
     financial_calculator("1000", "0", "5", "0", "40000", "0"), "Overflow",
     {5: "Invested for how many years..........................            %40000",
      7: "Overflow"}),
    ("financial calculator, -40000 years do not fit either",
     financial_calculator("1000", "0", "5", "0", "-40000", "0"), "Overflow",
     {7: "Overflow"}),
    ("financial calculator, 32767.5 years round to 32768",
     financial_calculator("1000", "0", "5", "0", "32767.5", "0"), "Overflow",
     {7: "Overflow"}),
    ("mortgage comparison, a payment beyond the double range",
     mortgage_comparison("1e308", "10", "25", "1", "1000"), "Overflow",
     {13: "------   -------        ---------    ----------       ---------       ----------",
      14: "Overflow"}),
]


def type_keys(q, keys):
    for kind, text in keys:
        if kind == "type":
            q.type(text)
        else:
            q.key(text)


def check_figures(rows):
    for number, row in enumerate(rows, 1):
        assert not NOT_A_NUMBER.search(row), f"row {number} shows a figure that is not a number: {row!r}"
        for wrapped in WRAPPED:
            assert wrapped not in row, f"row {number} shows a wrapped figure {wrapped}: {row!r}"


def pauses_after_fault(q, message, expected_rows):
    """The fault's screen: its rows, the message once, the pause on row 25
    with the program waiting there; returns the screen."""
    q.wait_for(lambda rows: rows[24] == PAUSE, timeout=20)
    rows = q.wait_until_waiting()
    for number, text in expected_rows.items():
        assert rows[number - 1] == text, (f"row {number}:\n  expected {text!r}\n  actual   "
                                          f"{rows[number - 1]!r}\nscreen:\n" + "\n".join(rows))
    assert rows.count(message) == 1, "\n".join(rows)
    assert rows[24] == PAUSE, "\n".join(rows)
    check_figures(rows)
    return rows


def back_at_the_menu(q):
    q.key("Enter")
    q.wait_for(lambda rows: rows[21] == MENU_PROMPT)


def ends_with_the_end_key(q):
    q.end_from_menu()
    q.wait_no_leftovers()


@cases.case
def each_fault_shows_its_message_and_the_pause_then_the_menu_comes_back():
    # One run for every fault: each must leave the program fit for the next.
    failed = []
    with Quorvel(ARGUMENTS.binary) as q:
        q.start_at_menu()
        for name, keys, message, expected_rows in FAULTS:
            type_keys(q, keys)
            try:
                pauses_after_fault(q, message, expected_rows)
            except AssertionError as error:
                failed.append(f"{name}: {error}")
            back_at_the_menu(q)
        ends_with_the_end_key(q)
    assert not failed, "\n\n".join(failed)


# Menu entry 1 printed, its second year beyond the double range: the echo of
# the figures and the first year went to the printer before the fault.
PRINTED_FAULT = financial_calculator("1e308", "0", "50", "0", "5", "0", printout="y")
FIRST_ROW = "  1          % 10000000.00D+%1                0.00         % 150000000.00D+%0"


@cases.case
def a_fault_during_a_printout_prints_nothing_of_it():
    with Cups() as cups, Quorvel(ARGUMENTS.binary, lp="cups", env=cups.client_env()) as q:
        q.start_at_menu()
        type_keys(q, PRINTED_FAULT)
        rows = pauses_after_fault(q, "Overflow", {11: FIRST_ROW, 12: "Overflow"})
        assert rows[12] == "The printout is abandoned: nothing of it is printed.", "\n".join(rows)
        assert q.leftover_processes() == [q.program_pid()], "lp is still running for the abandoned printout"
        back_at_the_menu(q)
        # A printout made afterwards is the only one the queue ever gets.
        type_keys(q, financial_calculator("1000", "0", "5", "0", "1", "0", printout="y")
                  + [("key", "Enter")])
        q.wait_for(lambda rows: rows[21] == MENU_PROMPT)
        jobs = cups.wait_for_jobs(1)
        assert len(jobs) == 1, f"{len(jobs)} jobs printed"
        assert b"Invested for how many years..........................             1\r\n" in jobs[0], jobs[0]
        assert b"D+" not in jobs[0], jobs[0]
        ends_with_the_end_key(q)
        assert len(cups.jobs()) == 1, f"{len(cups.jobs())} jobs printed"


@cases.case
def a_fault_during_a_printout_to_a_file_appends_nothing_of_it_and_says_so():
    folder = tempfile.mkdtemp(prefix="quorvel-print-to-")
    printout = os.path.join(folder, "printout.txt")
    try:
        with Quorvel(ARGUMENTS.binary, args=["--print-to", printout]) as q:
            q.start_at_menu()
            type_keys(q, PRINTED_FAULT)
            rows = pauses_after_fault(q, "Overflow", {12: "Overflow"})
            # Written from column 1, the note runs on into the next row, broken between words.
            note = message_rows(f"The printout is abandoned: nothing of it is appended to {printout}.")
            assert len(note) == 2 and rows[12:14] == note, "\n".join(rows)
            # The file was opened at the printout question; the echo of the
            # figures and the first year's row never reached it.
            assert read_file(printout, "rb") == b"", read_file(printout, "rb")
            back_at_the_menu(q)
            ends_with_the_end_key(q)
            assert read_file(printout, "rb") == b""
    finally:
        shutil.rmtree(folder, ignore_errors=True)


# Menu entry 1 printed for three years; then "another calculation", printed
# too, whose table overflows: the first calculation is complete, and its
# printout is kept whole.
COMPLETED = financial_calculator("1000", "100", "5", "", "3", "", printout="y")
FAULTING_AFTER = ([("type", "y"), ("type", "y"), ("key", "Enter")]
                  + [key for figure in ("1D300", "1D300", "1E30", "", "1000", "") for key in answer(figure)])
ANOTHER_CALCULATION = "Do you wish to do another calculation"


def print_a_calculation(q, then_fault):
    """COMPLETED, then FAULTING_AFTER or no other calculation; the screen at
    the fault's pause, or None."""
    q.start_at_menu()
    type_keys(q, COMPLETED)
    q.wait_for(lambda rows: ANOTHER_CALCULATION in rows[24])
    if not then_fault:
        back_at_the_menu(q)
        return None
    type_keys(q, FAULTING_AFTER)
    return pauses_after_fault(q, "Overflow", {})


def check_told(rows, note):
    expected = ["Overflow"] + message_rows(note)
    assert any(rows[i:i + len(expected)] == expected for i in range(len(rows))), \
        f"{note!r} is not under the message:\n" + "\n".join(rows)


@cases.case
def a_fault_after_a_completed_calculation_prints_that_one_whole():
    folder = tempfile.mkdtemp(prefix="quorvel-print-to-")
    try:
        alone = os.path.join(folder, "alone.txt")
        with Quorvel(ARGUMENTS.binary, args=["--print-to", alone]) as q:
            print_a_calculation(q, then_fault=False)
            ends_with_the_end_key(q)
        completed = read_file(alone, "rb")
        assert b"Invested for how many years" in completed and b"$1,372.88" in completed, completed

        printout = os.path.join(folder, "printout.txt")
        with Quorvel(ARGUMENTS.binary, args=["--print-to", printout]) as q:
            rows = print_a_calculation(q, then_fault=True)
            check_told(rows, "The printout is abandoned after the completed calculations: "
                             f"those are appended to {printout}.")
            assert read_file(printout, "rb") == completed, read_file(printout, "rb")
            back_at_the_menu(q)
            ends_with_the_end_key(q)
        assert read_file(printout, "rb") == completed, read_file(printout, "rb")

        with Cups() as cups, Quorvel(ARGUMENTS.binary, lp="cups", env=cups.client_env()) as q:
            rows = print_a_calculation(q, then_fault=True)
            check_told(rows, "The printout is abandoned after the completed calculations: those are printed.")
            assert cups.wait_for_jobs(1) == [completed], cups.jobs()
            back_at_the_menu(q)
            ends_with_the_end_key(q)
            assert cups.jobs() == [completed], f"{len(cups.jobs())} jobs printed"
    finally:
        shutil.rmtree(folder, ignore_errors=True)


@cases.case
def a_number_too_large_for_an_integer_entry_is_asked_again():
    # The term of the detailed schedule is a 16-bit integer entry: 40000 is
    # refused there and asked again; the program goes on.
    with Quorvel(ARGUMENTS.binary) as q:
        q.start_at_menu()
        type_keys(q, [("key", "4"), ("key", "Enter")] + answer("100000") + answer("10")
                  + answer("40000"))
        rows = q.wait_for(lambda rows: rows[12] == "?")
        assert rows[8] == "Amortized over how many years......................? 40000", rows[8]
        assert rows[10:12] == ["Overflow", "Redo from start"], rows[10:12]
        check_figures(rows)
        type_keys(q, answer("25"))
        # The year-end pause is the last row drawn: the rows above are complete.
        rows = q.wait_for(lambda rows: rows[24] == YEAR_END)
        assert rows[2] == "    $100,000.00                   10.00%                      25.00", rows[2]
        type_keys(q, key("e"))
        q.wait_for(lambda rows: rows[21] == MENU_PROMPT)
        q.key(END_KEY)
        assert q.wait_exit() == 0
        q.wait_terminal_restored()
        assert q.stderr() == ""


cases.run()
