#!/usr/bin/env python3
"""QUORVEL's speed in one table: `make bench` runs this on a Release build.

Drives the real binary in pseudo-terminals of 80 x 25 (TERM=xterm-256color,
LC_ALL=C.UTF-8), as a user's terminal would, and measures:

  - start to the first full frame (the title screen), beside `dialog --msgbox`
    drawing its box in the same terminal;
  - the bytes written to draw the menu, a table page, and a scroll of the
    table band (rows 11 to 23), beside the text they show;
  - keystroke to echo in line entry;
  - the 32,767-year projection and the 2,730-year schedule, printed through a
    fake `lp`, with every key typed ahead: rows a second and peak memory;
  - the command line's CSV: the 2,730-year schedule, rows a second and peak
    memory (GNU time's max RSS) beside a 100-year one; 100,000 random loans'
    comparisons beside gnumeric's ssconvert recalculating the same payments;
  - the HTML report: the 2,730-year schedule as a page, its time and peak
    memory beside a 100-year one (bench/html_figures.py);
  - the batch runs beside plain C (bench/batch_figures.py): compare --input
    beside powl + printf and mortgage --input --summary beside a C loop, on
    one CPU, and compare --input on all the run may use beside one;
  - the lender's mortgage: a 40-year weekly schedule with prepayments as CSV,
    rows a second; 100,000 random offers' summaries through --input, offers
    a second and peak memory beside a tenth as many;
  - formatField beside snprintf, from the Google Benchmark picture_bench;
  - each Extended operation beside the same on long double, from extended_bench.

Prints every figure with its target. It measures; it asserts nothing about
time and is never run as a test. A figure that misses its target is marked,
and the exit status is still 0 unless a run itself went wrong.

    run_bench.py --build-dir build-bench [--only start,echo]

Python 3 standard library only.
"""

import argparse
import collections
import csv
import json
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import textwrap
from dataclasses import dataclass

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from formula_sheet import find_ssconvert, number, read_sheet, recalculation, write_formula_sheet  # noqa: E402
from batch_figures import batch_figures  # noqa: E402
from pty_program import PtyProgram, WaitTimedOut, clock  # noqa: E402
from vt_screen import VtScreen  # noqa: E402
import html_figures  # noqa: E402

import borrower_figures  # noqa: E402
import time_value_figures  # noqa: E402

ROWS, COLUMNS = 25, 80
TERMINAL_ENVIRONMENT = {"TERM": "xterm-256color", "LC_ALL": "C.UTF-8"}
SYSTEM_PATH = "/usr/local/bin:/usr/bin:/bin"

# A frame is complete once its texts are on the screen and nothing more has
# come for this long; the time taken is that of its last byte.
QUIET = 0.05

PAUSE_PROMPT = "Press <ENTER> to Continue ?"
MENU_PROMPT = "Enter 1, 2, 3, 4, 5, 6 or 7"
ANOTHER_CALCULATION = "Do you wish to do another calculation (Yes or <ENTER>)"

# Where line entry echoes the first figure of the Financial Calculator: its
# "? " stands in columns 54 and 55 of row 1.
FIRST_FIGURE_COLUMN = 56


@dataclass
class Figure:
    name: str
    measured: str
    compared: str
    target: str
    met: bool | None  # None: a figure without a target of its own
    note: str = ""  # printed under the table


# ---- running the program -------------------------------------------------------

class Workbench:
    """The programs under test, a fake spooler, and the environment they run in."""

    def __init__(self, binary, directory):
        self.binary = binary
        self.directory = directory
        self.printout = os.path.join(directory, "printout")
        fake_bin = os.path.join(directory, "bin")
        os.makedirs(fake_bin)
        # The spooler's stand-in takes each job as fast as it comes and keeps it.
        fake_lp = os.path.join(fake_bin, "lp")
        with open(fake_lp, "w") as script:
            script.write(f"#!/bin/sh\nexec cat > '{self.printout}'\n")
        os.chmod(fake_lp, 0o755)
        # A destination named, so the printout question goes ahead without
        # asking the machine's spooler where a job would go.
        self.environment = dict(TERMINAL_ENVIRONMENT, PATH=f"{fake_bin}:{SYSTEM_PATH}", HOME=directory,
                                PRINTER="bench")

    def start(self, argv=None, follow_screen=True):
        return PtyProgram(argv or [self.binary], self.environment, ROWS, COLUMNS, follow_screen)

    def printout_lines(self):
        with open(self.printout, "rb") as job:
            return job.read().decode("ascii", "replace").split("\r\n")


def settle(program):
    """Waits for the program to stop writing; the time of its last byte."""
    return program.wait_quiet(QUIET)


def title_drawn(screen):
    """The title screen is complete: its last box closed on row 19, its pause on row 25."""
    return screen.row(19) == " " * 19 + "└" + "─" * 44 + "┘" and screen.row(25).endswith(PAUSE_PROMPT)


def reach_title(program):
    program.wait_until(title_drawn, what="the title screen")
    return settle(program)


def reach_menu(program):
    reach_title(program)
    program.send(b"\r")
    program.wait_until(lambda screen: MENU_PROMPT in screen.row(22), what="the main menu")
    return settle(program)


def choose(program, key, condition, what):
    program.send(key)
    program.wait_until(condition, what=what)
    settle(program)


def open_savings_form(program, printout):
    """From the menu to the Financial Calculator's first figure."""
    choose(program, b"1", lambda screen: "Do you want a printout" in screen.row(1), "the printout question")
    choose(program, b"y" if printout else b"\r",
           lambda screen: "Do you wish use the entry help screens" in screen.row(25), "the examples question")
    choose(program, b"\r", lambda screen: screen.cursor() == (1, FIRST_FIGURE_COLUMN), "the first figure")


def type_figures(program, figures, first_row):
    """Types whole figures, each ended with Enter, and waits for each to be shown back."""
    for offset, figure in enumerate(figures):
        row = first_row + offset
        program.send(figure.encode() + b"\r")
        program.wait_until(lambda screen, row=row: screen.cursor()[0] > row, what=f"figure {figure}")
    settle(program)


def type_text(program, row, column, text):
    """Types `text` without Enter and waits for its echo at (row, column)."""
    program.send(text.encode())
    end = column - 1 + len(text)
    program.wait_until(lambda screen: screen.row(row)[column - 1:end] == text, what=f"the echo of {text}")
    settle(program)


def frame_bytes(program, keys, condition, what):
    """The bytes the program writes after `keys` until `condition` shows and it settles."""
    mark = len(program.output)
    program.send(keys)
    program.wait_until(condition, what=what)
    settle(program)
    return bytes(program.output[mark:])


def replay(output):
    screen = VtScreen(ROWS, COLUMNS)
    screen.feed(bytes(output))
    return screen


def milliseconds(seconds):
    return f"{seconds * 1000:.2f} ms"


def mebibytes(kib):
    return f"{kib / 1024:.1f} MiB"


# ---- start to the first full frame ---------------------------------------------

DIALOG_TEXT = "A message box, drawn to time a terminal program's start."


def dialog_drawn(screen):
    rows = [screen.row(number) for number in range(1, ROWS + 1)]
    return (any(DIALOG_TEXT[:30] in row for row in rows)
            and any(re.search(r"<\s*OK\s*>", row) for row in rows)
            and any(re.search(r"└─+┘", row) for row in rows))


def time_to_frame(bench, argv, drawn):
    with bench.start(argv) as program:
        program.wait_until(drawn, what=f"the first frame of {argv[0]}")
        return settle(program) - program.started


def start_figures(bench, runs):
    dialog = shutil.which("dialog")
    quorvel_times, dialog_times = [], []
    for _ in range(runs):  # interleaved, so both see the same machine
        quorvel_times.append(time_to_frame(bench, [bench.binary], title_drawn))
        if dialog:
            dialog_times.append(time_to_frame(bench, [dialog, "--msgbox", DIALOG_TEXT, "8", "64"], dialog_drawn))
    ours = statistics.median(quorvel_times)
    if not dialog:
        return [Figure(f"start to title screen, median of {runs}", milliseconds(ours),
                       "dialog not installed (scripts/setup installs it)", "faster than dialog", None)]
    theirs = statistics.median(dialog_times)
    return [Figure(f"start to title screen, median of {runs}", milliseconds(ours),
                   f"dialog --msgbox {milliseconds(theirs)} (ratio {ours / theirs:.2f})",
                   "faster than dialog", ours < theirs,
                   note="from the program's start to the last byte of its first complete frame (the title's "
                   "last box and its pause, or dialog's box and OK button, on the screen; then 50 ms quiet)")]


# ---- bytes on the terminal -----------------------------------------------------

def visible_characters(screen):
    """The non-blank cells of the screen."""
    return [character for number in range(1, ROWS + 1) for character in screen.row(number) if character != " "]


def row_text_bytes(screen, number):
    """A row's text as a printer would take it: up to its last non-blank cell."""
    return len(screen.row(number).encode())


def terminal_bytes_figures(bench):
    with bench.start() as program:
        reach_title(program)
        menu = frame_bytes(program, b"\r", lambda screen: MENU_PROMPT in screen.row(22), "the main menu")
        menu_characters = visible_characters(program.screen)
        menu_text = len("".join(menu_characters).encode())

        # A table of 40 years: the second page replaces the first.
        open_savings_form(program, printout=False)
        type_figures(program, ["1200", "1200", "10", "0", "40", "0"], 1)
        page = frame_bytes(program, b"\r", lambda screen: screen.row(22).startswith(" 24 "), "the second page")
        page_text = sum(row_text_bytes(program.screen, number) for number in range(11, 23))

    return [
        Figure("bytes to draw the menu (from the title)", f"{len(menu)} bytes",
               f"its {len(menu_characters)} visible characters: {menu_text} bytes", "<= 2 x its text",
               len(menu) <= 2 * menu_text,
               note="the frame after Enter at the title: it also blanks the title's boxes"),
        Figure("bytes for a table page (12 rows)", f"{len(page)} bytes ({len(page) / 12:.0f} a row)",
               f"the rows' text: {page_text} bytes ({page_text / 12:.0f} a row)", "<= 2 x the rows' text",
               len(page) <= 2 * page_text),
    ]


def row_scroll_figures(bench, table_scroll, frames=20):
    """Bytes a frame costs when one more row scrolls rows 11 to 23, beside the
    text of that row (table_scroll shows one row a key)."""
    costs, texts = [], []
    with bench.start([table_scroll]) as program:
        program.wait_until(lambda screen: screen.row(11).startswith(" 11 "), what="the table's first rows")
        settle(program)
        fixed = [program.screen.row(number) for number in range(1, 11)]
        for year in range(12, 23):  # the band fills
            frame_bytes(program, b" ", lambda screen, year=year: screen.row(year).startswith(f" {year} "),
                        f"row {year}")
        for year in range(23, 23 + frames):  # from the 23rd on, every row's new line scrolls the band
            frame = frame_bytes(program, b" ", lambda screen, year=year: screen.row(22).startswith(f" {year} "),
                                f"row {year}")
            shown = [program.screen.row(number) for number in range(1, 26)]
            band = [int(row.split()[0]) for row in shown[10:22]]
            if shown[:10] != fixed or band != list(range(year - 11, year + 1)) or any(shown[22:]):
                raise RuntimeError(f"the band did not scroll as it should at row {year}:\n" + "\n".join(shown))
            costs.append(len(frame))
            texts.append(row_text_bytes(program.screen, 22))
        program.send(b"q")
        program.wait_exit()
    cost, text = statistics.mean(costs), statistics.mean(texts)
    return [Figure("bytes for a row that scrolls rows 11-23", f"{cost:.0f} bytes (mean of {frames} frames)",
                   f"the row's text: {text:.0f} bytes", "<= 2 x the row's text", cost <= 2 * text,
                   note="bench/table_scroll writes projection rows into rows 11-23 and shows each one; the "
                   "calculators page their tables, so no row of theirs scrolls the band in a frame of its own")]


# ---- keystroke to echo ---------------------------------------------------------

# The same pseudo-terminal round trip with a program that does nothing but
# copy each byte back: what the machine itself takes.
BYTE_ECHO = ["sh", "-c", "stty raw -echo; echo ready; exec dd bs=1 status=none"]


def echo_once(program, key, echoed):
    """Seconds from writing `key` to the read after which echoed(program) holds."""
    sent = clock()
    program.send(key)
    deadline = sent + 5
    while not echoed(program):
        if clock() > deadline:
            raise WaitTimedOut(f"no echo of {key!r}")
        program.read(0.05)
    arrived = program.last_arrival()
    program.wait_quiet(0.001)  # the rest of the frame, if any, is not the next key's
    return arrived - sent


def percentiles(latencies):
    cuts = statistics.quantiles(latencies, n=100)
    return cuts[49], cuts[98]


def echo_figures(bench, keys):
    """Digits and Backspaces at the first figure of the Financial Calculator,
    each timed from its write to the read that brings its echo; each key
    followed by one through the byte-copying baseline, so both see the same
    machine."""
    ours, baseline = [], []
    with bench.start() as program, bench.start(BYTE_ECHO, follow_screen=False) as copier:
        reach_menu(program)
        open_savings_form(program, printout=False)
        copier.wait_for_bytes(b"ready")
        settle(copier)
        typed = ""
        for index in range(keys):
            if index % 20 < 10:
                key, typed = str(index % 10).encode(), typed + str(index % 10)
            else:
                key, typed = b"\x7f", typed[:-1]
            shown = (lambda program, expected=typed: program.screen.row(1)[FIRST_FIGURE_COLUMN - 1:] == expected
                     and program.screen.cursor() == (1, FIRST_FIGURE_COLUMN + len(expected)))
            ours.append(echo_once(program, key, shown))
            copied = len(copier.output) + 1
            baseline.append(echo_once(copier, b"x", lambda copier: len(copier.output) >= copied))
    p50, p99 = percentiles(ours)
    base50, base99 = percentiles(baseline)
    return [Figure(f"keystroke to echo, {keys} keys (digits, Backspace)",
                   f"p50 {milliseconds(p50)}, p99 {milliseconds(p99)}",
                   f"a byte copied back by dd: p50 {milliseconds(base50)}, p99 {milliseconds(base99)}",
                   "p99 < 2 ms", p99 < 0.002,
                   note="at the Financial Calculator's first figure: from writing the key to the read that "
                   "completes its echo, the text and the cursor, on the screen; dd shows what the machine's "
                   "pseudo-terminals and scheduling take by themselves")]


# ---- long tables, printed, keys typed ahead --------------------------------------

# 1,000 a year added to 1,000 at 0.001 %: the figures stay well inside the
# pictures for 32,767 years.
PROJECTION_FIGURES = ["1000", "1000", "0.001", "0"]


def run_projection(bench, years):
    """Seconds from the last figure's Enter to the totals and the question
    after them, the peak memory there, and the rows printed."""
    with bench.start() as program:
        reach_menu(program)
        open_savings_form(program, printout=True)
        type_figures(program, PROJECTION_FIGURES + [str(years)], 1)
        type_text(program, 6, 56, "0")
        program.stop_following_screen()
        mark = len(program.output)
        started = clock()
        program.type_ahead(b"\r" + b"\r" * (years // 12))
        program.wait_for_bytes(ANOTHER_CALCULATION.encode(), since=mark, timeout=120)
        finished = settle(program)
        peak = program.peak_memory_kib()
        output_bytes = len(program.output) - mark
        last = replay(program.output)
        program.send(b"\r7")
        status = program.wait_exit()
    if ANOTHER_CALCULATION not in last.row(25) or status != 0:
        raise RuntimeError(f"the projection did not end as it should (status {status}):\n{last.text()}")
    rows = sum(1 for line in bench.printout_lines() if PRINTED_PROJECTION_ROW.match(line))
    if rows != years:
        raise RuntimeError(f"the printout holds {rows} rows of a {years}-year projection")
    return finished - started, peak, output_bytes


PRINTED_PROJECTION_ROW = re.compile(r"^ *%?\d+( +-?[\d,]+\.\d\d){3}$")


def projection_figures(bench):
    short_seconds, short_peak, _ = run_projection(bench, 1000)
    seconds, peak, output_bytes = run_projection(bench, 32767)
    rate = 32767 / seconds
    return [
        Figure("32,767-year projection, printed", f"{rate:,.0f} rows/s ({seconds:.2f} s)",
               f"1,000 years: {1000 / short_seconds:,.0f} rows/s; {output_bytes / 1e6:.1f} MB to the terminal",
               ">= 150,000 rows/s", rate >= 150000,
               note="every key typed ahead, the printout to a fake lp that keeps the job; timed from the last "
               "figure's Enter to the question after the totals (the schedule: to the menu after the last year end); "
               "each printout checked for all its rows"),
        Figure("  its peak memory (VmHWM)", mebibytes(peak), f"1,000 years: {mebibytes(short_peak)}",
               "< 16 MiB, flat (within 10%)", peak < 16 * 1024 and peak <= short_peak * 1.10),
    ]


# 100,000 at 5 %: the balance falls slowly enough to last 2,730 years.
SCHEDULE_LOAN = ["100000", "5"]
PRINTED_MONTH_ROW = re.compile(r"^ *%?\d+( +-?\$[\d,]+\.\d\d){3}$")


def run_schedule(bench, years):
    """Seconds from the term's Enter to the menu after the last year end, the
    peak memory then, and the month rows printed."""
    with bench.start() as program:
        reach_menu(program)
        choose(program, b"4", lambda screen: "Do you want a printout" in screen.row(1), "the printout question")
        choose(program, b"y", lambda screen: screen.cursor() == (5, 54), "the loan amount")
        for figure, next_row in zip(SCHEDULE_LOAN, (7, 9)):  # the figures stand on rows 5, 7 and 9
            program.send(figure.encode() + b"\r")
            program.wait_until(lambda screen, row=next_row: screen.cursor() == (row, 54), what=f"row {next_row}")
        type_text(program, 9, 54, str(years))
        program.stop_following_screen()
        mark = len(program.output)
        started = clock()
        program.type_ahead(b"\r" + b"\r" * years)  # the term, then one key at each year end
        program.wait_for_bytes(MENU_PROMPT.encode(), since=mark, timeout=120)
        finished = settle(program)
        peak = program.peak_memory_kib()
        last = replay(program.output)
        program.send(b"7")
        status = program.wait_exit()
    if MENU_PROMPT not in last.row(22) or status != 0:
        raise RuntimeError(f"the schedule did not end as it should (status {status}):\n{last.text()}")
    months = sum(1 for line in bench.printout_lines() if PRINTED_MONTH_ROW.match(line))
    if months != 12 * years:
        raise RuntimeError(f"the printout holds {months} months of a {years}-year schedule")
    return finished - started, peak


def schedule_figures(bench):
    short_seconds, short_peak = run_schedule(bench, 100)
    seconds, peak = run_schedule(bench, 2730)
    return [
        Figure("2,730-year schedule (32,760 months), printed", f"{seconds:.2f} s ({32760 / seconds:,.0f} rows/s)",
               f"100 years: {short_seconds:.2f} s", "< 2 s", seconds < 2),
        Figure("  its peak memory (VmHWM)", mebibytes(peak), f"100 years: {mebibytes(short_peak)}",
               "flat (within 10%)", peak <= short_peak * 1.10),
    ]


# ---- the command line: CSV for scripts and spreadsheets ---------------------------

# GNU time reports a child's peak memory from its own wait4. Python's wait4 on
# the child cannot: a process that execs keeps the high-water mark of the
# image it replaced, so every child of this script would show the script's
# own peak (tens of MiB) in place of the program's few.
GNU_TIME = "/usr/bin/time"


def command_environment(bench):
    return dict(bench.environment, LC_ALL="C.UTF-8")


def timed_run(bench, argv, output_path):
    """Wall seconds of one run, its output to output_path."""
    with open(output_path, "wb") as output, open(output_path + ".err", "wb") as errors:
        started = clock()
        status = subprocess.run(argv, stdout=output, stderr=errors, env=command_environment(bench)).returncode
        seconds = clock() - started
    if status != 0:
        with open(output_path + ".err", "rb") as errors:
            raise RuntimeError(f"{' '.join(argv)} ended with status {status}:\n{errors.read().decode(errors='replace')}")
    return seconds


def peak_memory_run(bench, argv, output_path):
    """Peak memory (max RSS, KiB) of one run, as its parent's wait4 sees it."""
    if not os.access(GNU_TIME, os.X_OK):
        raise RuntimeError(f"no GNU time ({GNU_TIME}): scripts/setup bench installs it")
    report = output_path + ".peak"
    timed_run(bench, [GNU_TIME, "-f", "%M", "-o", report] + argv, output_path)
    with open(report) as file:
        return int(file.read().split()[-1])


def csv_rows(path, *columns):
    """The rows of a CSV file with a header, each as the tuple of the named columns."""
    with open(path, newline="") as file:
        reader = csv.reader(file)
        header = next(reader)
        picked = [header.index(column) for column in columns]
        return [tuple(row[index] for index in picked) for row in reader]


def schedule_argv(bench, years):
    return [bench.binary, "schedule", "--amount", "100000", "--rate", "10", "--years", str(years), "--format", "csv"]


def cli_schedule_figures(bench, runs):
    output = os.path.join(bench.directory, "schedule.csv")
    seconds = []
    for _ in range(runs):
        seconds.append(timed_run(bench, schedule_argv(bench, 2730), output))
        months = len(csv_rows(output, "month"))
        if months != 32760:
            raise RuntimeError(f"quorvel schedule wrote {months} months of a 2,730-year schedule")
    median, best = statistics.median(seconds), min(seconds)
    short_peak = peak_memory_run(bench, schedule_argv(bench, 100), output)
    peak = peak_memory_run(bench, schedule_argv(bench, 2730), output)
    return [
        Figure("quorvel schedule --format csv, 2,730 years", f"{32760 / median:,.0f} rows/s (median of {runs})",
               f"best {32760 / best:,.0f} rows/s ({best * 1000:.1f} ms)", ">= 500,000 rows/s",
               32760 / median >= 500000,
               note="100,000 at 10 % for 2,730 years, 32,760 month rows to a file, each run timed from start to exit "
               "and its rows counted; peak memory is GNU time's %M, the max RSS its wait4 reports"),
        Figure("  its peak memory (max RSS)", mebibytes(peak), f"100 years: {mebibytes(short_peak)}",
               "within 10% of 100 years", peak <= short_peak * 1.10),
    ]


COMPARE_LOANS = 100000
COMPARE_STEP = "0.25"
COMPARE_SEED = 1200


def write_loans(path, loans):
    """Seeded random loans: 1,000.00 to 1,000,000.00 at 0.50 to 20.00 % over 1 to 40 years."""
    draw = random.Random(COMPARE_SEED)
    with open(path, "w") as file:
        file.write("amount,rate,years\n")
        for _ in range(loans):
            amount, rate, years = draw.randint(100000, 100000000), draw.randint(50, 2000), draw.randint(1, 40)
            file.write(f"{amount // 100}.{amount % 100:02d},{rate // 100}.{rate % 100:02d},{years}\n")


def write_payment_formulas(path, rows, loans):
    """One line per loan, one cell per comparison row: the spreadsheet's own
    Canadian payment for that row's rate, years and amount, to the cent.
    rows: our (rate, years, amount, payment), ten a loan."""
    write_formula_sheet(path, ([f"=ROUND(PMT((1+{rate}/200)^(1/6)-1,12*{years},-{amount}),2)"
                                for rate, years, amount, _ in rows[10 * loan:10 * loan + 10]]
                               for loan in range(loans)))


def cents(text):
    """A figure in whole cents, or None for a cell that holds no number (an error value)."""
    value = number(text)
    return None if value is None else round(value * 100)


def payment_differences(rows, sheet_path):
    """How many of our payments exceed the spreadsheet's by each number of
    cents, and how many it wrote. rows: our (rate, years, amount, payment)."""
    sheet = [cell for line in read_sheet(sheet_path) for cell in line]
    if len(sheet) > len(rows):
        raise RuntimeError(f"the spreadsheet wrote {len(sheet)} payments for {len(rows)} rows")
    gaps = collections.Counter()
    for row, cell in zip(rows, sheet):
        theirs = cents(cell)
        gaps["no number" if theirs is None else cents(row[3]) - theirs] += 1
    return gaps, len(sheet)


def cli_compare_figures(bench, runs, sheet_loans):
    loans_path = os.path.join(bench.directory, "loans.csv")
    write_loans(loans_path, COMPARE_LOANS)
    output = os.path.join(bench.directory, "comparisons.csv")
    argv = [bench.binary, "compare", "--input", loans_path, "--vary", "rate", "--step", COMPARE_STEP, "--format", "csv"]
    seconds = [timed_run(bench, argv, output) for _ in range(runs)]
    rows = csv_rows(output, "rate_percent", "years", "amount", "monthly_payment")
    if len(rows) != 10 * COMPARE_LOANS or not all(row[3] for row in rows):
        raise RuntimeError(f"quorvel compare wrote {len(rows)} rows for {COMPARE_LOANS} loans, or some without a payment")
    median = statistics.median(seconds)
    ours = len(rows) / median
    measured = f"{ours:,.0f} rows/s (median of {runs}, {median:.2f} s)"
    name = f"quorvel compare --format csv, {COMPARE_LOANS:,} loans"
    ssconvert = find_ssconvert()
    if not ssconvert:
        return [Figure(name, measured, "no spreadsheet (gnumeric missing)", ">= 10 x the spreadsheet's cells/s", None)]

    sheet_loans = min(sheet_loans, COMPARE_LOANS)
    formulas = os.path.join(bench.directory, "payments.csv")
    recalculated = os.path.join(bench.directory, "recalculated.csv")
    write_payment_formulas(formulas, rows, sheet_loans)
    cells = 10 * sheet_loans
    started = clock()
    sheet_peak = peak_memory_run(bench, recalculation(ssconvert, formulas, recalculated), recalculated + ".log")
    sheet_seconds = clock() - started
    theirs = cells / sheet_seconds
    differences, compared = payment_differences(rows, recalculated)
    if compared != cells:
        raise RuntimeError(f"the spreadsheet wrote {compared} payments of {cells}")
    differing = compared - differences[0]
    spread = ", ".join(f"{count:,} by {gap:+d}" if isinstance(gap, int) else f"{count:,} {gap}"
                       for gap, count in sorted(differences.items(), key=str) if gap != 0)
    return [
        Figure(name, measured,
               f"ssconvert --recalc: {theirs:,.0f} cells/s ({cells:,} cells, {sheet_seconds:.1f} s)",
               ">= 10 x the spreadsheet's cells/s", ours >= 10 * theirs,
               note=f"{COMPARE_LOANS:,} seeded random loans (1,000 to 1,000,000 at 0.50 to 20.00 % over 1 to 40 years), "
               f"--vary rate --step {COMPARE_STEP}, ten rows each, to a file; the spreadsheet is gnumeric's ssconvert "
               "recalculating a CSV of one formula =ROUND(PMT((1+r/200)^(1/6)-1,12*y,-a),2) per row, with that "
               "row's rate, years and amount, and writing the payments as CSV, timed for its whole run; "
               f"ratio {ours / theirs:.1f}; the spreadsheet's peak memory {mebibytes(sheet_peak)}"),
        Figure("  its payments beside the spreadsheet's", f"{compared - differing:,} of {compared:,} equal to the cent",
               f"{differing:,} differ ({spread or 'none'}; cents ours minus theirs)", "-", None,
               note="ours hold the rate entered in single precision and take the sixth root with an exponent "
               "stored in single precision, a hair above 1/6; the spreadsheet takes the decimal rate and 1/6 itself, "
               "so a payment within a hair of a half cent can land a cent apart: above from the exponent, below "
               "from a rate held a hair low"),
    ]


MORTGAGE_SCHEDULE = ["--amount", "800000", "--rate", "5.25", "--amortization", "40", "--frequency", "weekly",
                     "--extra", "5", "--annual-lump-sum", "1000", "--lump-sum", "25000@260", "--format", "csv"]
MORTGAGE_OFFERS = 100000
MORTGAGE_SEED = 1900


def write_offers(path, offers):
    """Seeded random 25-year monthly offers: 50,000.00 to 1,000,000.00 at 1.00 to 9.00 %, half with 100.00
    prepaid each month."""
    draw = random.Random(MORTGAGE_SEED)
    with open(path, "w") as file:
        file.write("amount,rate,extra\n")
        for _ in range(offers):
            amount, rate = draw.randint(5000000, 100000000), draw.randint(100, 900)
            file.write(f"{amount // 100}.{amount % 100:02d},{rate // 100}.{rate % 100:02d},{draw.choice(('0', '100'))}\n")


def cli_mortgage_figures(bench, runs):
    output = os.path.join(bench.directory, "mortgage.csv")
    argv = [bench.binary, "mortgage"] + MORTGAGE_SCHEDULE
    seconds = []
    for _ in range(runs):
        seconds.append(timed_run(bench, argv, output))
        rows = len(csv_rows(output, "payment_number"))
        if not 1000 < rows <= 2080:
            raise RuntimeError(f"quorvel mortgage wrote {rows} payments of a 40-year weekly mortgage")
    median = statistics.median(seconds)

    offers_argv = lambda path: [bench.binary, "mortgage", "--input", path, "--amortization", "25", "--summary",
                                "--format", "csv"]
    many, few = os.path.join(bench.directory, "offers.csv"), os.path.join(bench.directory, "offers-few.csv")
    write_offers(many, MORTGAGE_OFFERS)
    write_offers(few, MORTGAGE_OFFERS // 10)
    offer_seconds = []
    for _ in range(3):
        offer_seconds.append(timed_run(bench, offers_argv(many), output))
        summaries = len(csv_rows(output, "payment"))
        if summaries != MORTGAGE_OFFERS:
            raise RuntimeError(f"quorvel mortgage wrote {summaries} summaries of {MORTGAGE_OFFERS} offers")
    offer_median = statistics.median(offer_seconds)
    peak = peak_memory_run(bench, offers_argv(many), output)
    few_peak = peak_memory_run(bench, offers_argv(few), output)
    return [
        Figure("quorvel mortgage --format csv, 40 years weekly", f"{rows / median:,.0f} rows/s (median of {runs})",
               f"{rows:,} payments in {median * 1000:.1f} ms", ">= 500,000 rows/s", rows / median >= 500000,
               note="800,000 at 5.25 % over 40 years, paid weekly, with 5.00 every payment, 1,000.00 a year and "
               "25,000.00 after payment 260, to a file, each run timed from start to exit (the process's own "
               "start included)"),
        Figure(f"quorvel mortgage --input --summary, {MORTGAGE_OFFERS:,} offers",
               f"{MORTGAGE_OFFERS / offer_median:,.0f} offers/s (median of 3)", f"{offer_median:.2f} s",
               ">= 20,000 offers/s", MORTGAGE_OFFERS / offer_median >= 20000,
               note=f"{MORTGAGE_OFFERS:,} seeded random 25-year monthly offers (50,000 to 1,000,000 at 1 to 9 %, "
               "half with 100.00 prepaid every month, so also run without it for the savings), one summary row "
               f"each, on {len(os.sched_getaffinity(0))} CPUs"),
        Figure("  its peak memory (max RSS)", mebibytes(peak), f"{MORTGAGE_OFFERS // 10:,} offers: {mebibytes(few_peak)}",
               "within 10% of a tenth as many", peak <= few_peak * 1.10),
    ]


def batch_run_figures(bench, build, runs):
    loans, offers = os.path.join(bench.directory, "batch-loans.csv"), os.path.join(bench.directory, "batch-offers.csv")
    write_loans(loans, COMPARE_LOANS)
    write_offers(offers, MORTGAGE_OFFERS)
    return batch_figures(bench, Figure, os.path.join(build, "bench"), loans, COMPARE_STEP, offers, runs)


# ---- formatField and snprintf ----------------------------------------------------

def google_benchmark(program, directory):
    """The program's output and the CPU nanoseconds of each of its benchmarks."""
    report = os.path.join(directory, os.path.basename(program) + ".json")
    run = subprocess.run([program, f"--benchmark_out={report}", "--benchmark_out_format=json"],
                         capture_output=True, text=True)
    if run.returncode != 0:
        raise RuntimeError(f"{program} failed:\n{run.stdout}{run.stderr}")
    with open(report) as file:
        times = {entry["name"]: entry["cpu_time"] for entry in json.load(file)["benchmarks"]
                 if entry.get("run_type", "iteration") == "iteration"}
    return run, times


def picture_figures(picture_bench, directory):
    run, times = google_benchmark(picture_bench, directory)
    locale = next((line.split(":", 1)[1].strip() for line in run.stdout.splitlines()
                   if line.startswith("snprintf locale:")), "unknown")
    ours, theirs = times["FormatFieldMoney"], times["SnprintfGroupedCents"]
    return [Figure("formatField, PIC_MONEY, same values", f"{ours:.1f} ns",
                   f"snprintf(\"%'.2f\") {theirs:.1f} ns (ratio {ours / theirs:.2f})", "no slower than snprintf",
                   ours <= theirs, note=f"snprintf ran in the locale {locale}")]


# ---- Extended and long double ------------------------------------------------------

EXTENDED_OPERATIONS = {
    "Add": "add", "Multiply": "multiply", "Divide": "divide", "Store": "store to a double",
    "Power": "power (1 + r/2)^(1/6)", "FormulaStep": "one stored formula step",
}


def extended_figures(extended_bench, directory):
    _, times = google_benchmark(extended_bench, directory)
    figures = []
    for operation, name in EXTENDED_OPERATIONS.items():
        ours, theirs = times[f"{operation}<Extended>"], times[f"{operation}<long double>"]
        figures.append(Figure(f"Extended {name}", f"{ours:.1f} ns", f"long double {theirs:.1f} ns", "-", None))
    figures[-1].note = ("rate * value + value, stored: three exact conversions in, two operations, one store; "
                        "the same figures on every platform, where long double gives them only on x86")
    return figures


MEASURES = {
    "start": "start to the title screen, beside dialog",
    "bytes": "bytes on the terminal",
    "scroll": "bytes of a row that scrolls the table band",
    "echo": "keystroke to echo",
    "projection": "the 32,767-year projection",
    "schedule": "the 2,730-year schedule",
    "cli-schedule": "quorvel schedule --format csv",
    "cli-compare": "quorvel compare --format csv beside a spreadsheet",
    "cli-mortgage": "quorvel mortgage: a weekly schedule, and many offers' summaries",
    "cli-html": html_figures.DESCRIPTION,
    "batch": "the batch runs beside plain C, on one CPU and on all",
    "pictures": "formatField beside snprintf",
    "extended": "the Extended operations beside long double",
}

# Measures kept in modules of their own, one a line: each has NAME, TITLE and
# figures(bench, Figure, timed_run).
MEASURE_MODULES = [
    time_value_figures,
    borrower_figures,
]
MEASURES.update({module.NAME: module.TITLE for module in MEASURE_MODULES})


# ---- the table ----------------------------------------------------------------

def print_table(figures, out=sys.stdout):
    header = Figure("figure", "measured", "compared with", "target", None)
    rows = [header] + figures
    verdicts = ["verdict"] + ["met" if f.met else "MISSED" if f.met is False else "-" for f in figures]
    widths = [max(len(getattr(row, field)) for row in rows) for field in ("name", "measured", "compared", "target")]
    for row, verdict in zip(rows, verdicts):
        cells = [row.name, row.measured, row.compared, row.target]
        print("  ".join(cell.ljust(width) for cell, width in zip(cells, widths)) + "  " + verdict, file=out)
        if row is header:
            print("  ".join("-" * width for width in widths) + "  " + "-" * 7, file=out)
    notes = [figure for figure in figures if figure.note]
    if notes:
        print(file=out)
    for figure in notes:
        print(textwrap.fill(f"{figure.name.strip()}: {figure.note}", width=110, subsequent_indent="    "), file=out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", required=True,
                        help="a Release build holding quorvel and the programs of bench/")
    parser.add_argument("--runs", type=int, default=20, help="start-up runs of each program")
    parser.add_argument("--keys", type=int, default=1000, help="keys timed for the echo")
    parser.add_argument("--cli-runs", type=int, default=9, help="runs of the command line's 2,730-year schedule")
    parser.add_argument("--compare-runs", type=int, default=3, help="runs of the command line's 100,000 comparisons")
    parser.add_argument("--batch-runs", type=int, default=5, help="runs of each batch beside its C reference")
    parser.add_argument("--sheet-loans", type=int, default=COMPARE_LOANS,
                        help="loans the spreadsheet recalculates, ten payments each (all of them unless told)")
    parser.add_argument("--only", help="measure only these, comma-separated: " + ",".join(MEASURES))
    arguments = parser.parse_args()
    chosen = arguments.only.split(",") if arguments.only else list(MEASURES)
    build = os.path.abspath(arguments.build_dir)
    table_scroll = os.path.join(build, "bench", "table_scroll")
    picture_bench = os.path.join(build, "bench", "picture_bench")
    extended_bench = os.path.join(build, "bench", "extended_bench")
    benchmark_programs = {"pictures": picture_bench, "extended": extended_bench}

    directory = tempfile.mkdtemp(prefix="quorvel-bench-")
    try:
        bench = Workbench(os.path.join(build, "quorvel"), directory)
        measures = {
            "start": lambda: start_figures(bench, arguments.runs),
            "bytes": lambda: terminal_bytes_figures(bench),
            "scroll": lambda: row_scroll_figures(bench, table_scroll),
            "echo": lambda: echo_figures(bench, arguments.keys),
            "projection": lambda: projection_figures(bench),
            "schedule": lambda: schedule_figures(bench),
            "cli-schedule": lambda: cli_schedule_figures(bench, arguments.cli_runs),
            "cli-compare": lambda: cli_compare_figures(bench, arguments.compare_runs, arguments.sheet_loans),
            "cli-mortgage": lambda: cli_mortgage_figures(bench, arguments.cli_runs),
            "cli-html": lambda: html_figures.html_figures(bench, arguments.cli_runs),
            "batch": lambda: batch_run_figures(bench, build, arguments.batch_runs),
            "pictures": lambda: picture_figures(picture_bench, directory),
            "extended": lambda: extended_figures(extended_bench, directory),
        }
        for module in MEASURE_MODULES:
            measures[module.NAME] = lambda module=module: module.figures(bench, Figure, timed_run)
        figures = []
        for name in chosen:
            if name in benchmark_programs and not os.path.exists(benchmark_programs[name]):
                print(f"bench: no {os.path.basename(benchmark_programs[name])} (Google Benchmark, "
                      "libbenchmark-dev, is missing): left out", file=sys.stderr)
                continue
            print(f"bench: {MEASURES[name]}...", file=sys.stderr, flush=True)
            figures += measures[name]()
    finally:
        shutil.rmtree(directory, ignore_errors=True)

    print(f"\nQUORVEL benchmarks: {ROWS}x{COLUMNS} pseudo-terminal, TERM={TERMINAL_ENVIRONMENT['TERM']}, "
          f"LC_ALL={TERMINAL_ENVIRONMENT['LC_ALL']}, {len(os.sched_getaffinity(0))} CPUs\n")
    print_table(figures)
    return 0


if __name__ == "__main__":
    sys.exit(main())
