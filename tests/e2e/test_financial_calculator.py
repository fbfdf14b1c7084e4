"""Menu entry 1 as a user meets it: the printout question, the form with the
entry examples below it, the figures typed in, every page of the table and
the totals compared character for character with an independent model of the
figures, the printout as the spooler receives it, and another calculation.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from cups import Cups  # noqa: E402
from harness import Cases, Quorvel, format_screen, parse_arguments, poll_until, screen_diff  # noqa: E402
from screen_texts import ANOTHER, END_KEY, HELP_QUESTION, MENU_PROMPT, PAUSE, QUESTION  # noqa: E402
import savings_reference as reference  # noqa: E402

ARGUMENTS = parse_arguments(__doc__)
cases = Cases()

NEXT_PAGE = " " * 14 + "Next Help Screen (Yes or <ENTER>)"
FIGURES_MESSAGE = " " * 14 + "Enter your figures or the sample shown at the ?"
RULE = "-" * 74

LABELS = [
    "Starting Amount the First Year........................",
    "Amount added each Year................................",
    "Annual interest/growth rate ..........................",
    "Annual anticipated inflation rate.....................",
    "Invested for how many years...........................",
    "Annual percent of Current Amount Withdrawn as Income..",
]
PRINTER_LABELS = [label[:53] for label in LABELS]

SCREEN_HEADER = [
    "",
    "YEAR              AMOUNT              INCOME            CURRENT OR",
    " #               INVESTED           WITHDRAWN          FUTURE VALUE",
    "----            ---------          ----------          ------------",
]
PRINTER_HEADER = [
    "",
    "",
    "YEAR              AMOUNT              INCOME           CURRENT OR",
    " #               INVESTED           WITHDRAWN          FUTURE VALUE",
    "----            ---------          ----------          ------------",
]
FOOTER = "----            ---------          ----------          ------------"

# Figures as typed, and the same as the model takes them.
TYPED = ["12345.67", "250", "6.5", "2.25", "26", "3.5"]
FIGURES = (12345.67, 250, 6.5, 2.25, 26, 3.5)


def shown_figures(figures):
    """The six figures as the form and the printout show them back."""
    starting, added, rate, inflation, years, withdrawal = figures
    return [reference.money(starting), reference.money(added), reference.percent(rate),
            reference.percent(inflation), reference.whole(years), reference.percent(withdrawal)]


def form_rows(figures):
    return [label[:53] + shown for label, shown in zip(LABELS, shown_figures(figures))]


def expected_pages(figures):
    """Every screen the table shows at a question: full pages at their pauses,
    then the last page with the footer and the totals."""
    rows, totals = reference.project(*figures)
    lines = [reference.projection_row(row) for row in rows]
    top = form_rows(figures) + SCREEN_HEADER
    pages = []
    while len(lines) >= 12:
        pages.append(top + lines[:12] + ["", "", PAUSE])
        lines = lines[12:]
    table = lines + [FOOTER, reference.totals_line(totals)]
    if len(table) == 13:  # ending the totals line on row 23 scrolls the area
        table = table[1:] + [""]
    pages.append(top + table + [""] * (14 - len(table)) + [ANOTHER])
    return pages


def expected_printout(figures):
    rows, totals = reference.project(*figures)
    echo = ["", ""]
    for number, (label, shown) in enumerate(zip(PRINTER_LABELS, shown_figures(figures))):
        if number:
            echo.append("")
        echo.append(label + shown)
    return (echo + PRINTER_HEADER + [reference.projection_row(row) for row in rows]
            + [FOOTER, reference.totals_line(totals)])


def printed_job(q):
    jobs = poll_until(q.printed_jobs, 10, lambda: "no print job arrived")
    assert len(jobs) == 1, f"{len(jobs)} print jobs"
    job = jobs[0]
    assert job.endswith(b"\r\n"), "the last printer line is not ended"
    assert job.count(b"\n") == job.count(b"\r\n") == job.count(b"\r"), "a line end other than CR LF"
    return job.decode("ascii").split("\r\n")[:-1]


def open_calculator(q, printout):
    q.key("1")
    q.wait_for(lambda rows: rows[0] == QUESTION)
    q.type("y" if printout else "n")
    return q.wait_for(lambda rows: rows[24] == HELP_QUESTION)


def type_figures(q, typed):
    # The first entry waits at column 54 of row 1.
    q.wait_for(lambda rows: rows[0] == LABELS[0][:53] + "?")
    q.enter_figures(typed)


@cases.case
def a_projection_with_examples_pages_and_printout():
    with Quorvel(ARGUMENTS.binary) as q:
        q.start_at_menu()
        intro = open_calculator(q, printout=True)
        assert intro[:6] == LABELS, format_screen(intro)
        assert intro[9] == RULE and intro[10].startswith("There are ten Examples"), format_screen(intro)
        assert all(row == "" for row in intro[21:24]), format_screen(intro)

        # Two example pages; the second stays to copy from.
        q.type("y")
        first = q.wait_for(lambda rows: rows[24] == NEXT_PAGE and rows[10].startswith("Example 1."))
        assert first[14] == "Starting Amount the First Year....................     $1,000.00", \
            format_screen(first)
        q.type("Y")
        second = q.wait_for(lambda rows: rows[24] == NEXT_PAGE and rows[10].startswith("Example 2."))
        assert second[17] == "Annual anticipated inflation rate................." + " " * 13 + "5%", \
            format_screen(second)
        q.key("Enter")
        kept = q.wait_for(lambda rows: rows[24] == FIGURES_MESSAGE)
        assert kept[1:24] == second[1:24], format_screen(kept)

        type_figures(q, TYPED)
        pages = expected_pages(FIGURES)
        assert len(pages) == 3
        for number, page in enumerate(pages, 1):
            q.wait_for_screen(page, timeout=15, what=f"table page {number}")
            if number < len(pages):
                q.key("Enter")

        # Another calculation starts again from the printout question, this
        # time without printing and with no rows at all.
        q.type("y")
        q.wait_for(lambda rows: rows[0] == QUESTION)
        q.key("Enter")
        q.wait_for(lambda rows: rows[24] == HELP_QUESTION)
        q.key("Enter")
        type_figures(q, ["", "", "", "", "0.4", ""])
        empty = q.wait_for(lambda rows: rows[24] == ANOTHER)
        assert empty[10] == FOOTER and empty[11] == reference.totals_line((0, 0, 0, 0)), format_screen(empty)
        assert empty[4] == LABELS[4][:53] + reference.whole(0.4), format_screen(empty)
        q.key("Enter")
        q.wait_for(lambda rows: rows[21] == MENU_PROMPT)

        # One job, printed when the feature returned to the menu.
        lines = printed_job(q)
        expected = expected_printout(FIGURES)
        assert lines == expected, "printout differs:\n" + screen_diff(expected, lines)
        q.key(END_KEY)
        assert q.wait_exit() == 0


@cases.case
def withdrawals_in_current_dollars_without_a_printout():
    figures = (250000, 0, 9.75, 3.2, 13, 11.5)
    with Quorvel(ARGUMENTS.binary, locale="C") as q:
        q.start_at_menu()
        open_calculator(q, printout=False)
        q.key("Enter")
        type_figures(q, ["250000", "", "9.75", "3.2", "13", "11.5"])
        for number, page in enumerate(expected_pages(figures), 1):
            q.wait_for_screen(page, timeout=15, what=f"table page {number}")
            q.key("Enter")
        q.wait_for(lambda rows: rows[21] == MENU_PROMPT)
        assert q.printed_jobs() == []
        q.key(END_KEY)
        assert q.wait_exit() == 0


@cases.case
def the_printout_through_a_real_cups_server():
    figures = (5000, 750, 8.25, 1.5, 14, 0)
    with Cups() as cups, Quorvel(ARGUMENTS.binary, lp="cups", env=cups.client_env()) as q:
        q.start_at_menu()
        open_calculator(q, printout=True)
        q.key("Enter")
        type_figures(q, ["5000", "750", "8.25", "1.5", "14", ""])
        for number, page in enumerate(expected_pages(figures), 1):
            q.wait_for_screen(page, timeout=15, what=f"table page {number}")
            q.key("Enter")
        q.wait_for(lambda rows: rows[21] == MENU_PROMPT)

        jobs = cups.wait_for_jobs(1)
        assert len(jobs) == 1, f"{len(jobs)} jobs"
        expected = "".join(line + "\r\n" for line in expected_printout(figures)).encode("ascii")
        assert jobs[0] == expected, "printout differs:\n" + screen_diff(
            expected.decode().split("\r\n"), jobs[0].decode(errors="replace").split("\r\n"))
        q.key(END_KEY)
        assert q.wait_exit() == 0


cases.run()
