"""`quorvel tvm` against an independent model in 80-digit decimals
(tvm_model.py): every key solved, at the end and at the start of periods,
compounded as often as paid and not (Canadian semi-annual), at 0% and below,
for a fractional n; seeded random cases through --input; the refusals and
the usage errors with their statuses; JSON and the text for people.
"""

import csv
import io
import json
import os
import random
import subprocess
import sys
from decimal import Decimal

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import tvm_model as model  # noqa: E402
from harness import Cases, parse_arguments  # noqa: E402

ARGUMENTS = parse_arguments(__doc__)
cases = Cases()

COLUMNS = "n,rate,pv,pmt,fv,per_year,compounding,begin,solved,payments,periodic_rate".split(",")


def run(*words, stdin=None):
    return subprocess.run([ARGUMENTS.binary, "tvm", *words], input=stdin, capture_output=True, text=True, timeout=120)


def quorvel(*words, stdin=None):
    result = run(*words, stdin=stdin)
    assert (result.returncode, result.stderr) == (0, ""), (words, result.returncode, result.stderr)
    return result.stdout


def csv_rows(text):
    return list(csv.reader(io.StringIO(text)))


# (solve, figures given, per_year, compounding, begin): the key solved, and
# the others as typed.
TABLE = [
    ("pmt", {"n": "360", "rate": "6", "pv": "100000"}, 12, None, False),
    ("pmt", {"n": "300", "rate": "6", "pv": "100000"}, 12, 2, False),  # Canadian: semi-annual
    ("pmt", {"n": "260", "rate": "5.49", "pv": "350000", "fv": "-100000"}, 26, 2, True),
    ("fv", {"n": "120", "rate": "5", "pv": "0", "pmt": "-100"}, 12, None, False),
    ("fv", {"n": "120", "rate": "5", "pv": "-1000", "pmt": "-100"}, 12, None, True),
    ("fv", {"n": "40", "rate": "-2.5", "pv": "-5000", "pmt": "0"}, 4, None, False),  # a negative rate
    ("pv", {"n": "240", "rate": "4.2", "pmt": "1500", "fv": "0"}, 12, 365, False),
    ("pv", {"n": "36", "rate": "0", "pmt": "-250", "fv": "-1000"}, 12, None, False),  # i = 0
    ("n", {"rate": "6", "pv": "100000", "pmt": "-700"}, 12, None, False),
    ("n", {"rate": "7.25", "pv": "25000", "pmt": "-1000", "fv": "5000"}, 12, 2, True),
    ("n", {"rate": "0", "pv": "1000", "pmt": "-30"}, 12, None, False),
    ("n", {"rate": "-1", "pv": "1000", "pmt": "-30"}, 52, None, False),
    ("rate", {"n": "360", "pv": "100000", "pmt": "-599.55"}, 12, None, False),
    ("rate", {"n": "300", "pv": "100000", "pmt": "-639.81"}, 12, 2, False),
    ("rate", {"n": "60", "pv": "20000", "pmt": "-350", "fv": "0"}, 12, None, True),
    ("rate", {"n": "10", "pv": "1000", "pmt": "-90", "fv": "0"}, 1, None, False),  # a negative rate
    ("rate", {"n": "37.5", "pv": "-10000", "pmt": "0", "fv": "15000"}, 12, 4, False),  # n fractional
    ("pmt", {"n": "37.5", "rate": "4", "pv": "10000", "fv": "0"}, 12, None, True),
]


def words_of(solve, given, per_year, compounding, begin, with_solve=True):
    words = []
    for key, text in given.items():
        words += [f"--{key}", text]
    words += ["--per-year", str(per_year)]
    if compounding is not None:
        words += ["--compounding", str(compounding)]
    if begin:
        words.append("--begin")
    if with_solve:
        words += ["--solve", solve]
    return words


def expected_row(solve, given, per_year, compounding, begin):
    """The CSV row the model gives; None where a figure lies within a hair of a tie."""
    figures = {key: Decimal(given.get(key, "0")) for key in model.KEYS}
    value = model.solve(figures, solve, per_year, compounding, begin)
    if model.near_tie(value, solve):
        return None
    figures[solve] = value
    shown = {key: model.rounded(figures[key], key) for key in model.KEYS}
    rate = Decimal(shown["rate"])
    compounds = compounding or per_year
    periodic_percent = model.periodic(rate, compounds, per_year) * 100
    return [shown[k] for k in model.KEYS] + [
        str(per_year), str(compounds), "1" if begin else "0", solve, str(model.whole_payments(figures["n"])),
        model.rounded(periodic_percent, "rate")]


@cases.case
def every_key_solved_is_the_models():
    for case in TABLE:
        expected = expected_row(*case)
        assert expected is not None, ("the table's case lies on a tie", case)
        rows = csv_rows(quorvel(*words_of(*case), "--format", "csv"))
        assert rows == [COLUMNS, expected], (case, rows, expected)


@cases.case
def the_key_left_out_is_solved_without_naming_it():
    # fv left out beside one other is 0: the payment of a loan.
    rows = csv_rows(quorvel("--n", "360", "--rate", "6", "--pv", "100000", "--format", "csv"))
    assert rows[1][3] == "-599.55" and rows[1][8] == "pmt", rows
    # fv itself left out alone is solved.
    rows = csv_rows(quorvel("--n", "120", "--rate", "5", "--pv", "0", "--pmt", "-100", "--format", "csv"))
    assert rows[1][4] == "15528.23" and rows[1][8] == "fv", rows


@cases.case
def random_cases_through_input_are_the_models():
    generator = random.Random(26)
    records, expected = [], []
    for number in range(1, 121):
        solve = generator.choice(model.KEYS)
        per_year = generator.choice([1, 4, 12, 26, 52])
        compounding = generator.choice([None, 1, 2, 12, 365])
        begin = generator.random() < 0.3
        years = generator.uniform(0.5, 40)
        n = generator.choice([str(max(1, round(years * per_year))), f"{years * per_year:.3f}"])
        rate = f"{generator.uniform(-5, 25):.3f}"
        pv = f"{generator.uniform(1000, 500000):.2f}"
        fv = generator.choice(["0", f"{-generator.uniform(0, 100000):.2f}"])
        given = {"n": n, "rate": rate, "pv": pv, "fv": fv}
        if solve != "pmt":
            # A payment that clears the loan and more, from the model's own payment.
            figures = {key: Decimal(given[key]) for key in ("n", "rate", "pv", "fv")}
            figures["pmt"] = Decimal(0)
            payment = model.solve(figures, "pmt", per_year, compounding, begin)
            given["pmt"] = model.rounded(payment * Decimal(generator.uniform(0.9, 1.1)), "pmt")
        given.pop(solve, None)
        try:
            row = expected_row(solve, given, per_year, compounding, begin)
        except model.Refused:
            continue
        if row is None:
            continue
        records.append((f"loan {number}", solve, given, per_year, compounding, begin))
        expected.append([f"loan {number}"] + row)
    # One flag for the whole input: the cases at the start of periods run apart.
    for begin in (False, True):
        lines = ["case,solve,n,rate,pv,pmt,fv,per-year,compounding"]
        chosen = [r for r in records if r[5] == begin]
        for label, solve, given, per_year, compounding, _ in chosen:
            lines.append(",".join([label, solve] + [given.get(k, "") for k in model.KEYS] +
                                  [str(per_year), "" if compounding is None else str(compounding)]))
        words = ["--input", "-", "--format", "csv"] + (["--begin"] if begin else [])
        rows = csv_rows(quorvel(*words, stdin="\n".join(lines) + "\n"))
        want = [e for e, r in zip(expected, records) if r[5] == begin]
        assert rows[0] == ["case"] + COLUMNS, rows[0]
        mismatches = [(a, b) for a, b in zip(rows[1:], want) if a != b]
        assert len(rows) - 1 == len(want) and not mismatches, mismatches[:3]
    # A begin column instead, in every way a spreadsheet writes yes and no;
    # left empty, the command line's --begin.
    lines = ["case,solve,n,rate,pv,pmt,fv,per-year,compounding,begin"]
    for number, (label, solve, given, per_year, compounding, begin) in enumerate(records):
        said = (["1", "yes", "TRUE", ""] if begin else ["0", "no", " False "])[number % (4 if begin else 3)]
        lines.append(",".join([label, solve] + [given.get(k, "") for k in model.KEYS] +
                              [str(per_year), "" if compounding is None else str(compounding), said]))
    rows = csv_rows(quorvel("--input", "-", "--format", "csv", "--begin", stdin="\n".join(lines) + "\n"))
    mismatches = [(a, b) for a, b in zip(rows[1:], expected) if a != b]
    assert len(rows) - 1 == len(expected) and not mismatches, mismatches[:3]
    result = run("--input", "-", stdin="n,rate,pv,begin\n360,6,100000,maybe\n")
    assert result.stderr.startswith('quorvel: tvm: line 2: --begin: "maybe" is not one of 0, 1, no, yes, false, '
                                    'true'), result.stderr
    assert len(records) > 80, len(records)


@cases.case
def rates_of_flows_of_every_sign_are_found_or_refused_as_the_model():
    # Money both ways at random: flows with no rate, one, or two in the range,
    # n whole and fractional, at either end of the period.
    generator = random.Random(2026)
    seen = set()
    for begin in (False, True):
        lines, expected = ["n,pv,pmt,fv,per-year,compounding"], {}
        for line in range(2, 102):
            n = generator.choice(["2", "3", "5", "12", "2.5", "1.5", "0.7", "37.3"])
            pv, pmt, fv = (f"{generator.uniform(-1000, 1000):.2f}" for _ in range(3))
            per_year, compounding = generator.choice([1, 12]), generator.choice([None, 1, 4])
            lines.append(",".join([n, pv, pmt, fv, str(per_year), "" if compounding is None else str(compounding)]))
            figures = {"n": Decimal(n), "rate": Decimal(0), "pv": Decimal(pv), "pmt": Decimal(pmt), "fv": Decimal(fv)}
            try:
                rate = model.solve(figures, "rate", per_year, compounding, begin)
                expected[line] = None if model.near_tie(rate, "rate") else model.rounded(rate, "rate")
            except model.Refused as refusal:
                expected[line] = str(refusal)
        result = run("--input", "-", "--format", "csv", *(["--begin"] if begin else []), stdin="\n".join(lines) + "\n")
        written = iter(csv_rows(result.stdout)[1:])
        refusals = dict(line.split(": ", 3)[2:] for line in result.stderr.splitlines())
        for line, want in expected.items():
            said = refusals.get(f"line {line}")
            got = said if said else next(written)[2]
            seen.add(want if want in ("no rate", "more than one rate") else "a rate")
            if want in ("no rate", "more than one rate"):
                assert said and said.startswith(want), (line, lines[line - 1], want, got)
            elif want is not None:
                assert got == want, (line, lines[line - 1], want, got)
    assert seen == {"no rate", "more than one rate", "a rate"}, seen


@cases.case
def json_holds_the_entries_and_the_result():
    document = json.loads(quorvel("--n", "300", "--rate", "6", "--pv", "100000", "--compounding", "semi-annual",
                                  "--format", "json"))
    assert document["entries"]["pmt"] is None and document["entries"]["compounding"] == 2, document
    result = document["result"]
    assert (result["pmt"], result["solved"], result["payments"], result["periodic_rate"]) == (-639.81, "pmt", 300,
                                                                                              0.493862), result


@cases.case
def the_text_marks_the_solved_figure():
    lines = quorvel("--rate", "6", "--pv", "100000", "--pmt", "-599.55").split("\n")
    assert lines[0].split() == ["n", "360.000882", "(361", "payments)", "<-", "solved"], lines
    assert lines[3].split() == ["pmt", "-599.55"], lines
    assert "Periodic rate 0.500000%" in lines, lines
    assert "Compounding   twice a year" in quorvel("--n", "10", "--pv", "1", "--rate", "5", "--compounding", "2")


@cases.case
def many_cases_read_side_by_side_within_80_columns():
    text = quorvel("--input", "-", stdin="case,n,rate,pv,pmt,begin,compounding\nx,360,6,100000,,,\n"
                                         "semi,300,6,100000,,1,semi-annual\n,,5,100000,-599.55,,\n")
    assert text.split("\n") == [
        "         n      Rate         PV       PMT         FV P/yr C/yr At    Solved Case",
        "360.000000  6.000000  100000.00   -599.55       0.00   12   12 end   pmt    x",
        "300.000000  6.000000  100000.00   -636.66       0.00   12    2 start pmt    semi",
        "285.552681  5.000000  100000.00   -599.55       0.00   12   12 end   n      3",
        ""], text


# (words, status, the start of the message after "quorvel: tvm: ")
REFUSALS = [
    (["--rate", "6", "--pv", "100000", "--pmt", "-400"], 1,
     "the payment -400.00 does not cover the interest of 500.00 a period"),
    (["--n", "0", "--rate", "6", "--pv", "100000"], 1, "--n: the number of payments must be more than 0"),
    (["--n", "360", "--rate", "6", "--pv", "100000", "--per-year", "0"], 1, "--per-year: there must be"),
    (["--n", "2", "--pv", "-100", "--pmt", "230", "--fv", "-362", "--per-year", "1"], 1,
     "more than one rate from -100% to 10,000%"),
    # All received: only a sign wrong could make a rate balance it.
    (["--n", "12", "--pv", "100", "--pmt", "10", "--fv", "10"], 1,
     "no rate from -100% to 10,000% balances these figures: check the signs (money received +, paid -)\n"),
    # Signs right, the rate past an end of the range; and the ends unable to tell.
    (["--n", "360", "--pv", "100000", "--pmt", "-833333.34"], 1,
     "no rate from -100% to 10,000% balances these figures; one above 10,000% does\n"),
    (["--n", "1", "--pv", "100", "--fv", "-50", "--solve", "rate"], 1,
     "no rate from -100% to 10,000% balances these figures; one below -100% does\n"),
    (["--n", "2", "--pv", "-100", "--pmt", "230", "--fv", "-363", "--per-year", "1"], 1,
     "no rate from -100% to 10,000% balances these figures\n"),
    (["--n", "360", "--rate", "6", "--pv", "1", "--compounding", "0"], 1,
     "--compounding: interest must compound at least once a year\n"),
    # (1+i)^-n underflows: the future value would be beyond any figure.
    (["--n", "1000000", "--rate", "9999", "--pv", "1", "--solve", "fv"], 1, "the figure that balances these is 10^15"),
    (["--n", "360", "--rate", "6"], 2, "--pv, --pmt and --fv are left out"),
    (["--n", "360", "--rate", "6", "--pv", "1", "--pmt", "1", "--fv", "1"], 2, "every figure is given"),
    (["--n", "360", "--rate", "6", "--pv", "1", "--solve", "pv"], 2, "--solve pv: --pv is given too"),
    (["--pv", "100000", "--solve", "pmt"], 2, "--n and --rate are needed to solve pmt"),
    # Each figure that is no number is shown numbers of its own kind.
    (["--n", "360", "--rate", "6", "--pv", "1e5"], 2, '--pv: "1e5" is not a number, such as 1500, -599.55 or 0.25\n'),
    (["--n", "120", "--pv", "-1000", "--pmt", "-100", "--rate", "1e6"], 2,
     '--rate: "1e6" is not a rate in percent, such as 6, -1.5 or 5.49\n'),
    (["--n", "thirty", "--rate", "6", "--pv", "1"], 2, '--n: "thirty" is not a number, such as 360 or 37.5\n'),
    # Money is whole cents; n and the rate keep their decimals.
    (["--n", "360", "--rate", "6", "--pv", "100000", "--pmt", "-599.5505"], 2,
     '--pmt: "-599.5505" has more than two decimal places\n'),
    (["--n", "360.5", "--rate", "6.125", "--pv", "0.001"], 2, '--pv: "0.001" has more than two decimal places\n'),
    (["--n", "360", "--rate", "6", "--pv", "1", "--begin=1"], 2, "--begin takes no value\n"),
    (["--n", "360", "--rate", "6", "--pv", "1", "--compounding", "yearly"], 2,
     '--compounding: "yearly" must be a whole number from 1 to 1000000, or one of annual, semi-annual'),
    (["--n", "360", "--rate", "6", "--pv", "1", "--solve", "x"], 2, '--solve: "x" is not one of n, rate, pv'),
]


@cases.case
def impossible_questions_and_usage_errors_are_named():
    for words, status, message in REFUSALS:
        result = run(*words)
        assert result.returncode == status and result.stdout == "", (words, result)
        assert result.stderr.startswith("quorvel: tvm: " + message), (words, result.stderr)


@cases.case
def a_refused_case_of_many_is_named_and_the_rest_written():
    text = "case,n,rate,pv,pmt\nfine,360,6,100000,\nshort,,6,100000,-400\n"
    result = run("--input", "-", "--format", "csv", stdin=text)
    assert result.returncode == 1, result
    assert csv_rows(result.stdout)[1:] == [["fine", "360.000000", "6.000000", "100000.00", "-599.55", "0.00", "12",
                                            "12", "0", "pmt", "360", "0.500000"]], result.stdout
    assert result.stderr == ("quorvel: tvm: line 3: the payment -400.00 does not cover the interest of 500.00 a "
                             "period\n"), result.stderr


cases.run()
