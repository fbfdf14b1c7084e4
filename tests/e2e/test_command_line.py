"""The command line gives the menu's figures digit for digit, in every format.

One table of entries, each run both ways: typed into the menu in tmux with
--print-to FILE (the printout question answered "y" where the feature
prints), its pages stepped through and captured, and given to
`quorvel <feature> --format text|csv|json`. Then
  - the printout's lines are the text output's lines (the projection and
    the schedule): CR LF on paper, LF in the text, which leaves out the empty
    line paper has after a row of 80 columns; the comparison's and the
    growth's text lines are the screen's;
  - every figure the screen shows is the CSV cell, "$", "," and the "%" of an
    overflowed field taken away (a field in exponential form: the CSV's full
    number rounds to the digits shown);
  - the JSON rows and totals hold the CSV's numbers, compared as text.
Besides, the command line as a filter: a reader that stops early, a full
disk, many cases from standard input with one bad row, a usage error.
"""

import csv
import decimal
import io
import json
import os
import re
import subprocess
import sys
import tempfile
from decimal import Decimal

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import Cases, Quorvel, command_env, format_screen, parse_arguments, poll_until  # noqa: E402
from screen_texts import ANOTHER, END_KEY, HELP_QUESTION, MENU_PROMPT, PAUSE, QUESTION, YEAR_END  # noqa: E402

ARGUMENTS = parse_arguments(__doc__)
cases = Cases()

# Figures of some 290 digits (a 32767-year projection) are compared exactly.
decimal.getcontext().prec = 400

# Each feature's entries in the order its form asks for them, named as the
# command line's options; the menu key; whether it asks for a printout; the
# CSV columns.
FEATURES = {
    "project": dict(entries=("start", "add", "rate", "inflation", "years", "withdraw"), key="1", prints=True,
                    columns="year,invested,income,value"),
    "growth": dict(entries=("cost", "value", "years"), key="2", prints=False,
                   columns="cost,value,years,growth_percent"),
    "compare": dict(entries=("amount", "rate", "years", "vary", "step"), key="3", prints=False,
                    columns="row,years,rate_percent,amount,monthly_payment,total_interest,total_payments,note"),
    "schedule": dict(entries=("amount", "rate", "years"), key="4", prints=True,
                     columns="month,payment,interest,principal,balance,interest_to_date,principal_to_date"),
}
VARY_KEYS = {"amount": "1", "rate": "2", "years": "3"}

# feature, entries (one left out is Enter alone on the form: 0).
TABLE = [
    ("project", dict(start="12345.67", add="250", rate="6.5", inflation="2.25", years="26", withdraw="3.5")),
    # Negative figures; twelve years: a full page, then the totals alone.
    ("project", dict(start="5000", add="-50", rate="4", inflation="-1.5", years="12", withdraw="-2")),
    ("project", dict(years="0.4")),  # no year at all
    # Values past the field: "%" forms, then exponent forms; eleven rows on
    # the last page scroll the first of them away.
    ("project", dict(start="900000000", rate="25", years="23")),
    # The longest table; its last rows are exponent forms too wide for a row.
    ("project", dict(start="1000", add="100", rate="5", inflation="2", years="32767", withdraw="1")),
    ("growth", dict(cost="2500", value="7300.5", years="9.5")),
    ("growth", dict(cost="84000", value="61250.75", years="-3.25")),
    ("growth", dict(cost="-1000", value="-3000", years="4")),
    ("growth", dict(cost="5", value="1000", years="0.5")),  # the percent overflowed
    ("growth", dict(cost="1", value="1000000", years="1")),  # the percent in E form, the line wraps
    ("growth", dict(cost="1000000000000", value="3000000000000", years="7")),  # D forms
    ("compare", dict(amount="100000", rate="-1", years="25", vary="rate", step="0.5")),  # a rate of zero
    ("compare", dict(amount="60000", rate="8", years="4", vary="years", step="-1")),  # a term of zero, then below
    ("compare", dict(amount="-50000", rate="6", years="10.5", vary="amount", step="10000")),  # through zero
    # -200% and below; the rate too wide for its field: rows wrap and scroll the table.
    ("compare", dict(amount="100000", rate="-199", years="25", vary="rate", step="-0.5")),
    ("schedule", dict(amount="137500", rate="7.8", years="3")),
    ("schedule", dict(amount="-20000", rate="-2.5", years="2")),
    ("schedule", dict(amount="900000000", rate="9.5", years="1")),  # "%" forms
    ("schedule", dict(amount="100000", rate="10", years="-3")),  # the heading and no month
    ("schedule", dict(amount="100000", rate="10", years="2730")),  # the longest: 32760 months
]

# Tables with more pages than this are looked at on their first and last
# page; the pauses between are answered by keys typed ahead.
PAGES_LOOKED_AT = 6
TYPED_AHEAD_BURST = 400
LONG_WAIT = 90

PROJECTION_FOOTER = "----            ---------          ----------          ------------"
SCREEN_WIDTH = 80


def label(feature, entries):
    return f"{feature} " + " ".join(f"--{name} {value}" for name, value in entries.items())


# ----- the command line ----------------------------------------------------------

def quorvel(*arguments, stdin=None, stdout=subprocess.PIPE):
    return subprocess.run([ARGUMENTS.binary, *arguments], input=stdin, stdout=stdout, stderr=subprocess.PIPE,
                          env=command_env(), timeout=60)


def entry_options(entries):
    return [word for name, value in entries.items() for word in (f"--{name}", value)]


def run_formats(feature, entries):
    """{format: stdout bytes} of one case, each run without a complaint."""
    outputs = {}
    for form in ("text", "csv", "json"):
        result = quorvel(feature, *entry_options(entries), "--format", form)
        assert result.returncode == 0 and result.stderr == b"", \
            f"{label(feature, entries)} --format {form}: status {result.returncode}, {result.stderr!r}"
        outputs[form] = result.stdout
    return outputs


def crlf_lines(data, what):
    text = data.decode("ascii")
    assert text.endswith("\r\n") and text.count("\n") == text.count("\r\n"), f"{what}: not CR LF lines"
    return text[:-2].split("\r\n")


def lf_lines(data, what):
    text = data.decode("ascii")
    assert text.endswith("\n") and "\r" not in text, f"{what}: not LF lines"
    return text[:-1].split("\n")


def read_csv(data, what):
    crlf_lines(data, what)
    return list(csv.reader(io.StringIO(data.decode("ascii"), newline="")))


class Figures:
    """One case's command-line output: the text, the CSV rows (header
    checked) and the JSON document, its numbers as their text."""

    def __init__(self, feature, entries):
        self.feature, self.entries, self.what = feature, entries, label(feature, entries)
        outputs = run_formats(feature, entries)
        self.text = outputs["text"]
        table = read_csv(outputs["csv"], self.what)
        assert ",".join(table[0]) == FEATURES[feature]["columns"], f"{self.what}: CSV header {table[0]}"
        self.rows = table[1:]
        self.json = json.loads(outputs["json"], parse_float=str, parse_int=str)


def check_json_against_csv(f):
    document, columns = f.json, FEATURES[f.feature]["columns"].split(",")
    assert list(document) == ["entries", "rows", "totals"], f"{f.what}: JSON keys {list(document)}"
    # The entries as read, in the fewest digits: those typed here.
    typed = {name: f.entries.get(name, "0") for name in FEATURES[f.feature]["entries"]}
    assert document["entries"] == typed, f"{f.what}: JSON entries {document['entries']}"
    assert len(document["rows"]) == len(f.rows), f"{f.what}: {len(document['rows'])} JSON rows, {len(f.rows)} CSV"
    for number, (row, cells) in enumerate(zip(document["rows"], f.rows), 1):
        assert list(row) == columns, f"{f.what}: JSON row {number} keys {list(row)}"
        as_csv = ["" if value is None else value for value in row.values()]
        assert as_csv == cells, f"{f.what}: row {number}: JSON {as_csv}, CSV {cells}"
    totals = document["totals"]
    if f.feature == "project":
        assert list(totals) == ["years", "invested", "withdrawn", "value"], f"{f.what}: totals {totals}"
        assert totals["years"] == str(len(f.rows)), f"{f.what}: totals {totals}, {len(f.rows)} rows"
        if f.rows:
            assert totals["value"] == f.rows[-1][3], f"{f.what}: totals {totals}, last year {f.rows[-1]}"
    elif f.feature == "schedule":
        assert totals["months"] == str(len(f.rows)), f"{f.what}: totals {totals}, {len(f.rows)} rows"
        if f.rows:
            last = f.rows[-1]
            assert {row[1] for row in f.rows} == {totals["monthly_payment"]}, f"{f.what}: payments {totals}"
            assert [totals["interest_to_date"], totals["principal_to_date"]] == last[5:], \
                f"{f.what}: totals {totals}, last month {last}"
    else:
        assert totals == {}, f"{f.what}: totals {totals}"


def check_row_count(f):
    """Every year, month or row once, in order."""
    years = f.entries.get("years", "0")
    if f.feature == "project":
        count = round(float(years))
    elif f.feature == "schedule":
        count = max(0, 12 * int(years))
    else:
        count = {"growth": 1, "compare": 10}[f.feature]
    numbers = [row[0] for row in f.rows]
    expected = numbers if f.feature == "growth" else [str(n) for n in range(1, count + 1)]
    assert len(f.rows) == count and numbers == expected, \
        f"{f.what}: {len(f.rows)} rows numbered {numbers[:3]}...{numbers[-3:]}, expected {count}"


# ----- figures on the screen ---------------------------------------------------------

# A field as a picture writes it: "1,200.00", "-$0.00", "%32767",
# "%$900,000,000.00", "% 58535751.68D+%6", "% 99.9999E+06", with the "%" of a
# percent after it.
FIELD = re.compile(r"(?:%\s?)?-?\$?(?=\.?\d)[\d,]*(?:\.\d+)?(?:[DE][+-](?:\d\d|%\d))?%?")
SHOWN = re.compile(r"(?P<over>%\s?)?(?P<sign>-?)\$?(?P<whole>[\d,]*)(?:\.(?P<fraction>\d+))?"
                   r"(?:[DE](?P<exp_sign>[+-])(?P<exp>\d\d|%\d))?%?")


def fields(text):
    """The fields of a row that holds nothing but fields and blanks, else None."""
    if FIELD.sub("", text).strip():
        return None
    return FIELD.findall(text)


def field_mismatch(shown, plain):
    """None when the screen's field shows the CSV's plain decimal; else why not."""
    m = SHOWN.fullmatch(shown)
    if m is None:
        return f"{shown!r} is not a field"
    whole, fraction = m["whole"].replace(",", ""), m["fraction"] or ""
    if m["exp"] is None:
        digits = m["sign"] + (whole or "0") + ("." + fraction if fraction else "")
        return None if digits == plain else f"screen {shown!r}, CSV {plain!r}"
    # Exponent form: the mantissa the picture's digits, rounded half away
    # from zero, of the CSV's number (itself rounded to its own places).
    mantissa, value = Decimal(m["sign"] + (whole or "0") + "." + fraction), Decimal(plain)
    places = -Decimal(plain).as_tuple().exponent
    guess = value.adjusted() - mantissa.adjusted()
    if m["exp"].startswith("%"):  # an exponent past two digits shows its last one
        exponents = [e for e in (guess - 1, guess, guess + 1) if e >= 100 and e % 10 == int(m["exp"][1])]
    else:
        exponents = [int(m["exp_sign"] + m["exp"])]
    for e in exponents:
        scale = Decimal(10) ** e
        tolerance = scale * Decimal(10) ** -len(fraction) / 2 + Decimal(10) ** -places / 2
        if abs(value - mantissa * scale) <= tolerance:
            return None
    return f"screen {shown!r} does not round CSV {plain!r}"


def check_fields(what, shown, plain):
    assert shown is not None and len(shown) == len(plain), f"{what}: fields {shown}, CSV {plain}"
    problems = [problem for problem in map(field_mismatch, shown, plain) if problem]
    assert not problems, f"{what}: " + "; ".join(problems)


def joined(rows, stands_alone):
    """Screen rows with the lines too long for the screen put back together:
    a full row goes on in the next one, unless that one stands alone (a row
    of the table of its own, a rule)."""
    lines = []
    for row in rows:
        if lines and lines[-1] and len(lines[-1]) % SCREEN_WIDTH == 0 and row and not stands_alone(row):
            lines[-1] += row
        else:
            lines.append(row)
    return lines


def rule(row):
    return row != "" and set(row) <= {"-", " "}


def number_of(row):
    """The first field of a table row as a number, or None."""
    found = fields(row)
    if not found:
        return None
    m = SHOWN.fullmatch(found[0])
    return int(m["sign"] + m["whole"]) if m and m["exp"] is None and m["whole"] else None


def table_row(row):
    """A row of the projection or the schedule, its totals, or a rule."""
    found = fields(row)
    return (found is not None and len(found) == 4 and number_of(row) is not None) or rule(row) \
        or row.startswith("Totals:")


def comparison_row(row):
    if "No payment" in row:
        found = fields(row[:row.index("No payment")])
        return found is not None and len(found) == 3
    found = fields(row)
    return (found is not None and len(found) == 6) or rule(row)


def first_number(rows, first, last):
    return next((n for n in map(number_of, joined(rows[first:last], table_row)) if n is not None), None)


def screen_text_lines(rows, first, last):
    return [row for row in rows[first:last] if row]


# ----- the menu ------------------------------------------------------------------

# Where each form's first entry waits: the row and the start of its label.
FIRST_ENTRY = {"project": (0, "Starting Amount"), "growth": (5, "Cost of investment"),
               "compare": (4, "(1) Amount of Mortgage"), "schedule": (4, "Principal Amount of Mortgage")}


def wait_for_menu(q):
    q.wait_for(lambda rows: rows[21] == MENU_PROMPT, timeout=LONG_WAIT)


def open_form(q, feature):
    q.key(FEATURES[feature]["key"])
    if FEATURES[feature]["prints"]:
        q.wait_for(lambda rows: rows[0] == QUESTION)
        q.type("y")
    if feature == "project":
        q.wait_for(lambda rows: rows[24] == HELP_QUESTION)
        q.key("Enter")
    row, start = FIRST_ENTRY[feature]
    q.wait_for(lambda rows: rows[row].startswith(start) and rows[row].endswith("?"))


def type_entries(q, feature, entries):
    typed = [entries.get(name, "") for name in FEATURES[feature]["entries"]]
    if feature == "compare":
        typed[3] = VARY_KEYS[typed[3]]
    q.enter_figures(typed)


def wait_for_page(q, prompt, first_row, number):
    """The page whose table starts with `number`, waiting for a key."""
    q.wait_for(lambda rows: rows[24] == prompt and first_number(rows, first_row, 24) == number,
               timeout=LONG_WAIT)
    return q.wait_until_waiting(timeout=LONG_WAIT)


def type_ahead(q, key, count):
    """`count` presses of `key` typed ahead, in bursts the terminal holds."""
    while count:
        burst = min(count, TYPED_AHEAD_BURST)
        q.send_keys([key] * burst)
        count -= burst
        poll_until(lambda: q.typed_ahead() < TYPED_AHEAD_BURST // 2, LONG_WAIT,
                   lambda: f"{q.typed_ahead()} keys still unread")


def pages_to_look_at(count):
    return list(range(count)) if count <= PAGES_LOOKED_AT else [0, count - 1]


def step_through(q, count, look):
    """Looks at the pages of a table of `count` pages (look(page) returns
    once it has), answering each pause with Enter, typed ahead over the
    pages it skips; the last page's answer is left to the caller."""
    shown = pages_to_look_at(count)
    at = 0
    for page in shown:
        type_ahead(q, "Enter", page - at)
        look(page)
        at = page


# ----- one feature's journey -------------------------------------------------------------

def projection(q, f):
    rows_count = len(f.rows)
    pauses = rows_count // 12

    def look(page):
        last = page == pauses
        if last:
            screen = q.wait_for(lambda rows: rows[24] == ANOTHER, timeout=LONG_WAIT)
        else:
            screen = wait_for_page(q, PAUSE, 10, 12 * page + 1)
        lines = joined(screen[10:24], table_row)
        table = lines[:lines.index(PROJECTION_FOOTER)] if last else lines
        shown = [(fields(line), line) for line in table]
        shown = [(found, line) for found, line in shown if found and len(found) == 4]
        years = [number_of(line) for _, line in shown]
        what = f"{f.what}: page {page + 1}"
        if last:
            # Rows too wide for the screen, or the scroll of a full area, leave
            # only the last rows in view.
            start = rows_count - len(years) + 1
            assert years == list(range(start, rows_count + 1)) and (years or rows_count % 12 == 0), \
                f"{what}: years {years} in view:\n" + format_screen(screen)
            totals = fields(lines[lines.index(PROJECTION_FOOTER) + 1])
            check_fields(f"{what}: totals", totals, list(f.json["totals"].values()))
        else:
            assert years == list(range(12 * page + 1, 12 * page + 13)), \
                f"{what}: years {years}:\n" + format_screen(screen)
        for found, line in shown:
            check_fields(f"{what}: {line!r}", found, f.rows[number_of(line) - 1])

    step_through(q, pauses + 1, look)
    q.type("n")


def growth(q, f):
    screen = q.wait_for(lambda rows: rows[24] == PAUSE)
    # Row 12, and the next when the answer is too long for one.
    answer = joined(screen[11:24], lambda row: False)[0]
    shown = FIELD.findall(answer)
    assert len(shown) == 4, f"{f.what}: {answer!r}"
    cost, percent, years, value = shown
    check_fields(f"{f.what}: {answer!r}", [cost, value, years, percent], f.rows[0])
    assert [line for line in lf_lines(f.text, f.what) if line] == screen_text_lines(screen, 11, 24), \
        f"{f.what}: text {f.text!r}:\n" + format_screen(screen)
    q.key("Enter")


def comparison(q, f):
    screen = q.wait_for(lambda rows: rows[24] == ANOTHER)
    # Rows too long for the screen scroll the table up.
    header = next(i for i, row in enumerate(screen) if row.startswith("Number   Interest"))
    table = [row for row in joined(screen[header + 3:24], comparison_row) if row]
    assert len(table) == 10, f"{f.what}:\n" + format_screen(screen)
    for number, (row, cells) in enumerate(zip(table, f.rows), 1):
        what = f"{f.what}: row {number} {row!r}"
        assert cells[0] == str(number), f"{what}: CSV {cells}"
        note = cells[7]
        if note:
            assert row.endswith("  " + note), f"{what}: CSV note {note!r}"
            check_fields(what, fields(row[:-len(note)]), cells[1:4])
            assert cells[4:7] == ["", "", ""], f"{what}: CSV {cells}"
        else:
            check_fields(what, fields(row), cells[1:7])
    assert [line for line in lf_lines(f.text, f.what) if line] == screen_text_lines(screen, header, 24), \
        f"{f.what}: text {f.text!r}:\n" + format_screen(screen)
    q.type("n")


def after_equals(row):
    return fields(row.split("=", 1)[1])


def check_schedule_heading(what, lines, f):
    """The payment and the interest over the term, on the screen or paper."""
    payment = next(line for line in lines if line.startswith("Blended Monthly Payments"))
    interest = next(line for line in lines if line.startswith("Total Interest Paid over"))
    totals = f.json["totals"]
    check_fields(f"{what}: {payment!r}", after_equals(payment), [totals["monthly_payment"]])
    check_fields(f"{what}: {interest!r}", after_equals(interest), [totals["total_interest"]])


def schedule(q, f):
    years = len(f.rows) // 12
    if years == 0:
        # The heading is printed and the menu is back at once.
        check_schedule_heading(f.what, lf_lines(f.text, f.what), f)
        return

    def look(page):
        screen = wait_for_page(q, YEAR_END, 10, 12 * page + 1)
        what = f"{f.what}: year {page + 1}"
        check_schedule_heading(what, screen, f)
        months = [(fields(row), row) for row in screen[10:22]]
        numbers = [number_of(row) for _, row in months]
        assert numbers == list(range(12 * page + 1, 12 * page + 13)), f"{what}:\n" + format_screen(screen)
        for found, row in months:
            cells = f.rows[number_of(row) - 1]
            check_fields(f"{what}: {row!r}", found, [cells[0]] + cells[2:5])
        assert screen[23].startswith("Totals:"), f"{what}:\n" + format_screen(screen)
        check_fields(f"{what}: {screen[23]!r}", fields(screen[23][len("Totals:"):]), f.rows[12 * page + 11][5:])

    step_through(q, years, look)
    q.key("Enter")


JOURNEYS = {"project": projection, "growth": growth, "compare": comparison, "schedule": schedule}


def check_feature(feature):
    table = [Figures(feature, entries) for name, entries in TABLE if name == feature]
    for f in table:
        check_row_count(f)
        check_json_against_csv(f)

    with tempfile.TemporaryDirectory() as folder:
        printout = os.path.join(folder, "printouts.txt")
        with Quorvel(ARGUMENTS.binary, args=["--print-to", printout]) as q:
            q.start_at_menu()
            for f in table:
                open_form(q, feature)
                type_entries(q, feature, f.entries)
                JOURNEYS[feature](q, f)
                wait_for_menu(q)
            q.key(END_KEY)
            assert q.wait_exit() == 0
            assert q.stderr() == "", q.stderr()
        printed = open(printout, "rb").read() if os.path.exists(printout) else b""

    if not FEATURES[feature]["prints"]:
        assert printed == b"", f"{feature} printed {len(printed)} bytes"
        return
    # One printout after another, each the text output of its case.
    at = 0
    for f in table:
        piece, after = printout_as_text(printed, at, len(f.text))
        assert piece == f.text, f"{f.what}: the printout from byte {at} differs from --format text:\n" \
            + first_difference(piece, f.text)
        at = after
    assert at == len(printed), f"{len(printed) - at} bytes printed beyond the cases' texts"


def printout_as_text(printed, at, length):
    """The printout's lines from byte `at` on as the text output writes them
    (at least `length` bytes of it), and where they end: LF for CR LF, and
    without the empty line that a row of 80 columns makes on paper, where
    the 80th character ends the line and the row's own line end follows."""
    text, after_full_row = b"", False
    while len(text) < length or (after_full_row and printed.startswith(b"\r\n", at)):
        end = printed.find(b"\r\n", at)
        if end < 0:
            break
        line, at = printed[at:end], end + 2
        if after_full_row and not line:
            after_full_row = False
            continue
        text += line + b"\n"
        after_full_row = len(line) == 80
    return text, at


def first_difference(printed, text):
    printed_lines, text_lines = printed.split(b"\n"), text.split(b"\n")
    for number, (a, b) in enumerate(zip(printed_lines, text_lines), 1):
        if a != b:
            return f"line {number}:\n  printout {a!r}\n  text     {b!r}"
    return f"{len(printed_lines)} printout lines, {len(text_lines)} text lines"


def register(feature):
    def check():
        check_feature(feature)
    check.__name__ = f"{feature}_on_the_screen_and_paper_equals_its_text_csv_and_json"
    cases.case(check)


for each_feature in FEATURES:
    register(each_feature)


# ----- the command line as a filter ------------------------------------------------------

LONG_SCHEDULE = ["schedule", "--amount", "100000", "--rate", "10", "--years", "2730", "--format", "csv"]


@cases.case
def a_reader_that_stops_early_ends_it_quietly():
    # 1.7 MB of CSV: far more than the pipe holds once the reader is gone.
    process = subprocess.Popen([ARGUMENTS.binary] + LONG_SCHEDULE, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, env=command_env())
    try:
        first = process.stdout.readline()
        process.stdout.close()
        complaint = process.communicate(timeout=30)[1]
        status = process.returncode
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    assert first == (FEATURES["schedule"]["columns"] + "\r\n").encode(), first
    assert complaint == b"", complaint
    assert status == 1, f"status {status}"


@cases.case
def a_full_disk_is_a_failure_with_its_cause():
    with open("/dev/full", "wb") as full:
        result = quorvel(*LONG_SCHEDULE, stdout=full)
    assert result.returncode == 1, f"status {result.returncode}"
    assert result.stderr == b"quorvel: cannot write to standard output: No space left on device\n", result.stderr


@cases.case
def many_cases_from_standard_input_with_one_bad_row():
    good = [entries for name, entries in TABLE if name == "schedule"]
    records = [",".join(entries[name] for name in FEATURES["schedule"]["entries"]) for entries in good]
    bad_line = 3  # the header is line 1
    records.insert(bad_line - 2, "5000,x,2")
    given = "amount,rate,years\n" + "\n".join(records) + "\n"
    result = quorvel("schedule", "--input", "-", "--format", "csv", stdin=given.encode())

    assert result.returncode == 1, f"status {result.returncode}"
    assert result.stderr == f'quorvel: schedule: line {bad_line}: --rate: "x" is not a number\n'.encode(), \
        result.stderr
    expected = "case," + FEATURES["schedule"]["columns"] + "\r\n"
    for number, record in enumerate(records, 1):
        if number == bad_line - 1:
            continue
        single = quorvel("schedule", *entry_options(dict(zip(FEATURES["schedule"]["entries"], record.split(",")))),
                         "--format", "csv").stdout.decode()
        expected += "".join(f"{number},{line}\r\n" for line in single.split("\r\n")[1:-1])
    assert result.stdout.decode() == expected, "the cases written differ from each case alone"


@cases.case
def a_number_with_a_comma_is_a_usage_error():
    result = quorvel("compare", "--rate", "5,5")
    assert result.returncode == 2, f"status {result.returncode}"
    assert result.stdout == b"", result.stdout
    assert result.stderr.decode().split("\n") == [
        'quorvel: compare: --rate: "5,5" is not a number', "Try 'quorvel compare --help'.", ""], result.stderr


# (arguments, the first line on standard error); the second names the help to read.
USAGE_ERRORS = [
    (["--versoin"], "quorvel: unknown option '--versoin'; did you mean '--version'?"),
    (["--print-to"], "quorvel: --print-to needs a value"),
    (["--print-to", "--version"], "quorvel: --print-to needs a value"),
    (["--print-to="], "quorvel: --print-to: the file name is empty"),
    (["-x"], "quorvel: unknown option '-x'"),
    (["shedule"], "quorvel: unknown subcommand 'shedule'; did you mean 'schedule'?"),
    (["project"], "quorvel: project: at least one of --start, --add, --rate, --inflation, --years or --withdraw "
                  "is needed"),
    (["compare", "--amount", "1", "--rate", "1", "--years", "1"],
     "quorvel: compare: --vary is needed: one of amount, rate, years"),
    (["compare", "--vary", "Rate", "--rate", "--amount", "1"], "quorvel: compare: --rate needs a value"),
    (["mortgage", "--amount", "1000", "--rate", "-5", "--amortization", "25"],
     'quorvel: mortgage: --rate: "-5" must be from 0 to 100 percent'),
]


@cases.case
def a_usage_error_names_what_is_wrong_and_the_help_to_read():
    failures = []
    for arguments, message in USAGE_ERRORS:
        result = quorvel(*arguments)
        subcommand = arguments[0] + " " if not arguments[0].startswith("-") and arguments[0] != "shedule" else ""
        expected = f"{message}\nTry 'quorvel {subcommand}--help'.\n".encode()
        if (result.returncode, result.stdout, result.stderr) != (2, b"", expected):
            failures.append(f"{arguments}: status {result.returncode}, {result.stdout[:80]!r}, {result.stderr!r}")
    assert not failures, "\n".join(failures)


@cases.case
def the_help_fits_eighty_columns_and_says_why_a_loan_has_two_answers():
    for subcommand in ([], ["compare"], ["schedule"]):
        result = quorvel(*subcommand, "--help")
        assert (result.returncode, result.stderr) == (0, b""), (subcommand, result)
        text = result.stdout.decode()
        wide = [line for line in text.split("\n") if len(line) > SCREEN_WIDTH]
        assert not wide, (subcommand, wide)
        paragraph = " ".join(text.split())
        assert "$350,000 at 5.09% over 25 years comes to $266,075.96 of interest in compare" in paragraph, text
        assert "Use mortgage for the figures a lender would give you." in paragraph, text


@cases.case
def many_cases_read_numbers_as_a_spreadsheet_writes_them():
    given = 'amount,rate,years\n"$350,000.00",5.09%,25\n350000,5.09,25\n'
    result = quorvel("schedule", "--input", "-", "--format", "csv", stdin=given.encode())
    assert (result.returncode, result.stderr) == (0, b""), (result.returncode, result.stderr)
    rows = read_csv(result.stdout, "schedule --input")[1:]
    first = [row[1:] for row in rows if row[0] == "1"]
    second = [row[1:] for row in rows if row[0] == "2"]
    assert len(first) == 300 and first == second, f"{len(first)} and {len(second)} rows"


cases.run()
