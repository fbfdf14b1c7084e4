"""Menu entry 2 as a user meets it: the growth finder's form, the figures
typed in, the answer compared character for character with an independent
model, the notice for a missing figure, and the fault for a cost and a value
of opposite signs.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import Cases, Quorvel, format_screen, parse_arguments  # noqa: E402
from screen_texts import END_KEY, MENU_PROMPT, PAUSE  # noqa: E402
import mortgage_reference as reference  # noqa: E402
from savings_reference import dbl, field, sgl  # noqa: E402
from fractions import Fraction  # noqa: E402

ARGUMENTS = parse_arguments(__doc__)
cases = Cases()

NOTICE = " " * 13 + "Error, there must be numbers entered in 1, 2, and 3"
BOX = [
    "       ┌" + "─" * 62 + "┐",
    "       │   Calculates annual compound interest and/or growth rate     │",
    "       └" + "─" * 62 + "┘",
]
LABELS = [
    "Cost of investment....................",
    "Present/Future value of investment....",
    "Number of years investment held.......",
]


def expected_answer_screen(cost, later_value, years_held):
    shown = [" " + field(dbl(Fraction(cost)), 11, 2, True, True),
             " " + field(dbl(Fraction(later_value)), 11, 2, True, True),
             " " + " " * 9 + field(sgl(Fraction(years_held)), 2, 2)]
    rows = [""] + BOX + [""]
    for label, figure in zip(LABELS, shown):
        rows += [label + figure, ""]
    rows.append(reference.growth_answer(cost, later_value, years_held))
    return rows + [""] * (24 - len(rows)) + [PAUSE]


def open_finder(q):
    q.key("2")
    # The first entry waits at column 40 of row 6.
    return q.wait_for(lambda rows: rows[5] == LABELS[0] + " ?")


@cases.case
def two_investments_then_a_missing_figure():
    with Quorvel(ARGUMENTS.binary) as q:
        q.start_at_menu()
        form = open_finder(q)
        assert form[1:4] == BOX and form[7] == LABELS[1] and form[9] == LABELS[2], format_screen(form)

        for figures in [("2500", "7300.5", "9.5"), ("84000", "61250.75", "3.25")]:
            q.enter_figures(figures)
            q.wait_for_screen(expected_answer_screen(*(float(f) for f in figures)), timeout=15,
                              what=f"answer for {figures}")
            q.key("Enter")
            q.wait_for(lambda rows: rows[21] == MENU_PROMPT)
            if figures[0] == "2500":
                open_finder(q)

        # Enter alone on the years: the notice, no answer, back to the menu.
        open_finder(q)
        q.enter_figures(["1000", "2000", ""])
        notice = q.wait_for(lambda rows: rows[24] == PAUSE and rows[19] == NOTICE)
        assert notice[11] == "", format_screen(notice)
        q.key("Enter")
        q.wait_for(lambda rows: rows[21] == MENU_PROMPT)
        q.key(END_KEY)
        assert q.wait_exit() == 0


@cases.case
def opposite_signs_give_the_logarithm_fault_and_then_the_menu():
    with Quorvel(ARGUMENTS.binary) as q:
        q.start_at_menu()
        open_finder(q)
        q.enter_figures(["1000", "-2000", "5"])
        rows = q.wait_for(lambda rows: rows[24] == PAUSE)
        assert rows[10] == "Illegal function call", format_screen(rows)
        q.key("Enter")
        q.wait_for(lambda rows: rows[21] == MENU_PROMPT)
        q.key(END_KEY)
        assert q.wait_exit() == 0
        q.wait_terminal_restored()
        assert q.stderr() == ""


cases.run()
