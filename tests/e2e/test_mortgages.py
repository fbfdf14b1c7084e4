"""Menu entries 3 and 4 as a user meets them: the comparison table for loans
of our own, repeated with "y", a row stepped to a term without a payment;
the detailed schedule year by year with its printout through a real CUPS
server, stopped early with "e", and the entries it refuses. Every figure is
compared with an independent model of the arithmetic.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from cups import Cups  # noqa: E402
from harness import Cases, Quorvel, format_screen, parse_arguments, poll_until, screen_diff  # noqa: E402
from screen_texts import ANOTHER, END_KEY, MENU_PROMPT, PAUSE, QUESTION, YEAR_END  # noqa: E402
import mortgage_reference as reference  # noqa: E402
from savings_reference import field, sgl  # noqa: E402
from fractions import Fraction  # noqa: E402

ARGUMENTS = parse_arguments(__doc__)
cases = Cases()


def box(title):
    return ["       ┌" + "─" * 62 + "┐", "       │" + title + "│", "       └" + "─" * 62 + "┘"]


COMPARISON_BOX = box("         Compares Canadian Monthly Mortgage Payments          ")
COMPARISON_LABELS = [
    "(1) Amount of Mortgage ..........................",
    "(2) Interest rate in percent.....................",
    "(3) Amortization period in years.................",
    "Choose 1, 2, or 3 as the variable entry..........",
    "Vary increase in amounts related to that entry...",
]
COMPARISON_HEADER = [
    "Number   Interest       Mortgage       Monthly          Total            Total",
    "Years      Rate          Amount         P + I          Interest         Payments",
    "------   -------        ---------    ----------       ---------       ----------",
]

SCHEDULE_BOX = box("         Detailed Canadian Monthly Mortgage Payments          ")
SCHEDULE_LABELS = [
    "Principal Amount of Mortgage........................",
    "Rate of Interest in percent. .......................",
    "Amortized over how many years.......................",
]
YEAR_RULE = "                ---------           ---------"


# ----- the comparison table ----------------------------------------------------

def money(value):
    return field(Fraction(value), 11, 2, True, True)


def percent(value):
    return " " * 9 + field(sgl(Fraction(value)), 2, 2) + "%"


def whole(value):
    return " " * 12 + field(sgl(Fraction(value)), 2, 0)


def comparison_screen(typed):
    """The whole screen at the another-calculation question."""
    loan, rate, term, choice, step = (float(figure) for figure in typed)
    choice = int(choice)
    shown = [money(loan), percent(rate), whole(term), whole(choice)]
    rows = COMPARISON_BOX + [""] + [label + "  " + figure for label, figure in zip(COMPARISON_LABELS, shown)]
    step_shown = {1: money(step), 2: percent(step), 3: whole(step)}
    rows.append(COMPARISON_LABELS[4] + "  " + step_shown[choice])
    rows += [""] + COMPARISON_HEADER + reference.comparison_rows(loan, rate, term, choice, step)
    return rows + [""] * (24 - len(rows)) + [ANOTHER]


def open_comparison(q):
    return q.wait_for(lambda rows: rows[4] == COMPARISON_LABELS[0] + "  ?")


@cases.case
def comparisons_repeated_with_yes_and_a_term_stepped_through_zero():
    runs = [
        ["175000", "6.75", "22", "2", "0.25"],    # the rate stepped
        ["90000", "11.2", "15.5", "1", "2500"],   # the amount stepped, a fractional term
        ["60000", "8", "4", "3", "-1"],           # the term down to zero and below
    ]
    with Quorvel(ARGUMENTS.binary) as q:
        q.start_at_menu()
        q.key("3")
        for number, typed in enumerate(runs):
            open_comparison(q)
            q.enter_figures(typed)
            expected = comparison_screen(typed)
            q.wait_for_screen(expected, timeout=15, what=f"comparison {typed}")
            q.type("y" if number < len(runs) - 1 else "n")
        q.wait_for(lambda rows: rows[21] == MENU_PROMPT)
        assert expected[17] == "   0       8.00%       $60,000.00      No payment over a term of zero years", \
            format_screen(expected)
        assert q.printed_jobs() == [], "the comparison table printed something"
        q.key(END_KEY)
        assert q.wait_exit() == 0


# ----- the detailed schedule -----------------------------------------------------

def schedule_heading(schedule):
    return [
        "Mortgage Amount           Interest Rate               Term in Years",
        "---------------           -------------               -------------",
        schedule.loan_terms_line(),
        "",
        schedule.payment_line(),
        "",
        schedule.summary_line(),
        "",
        "Month            Interest           Principal               Balance",
        "-----            --------           ---------               -------",
    ]


def year_end_screen(schedule, year):
    months = schedule.months[12 * (year - 1):12 * year]
    return (schedule_heading(schedule) + [schedule.month_line(month) for month in months]
            + [YEAR_RULE, schedule.totals_line(schedule.year_totals[year - 1]), YEAR_END])


def expected_printout(schedule, years):
    heading = schedule_heading(schedule)
    lines = heading[:2] + [""] + heading[2:]
    for year in range(1, years + 1):
        months = schedule.months[12 * (year - 1):12 * year]
        lines += [schedule.month_line(month) for month in months]
        lines += [YEAR_RULE, schedule.totals_line(schedule.year_totals[year - 1]), ""]
    return "".join(line + "\r\n" for line in lines).encode("ascii")


def open_schedule(q, printout):
    q.key("4")
    q.wait_for(lambda rows: rows[0] == QUESTION)
    q.type("y" if printout else "n")
    return q.wait_for(lambda rows: rows[4] == SCHEDULE_LABELS[0][:51] + "?")


def schedule_form(typed):
    loan, rate, term = float(typed[0]), float(typed[1]), int(typed[2])
    shown = [money(loan), percent(rate), " " * 9 + field(term, 2, 2, exact_integer=True)]
    rows = SCHEDULE_BOX + [""]
    for label, figure in zip(SCHEDULE_LABELS, shown):
        rows += [label[:51] + figure, ""]
    return rows[:-1]


def printout_differs(expected, actual):
    return "printout differs:\n" + screen_diff(expected.decode().split("\r\n"),
                                               actual.decode(errors="replace").split("\r\n"))


@cases.case
def a_schedule_to_its_end_printed_through_a_real_cups_server():
    typed = ["137500", "7.8", "3"]
    schedule = reference.Schedule(137500, 7.8, 3)
    with Cups() as cups, Quorvel(ARGUMENTS.binary, lp="cups", env=cups.client_env()) as q:
        q.start_at_menu()
        open_schedule(q, printout=True)
        q.enter_figures(typed)
        for year in (1, 2, 3):
            q.wait_for_screen(year_end_screen(schedule, year), timeout=15, what=f"year {year}")
            # Enter, any other key, and at the last year end even "e" just end.
            q.key({1: "Enter", 2: "x", 3: "e"}[year])
        q.wait_for(lambda rows: rows[21] == MENU_PROMPT)

        jobs = cups.wait_for_jobs(1)
        assert len(jobs) == 1, f"{len(jobs)} jobs"
        expected = expected_printout(schedule, 3)
        assert jobs[0] == expected, printout_differs(expected, jobs[0])
        q.key(END_KEY)
        assert q.wait_exit() == 0


@cases.case
def a_schedule_stopped_at_the_second_year_end_and_entries_it_refuses():
    typed = ["250000", "5.35", "30"]
    schedule = reference.Schedule(250000, 5.35, 30)
    with Quorvel(ARGUMENTS.binary) as q:
        q.start_at_menu()
        open_schedule(q, printout=True)
        q.enter_figures(typed[:2])
        form = q.wait_for(lambda rows: rows[8] == SCHEDULE_LABELS[2][:51] + "?")
        assert form[:8] == schedule_form(typed)[:8], format_screen(form)
        q.enter_figures(typed[2:])
        q.wait_for_screen(year_end_screen(schedule, 1), timeout=15, what="year 1")
        q.key("Enter")
        q.wait_for_screen(year_end_screen(schedule, 2), timeout=15, what="year 2")
        q.type("e")
        q.wait_for(lambda rows: rows[21] == MENU_PROMPT)
        jobs = poll_until(q.printed_jobs, 10, lambda: "no print job arrived")
        assert jobs == [expected_printout(schedule, 2)], printout_differs(expected_printout(schedule, 2), jobs[0])

        # Terms whose months do not fit 16 bits, and a rate without a payment.
        for figures, notice in [(["100000", "10", "2731"], "Error, the term must be from -2730 to 2730 years"),
                                (["100000", "-200", "25"], "Error, the rate must be above -200%")]:
            open_schedule(q, printout=False)
            q.enter_figures(figures)
            refused = q.wait_for(lambda rows: rows[24] == PAUSE)
            assert refused[19] == " " * 13 + notice, format_screen(refused)
            assert refused[:9] == schedule_form(figures), format_screen(refused)
            q.key("Enter")
            q.wait_for(lambda rows: rows[21] == MENU_PROMPT)
        assert len(q.printed_jobs()) == 1, "a refused schedule printed something"
        q.key(END_KEY)
        assert q.wait_exit() == 0


cases.run()
