"""Menu entries 5 and 6 as a reader meets them: the instructions and the essay
page by page, each page's rows checked against its layout, back to the menu;
and both printed, through the fake lp and through a real CUPS server.

The layouts fix which rows hold text and which are empty, the fixed lines
exactly, and for prose only its indentation (and a leading label where there
is one), never its wording.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from cups import Cups  # noqa: E402
from harness import Cases, Quorvel, format_screen, parse_arguments, poll_until  # noqa: E402
from screen_texts import END_KEY, MENU_PROMPT, PAUSE, QUESTION, QUESTION_ANSWER, YEAR_END  # noqa: E402

ARGUMENTS = parse_arguments(__doc__)
cases = Cases()

# Box characters as a POSIX locale shows them (the terminal's line-drawing set).
ACS_LETTERS = str.maketrans("┌─┐│└┘", "lqkxmj")


class Prose:
    """A text row: `indent` spaces, then `lead`, then a character that is not a space."""

    def __init__(self, indent=0, lead="", width=None):
        self.indent, self.lead, self.width = indent, lead, width

    def breach(self, row):
        head = " " * self.indent + self.lead
        if not row.startswith(head) or len(row) == len(head) or row[len(head)] == " ":
            return f"does not start with |{head}| and a character"
        if self.width is not None and len(row) != self.width:
            return f"is {len(row)} characters wide, not {self.width}"
        return ""


def every(first, last, step, rule):
    return {row: rule for row in range(first, last + 1, step)}


def layout_breaches(rows, layout, box_letters):
    """What differs between the rows and the layout (rows not in it must be empty)."""
    breaches = []
    for number, row in enumerate(rows, 1):
        rule = layout.get(number)
        if rule is None:
            problem = "" if row == "" else "should be empty"
        elif row == "":
            problem = "is empty"
        elif isinstance(rule, str):
            want = rule.translate(ACS_LETTERS) if box_letters else rule
            problem = "" if row == want else f"is not |{want}|"
        else:
            problem = rule.breach(row)
        if problem:
            breaches.append(f"row {number} {problem}: |{row}|")
    return breaches


BOX_TOP = "       ┌" + "─" * 51 + "┐"
BOX_BOTTOM = "       └" + "─" * 51 + "┘"


def instruction_pages(viewport_bottom=24):
    pages = [
        {1: BOX_TOP, 2: "       │     INSTRUCTIONS ON HOW TO USE THE CALCULTOR      │", 3: BOX_BOTTOM,
         5: "    TO SHOW HOW YOUR CAPITAL COULD GROW DURING THE SAVINGS PERIOD.",
         7: Prose(0, "(1) "), 9: Prose(0, "(2) "), 11: Prose(0, "(3) "), 13: Prose(0, "(4) "),
         **every(15, 19, 2, Prose(4)), 21: Prose(0, "(5) "), 23: Prose(0, "(6) ")},
        {1: "  TO SHOW THE AMOUNT THAT COULD BE WITHDRAWN AS INCOME EACH YEAR ON RETIREMENT.",
         2: "  " + "-" * 77,
         4: Prose(0, "(1) "), 6: Prose(0, "(2) "), 8: Prose(0, "(3) "), 10: Prose(0, "(4) "),
         12: Prose(0, "(5) "), 14: Prose(0, "(6) "), **every(16, 20, 2, Prose(4))},
        {1: BOX_TOP, 2: "       │            HOW TO READ CALCULATOR TABLES          │", 3: BOX_BOTTOM,
         5: Prose(0, "YEAR #: "), 7: Prose(0, "AMOUNT INVESTED: "), 9: Prose(0, "INCOME WITHDRAWN: "),
         **every(11, 23, 2, Prose())},
        {2: Prose(0, "CURRENT OR FUTURE VALUE: "), 4: Prose(), 6: Prose(0, "TOTALS "),
         20: " " * 14 + " For a printout of data when using the following",
         22: "                    programs use the PRINT SCREEN key."},
        {1: "                        FIND ANNUAL COMPOUND GROWTH",
         2: "                        ---------------------------",
         3: Prose(24), **every(5, 9, 2, Prose()),
         11: "                        MORTGAGE COMPARISONS",
         12: "                        --------------------",
         13: Prose(24), **every(15, 23, 2, Prose()), 19: Prose(0, "", 80)},
        {1: "                        MORTGAGE DETAILED", 2: "                        -----------------",
         4: Prose(24), **every(6, 12, 2, Prose())},
    ]
    # Page 7 has 25 lines and has scrolled by the time of its pause.
    top = 1 if viewport_bottom == 24 else 2
    pages.append({**every(top, top + 20, 2, Prose()), top + 22: Prose(11)})
    for page in pages:
        page[25] = PAUSE
    return pages


LENDER_SAVES = "$1,200.00 each year at 10% compounded annually for 25 years = $129,818.12"
OWNER_SAVES = "$1,200.00 each year at 20% compounded annually for 25 years = $679,652.76"
LENDER_STARTS = "Starting capital = $129,818.10.The result:"
LENDER_ENDS = "Withdrawals over 25 years = $299,850.00. Capital Balance = $60,621.78"
OWNER_STARTS = "Starting capital = $679,652.75 The result:"
OWNER_ENDS = "Withdrawals over 25 years = $5,588,359.80. Capital Balance = $3,688,769.57"


def essay_pages():
    text = Prose()
    pages = [
        {1: " " * 21 + "┌" + "─" * 35 + "┐", 2: " " * 21 + "│" + " " * 14 + "QUORVEL" + " " * 14 + "│",
         3: " " * 21 + "└" + "─" * 35 + "┘", **every(5, 19, 2, text)},
        every(1, 23, 2, text),
        every(1, 19, 2, text),
        every(1, 15, 2, text),
        every(1, 19, 2, text),
        {**every(1, 5, 2, text),
         7: "                            ┌─────────────────────────────┐",
         8: "One lesson I learned was:   │  BE AN OWNER, NOT A LENDER  │",
         9: "                            └─────────────────────────────┘",
         **every(11, 15, 2, text)},
        {**every(1, 19, 2, text), 21: LENDER_SAVES},
        {1: text, 3: text, 5: OWNER_SAVES, 7: text, 9: text, 12: text, 14: text,
         16: LENDER_STARTS, 18: LENDER_ENDS},
        {1: text, 3: text, 5: OWNER_STARTS, 7: OWNER_ENDS, **every(10, 22, 2, text)},
        every(1, 17, 2, text),
        every(1, 15, 2, text),
        every(1, 11, 2, text),
        {**every(2, 12, 2, text), 14: Prose(9)},
    ]
    for page in pages:
        page[25] = PAUSE
    return pages


def read_pages(q, pages, box_letters=False):
    """Reads the pages one by one: waits for each page to match its layout, Enter.

    The terminal may show a page half drawn over the one before, so a page
    counts as shown once it matches and a second look finds it unchanged."""
    previous = None
    for number, layout in enumerate(pages, 1):
        last = []

        def shown():
            rows = q.screen()
            last[:] = rows
            return (rows[24] == PAUSE and rows != previous
                    and not layout_breaches(rows, layout, box_letters) and q.screen() == rows)

        def describe():
            return (f"page {number} never matched:\n"
                    + "\n".join(layout_breaches(last, layout, box_letters)) + "\n" + format_screen(last))

        poll_until(shown, 10, describe)
        previous = list(last)
        q.key("Enter")


def wait_for_menu(q):
    rows = q.wait_for(lambda rows: rows[21] == MENU_PROMPT)
    assert rows[1].strip(" │x") == "QUORVEL", format_screen(rows)
    return rows


def printed_lines(q, expected_count):
    """The one print job's lines, once the fake lp has all of it."""
    def job_complete():
        jobs = q.printed_jobs()
        return jobs if jobs and jobs[0].count(b"\r\n") >= expected_count else None

    jobs = poll_until(job_complete, 10, lambda: f"no complete print job: {q.printed_jobs()!r:.300}")
    assert len(jobs) == 1, f"{len(jobs)} print jobs"
    return job_lines(jobs[0])


def job_lines(job):
    """A job's lines, every one of which must end with CR LF."""
    assert job.endswith(b"\r\n"), "the last printer line is not ended"
    assert job.count(b"\n") == job.count(b"\r\n") == job.count(b"\r"), "a line end other than CR LF"
    return job.decode("ascii").split("\r\n")[:-1]


def text_line_numbers(lines):
    return [number for number, line in enumerate(lines, 1) if line != ""]


def ranges(*spans):
    return [number for first, last in spans for number in range(first, last + 1)]


INSTRUCTION_TEXT_LINES = ranges(
    (2, 2), (4, 5), (7, 7), (9, 10), (12, 13), (15, 19), (21, 22), (24, 25), (27, 28),
    (30, 30), (32, 32), (34, 34), (36, 36), (38, 38), (40, 41), (43, 46), (48, 48),
    (50, 51), (53, 53), (55, 58), (60, 64), (69, 70), (72, 72), (75, 75), (77, 80),
    (82, 82), (84, 91), (93, 93), (95, 99), (101, 106), (108, 111), (113, 115), (117, 117))

ESSAY_TEXT_LINES = ranges(
    (3, 4), (6, 8), (10, 14), (16, 19), (21, 21), (23, 23), (25, 30), (32, 35), (37, 42),
    (44, 47), (49, 52), (54, 58), (60, 62), (69, 70), (72, 74), (76, 77), (79, 81), (83, 86),
    (88, 91), (93, 94), (96, 96), (98, 99), (101, 101), (103, 104), (106, 107), (109, 109),
    (111, 111), (113, 114), (116, 116), (118, 118), (120, 122), (124, 125), (127, 128),
    (134, 134), (136, 136), (138, 138), (140, 145), (147, 147), (149, 153), (155, 155),
    (157, 158), (160, 162), (164, 165), (167, 167), (169, 171), (173, 175), (177, 177))


def check_printout(lines, count, text_lines, indent, fixed):
    assert len(lines) == count, f"{len(lines)} printer lines, not {count}"
    expect_text_on(lines, text_lines)
    assert all(len(line) < 80 for line in lines), [line for line in lines if len(line) >= 80]
    for number, text in fixed.items():
        assert lines[number - 1] == text, f"line {number}: |{lines[number - 1]}|, not |{text}|"
    prose = [n for n in text_lines if n not in fixed]
    short = [n for n in prose if not lines[n - 1].startswith(" " * indent)]
    assert not short, f"lines indented less than {indent}: {short}"


def expect_text_on(lines, text_lines):
    """Text on exactly these lines; every other line empty."""
    actual = text_line_numbers(lines)
    if actual != text_lines:
        raise AssertionError(f"unexpected text on lines {sorted(set(actual) - set(text_lines))}, "
                             f"unexpected empty lines {sorted(set(text_lines) - set(actual))}")


INSTRUCTION_FIXED = {
    2: "                   HOW TO USE THE FINANCIAL CALCULATOR.",
    4: "   TO SHOW HOW YOUR CAPITAL COULD GROW DURING THE SAVINGS",
    5: "   PERIOD.",
    27: "   TO SHOW THE AMOUNT THAT COULD BE WITHDRAWN AS INCOME",
    28: "   EACH YEAR ON RETIREMENT.",
    48: "              HOW TO READ THE FINANCIAL CALCULATOR TABLES.",
    75: "                      FIND ANNUAL COMPOUND GROWTH.",
    82: "                          MORTGAGE COMPARISONS.",
    93: "                            MORTGAGE DETAILED",
}

ESSAY_FIXED = {
    3: "                          QUORVEL ",
    4: "                          -------",
    76: "  One lesson I learned was:      BE AN OWNER, NOT A LENDER  ",
    77: "                                 ------------------------- ",
    96: "  " + LENDER_SAVES,
    101: "  " + OWNER_SAVES,
    109: "  " + LENDER_STARTS,
    111: "  " + LENDER_ENDS,
    116: "  " + OWNER_STARTS,
    118: "  " + OWNER_ENDS,
}


def ask_for_printout(q, entry):
    q.key(entry)
    q.wait_for(lambda rows: rows[0] == QUESTION and rows[2] == QUESTION_ANSWER)
    q.type("y")


@cases.case
def instructions_show_seven_pages_then_the_menu():
    with Quorvel(ARGUMENTS.binary) as q:
        q.start_at_menu()
        q.key("5")
        q.wait_for(lambda rows: rows[0] == QUESTION)
        q.key("Enter")
        # Nothing has widened the band since the start: rows 1 to 24.
        read_pages(q, instruction_pages(viewport_bottom=24))
        wait_for_menu(q)
        assert q.printed_jobs() == []
        q.key(END_KEY)
        assert q.wait_exit() == 0


@cases.case
def instructions_after_the_schedule_has_widened_the_band():
    # The detailed schedule leaves the band at rows 1 to 25, so page 7 of the
    # instructions scrolls by one row only: row 1 empty, the last line on row 24.
    with Quorvel(ARGUMENTS.binary) as q:
        q.start_at_menu()
        q.key("4")
        q.wait_for(lambda rows: rows[0] == QUESTION)
        q.key("Enter")
        for figure in ("100000", "10", "1"):
            q.wait_for(lambda rows: q.cursor()[2])  # line entry waits with a visible cursor
            q.type(figure)
            q.key("Enter")
        q.wait_for(lambda rows: rows[24] == YEAR_END)
        q.type("e")
        wait_for_menu(q)
        q.key("5")
        q.wait_for(lambda rows: rows[0] == QUESTION)
        q.key("Enter")
        read_pages(q, instruction_pages(viewport_bottom=25))
        wait_for_menu(q)
        q.key(END_KEY)
        assert q.wait_exit() == 0


@cases.case
def essay_shows_thirteen_pages_then_the_menu_in_a_posix_locale():
    with Quorvel(ARGUMENTS.binary, locale="C") as q:
        q.start_at_menu()
        q.key("6")
        q.wait_for(lambda rows: rows[0] == QUESTION)
        q.type("n")
        read_pages(q, essay_pages(), box_letters=True)
        wait_for_menu(q)
        q.key(END_KEY)
        assert q.wait_exit() == 0


@cases.case
def instructions_print_117_lines_without_a_pause():
    with Quorvel(ARGUMENTS.binary) as q:
        q.start_at_menu()
        ask_for_printout(q, "5")
        lines = printed_lines(q, 117)
        wait_for_menu(q)
        check_printout(lines, 117, INSTRUCTION_TEXT_LINES, 3, INSTRUCTION_FIXED)
        q.key(END_KEY)
        assert q.wait_exit() == 0


@cases.case
def essay_prints_177_lines_without_a_pause():
    with Quorvel(ARGUMENTS.binary) as q:
        q.start_at_menu()
        ask_for_printout(q, "6")
        lines = printed_lines(q, 177)
        wait_for_menu(q)
        check_printout(lines, 177, ESSAY_TEXT_LINES, 2, ESSAY_FIXED)
        q.key(END_KEY)
        assert q.wait_exit() == 0


@cases.case
def instructions_print_through_a_real_cups_server():
    with Cups() as cups, Quorvel(ARGUMENTS.binary, lp="cups", env=cups.client_env()) as q:
        q.start_at_menu()
        ask_for_printout(q, "5")
        wait_for_menu(q)
        jobs = cups.wait_for_jobs(1)
        assert len(jobs) == 1, f"{len(jobs)} jobs"
        check_printout(job_lines(jobs[0]), 117, INSTRUCTION_TEXT_LINES, 3, INSTRUCTION_FIXED)
        q.key(END_KEY)
        assert q.wait_exit() == 0


cases.run()
