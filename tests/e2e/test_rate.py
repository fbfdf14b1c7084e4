"""`quorvel rate`: a nominal rate as an effective annual rate and a rate a
payment, and the reverse, against the exact values; and, where gnumeric is
installed, the spreadsheet peer on a few hundred random cases.

    python3 tests/e2e/test_rate.py --binary build/quorvel
"""

import csv
import io
import json
import os
import random
import shutil
import subprocess
import sys
from decimal import Decimal, localcontext

from harness import Cases, parse_arguments

TESTS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, TESTS)

import spreadsheet_peer as peer  # noqa: E402

ARGUMENTS = parse_arguments(__doc__)
cases = Cases()


def quorvel(*words, stdin=None, status=0):
    result = subprocess.run([ARGUMENTS.binary, "rate", *words], input=stdin, capture_output=True, text=True,
                            timeout=60)
    assert result.returncode == status, (words, result.returncode, result.stderr)
    return result.stdout if status == 0 else result.stderr


def csv_rows(text):
    return list(csv.DictReader(io.StringIO(text)))


def exact_periodic(rate, compounding, per_year):
    with localcontext() as context:
        context.prec = peer.DIGITS
        return 100 * peer.periodic_rate(rate, compounding, per_year)


@cases.case
def textbook_rates_and_the_four_frequencies():
    rows = csv_rows(quorvel("--rate", "6", "--compounding", "semi-annual", "--format", "csv"))
    assert [(r["frequency"], r["per_year"], r["periodic_rate"]) for r in rows] == [
        ("monthly", "12", "0.493862"), ("semi-monthly", "24", "0.246627"), ("bi-weekly", "26", "0.227634"),
        ("weekly", "52", "0.113752")], rows
    assert {(r["nominal_rate"], r["compounding"], r["effective_annual_rate"]) for r in rows} == {
        ("6.000000", "2", "6.090000")}, rows
    # Compounded as often as paid, the periodic rate is the exact share of the annual rate.
    row, = csv_rows(quorvel("--rate", "5.49", "--per-year", "12", "--format", "csv"))
    assert (row["compounding"], row["periodic_rate"], row["effective_annual_rate"]) == ("12", "0.457500", "5.630271"), row
    row, = csv_rows(quorvel("--effective", "6.09", "--compounding", "2", "--per-year", "12", "--format", "csv"))
    assert (row["nominal_rate"], row["periodic_rate"]) == ("6.000000", "0.493862"), row


@cases.case
def random_rates_are_the_exact_values_rounded():
    draw = random.Random(2)
    compared = 0
    for _ in range(150):
        compounding = draw.choice([1, 2, 4, 12, 24, 26, 52, 365, 7])
        per_year = draw.choice([1, 2, 12, 24, 26, 52, 365, 5])
        percent = f"{draw.randint(-50_000, 3_000_000) / 100_000:.5f}"
        effective = draw.random() < 0.4
        given = ["--effective" if effective else "--rate", percent]
        row, = csv_rows(quorvel(*given, "--compounding", str(compounding), "--per-year", str(per_year),
                                "--format", "csv"))
        kind = "nominal" if effective else "effect"
        case = peer.Case("1", kind, {"rate": "" if effective else percent, "effective": percent if effective else ""},
                         compounding, compounding)
        column = "nominal_rate" if effective else "effective_annual_rate"
        with localcontext() as context:
            context.prec = peer.DIGITS
            annual = percent if not effective else peer.exact_figure(case)
            periodic = (peer.periodic_rate(percent, 1, per_year) * 100 if effective
                        else exact_periodic(annual, compounding, per_year))
        for value, shown in ((peer.exact_figure(case), row[column]), (periodic, row["periodic_rate"])):
            if peer.near_a_tie(value, peer.MILLIONTH):
                continue
            compared += 1
            assert Decimal(shown) == peer.rounded(value, peer.MILLIONTH), (given, compounding, per_year, value, row)
    assert compared > 250, compared


@cases.case
def text_json_and_many_cases():
    assert quorvel("--rate", "6", "--compounding", "2", "--per-year", "1").startswith(
        "Nominal annual rate      6.000000%, compounded twice a year (semi-annual)\n")
    text = quorvel("--rate", "-1.5", "--compounding", "monthly", "--per-year", "26")
    assert text == ("Nominal annual rate      -1.500000%, compounded 12 times a year (monthly)\n"
                    "Effective annual rate    -1.489730%\n\n"
                    "Payments a year          Periodic rate\n"
                    "26 (bi-weekly)           -0.057712%\n"), text
    document = json.loads(quorvel("--effective", "5", "--format", "json"), parse_float=str)
    assert document["entries"] == {"rate": None, "effective": "5.000000", "compounding": 12, "per_year": None}, document
    assert [row["per_year"] for row in document["rows"]] == [12, 24, 26, 52], document
    many = csv_rows(quorvel("--input", "-", "--per-year", "12", "--format", "csv",
                            stdin="case,rate,effective,compounding\nbank,5.49,,semi-annual\n,,5.565350,2\n"))
    assert [(r["case"], r["nominal_rate"], r["effective_annual_rate"]) for r in many] == [
        ("bank", "5.490000", "5.565350"), ("2", "5.490000", "5.565350")], many
    # As text, each case after a blank line and its label.
    text = quorvel("--input", "-", "--per-year", "12", stdin='case,rate\nbank,6\n"home, too",6\n')
    assert text.split("\n")[:3] == ["", "Case bank", "Nominal annual rate      6.000000%, compounded 12 times a "
                                                   "year (monthly)"], text
    assert text.count("\n\nCase ") == 1 and "\n\nCase home, too\nNominal annual rate" in text, text


@cases.case
def refusals_say_why():
    assert quorvel("--rate", "-300", "--compounding", "2", status=2).startswith(
        "quorvel: rate: --rate: \"-300\" must be above -200% for 2 compoundings a year\n")
    assert quorvel("--rate", "10000", "--compounding", "daily", status=1) == (
        "quorvel: rate: a rate of 9,000,000,000% or more cannot be shown\n")
    assert quorvel(status=2).startswith("quorvel: rate: --rate or --effective is needed\n")
    # Refused as tvm refuses them, with the same status and words.
    for words, message in ((["--compounding", "0"], "--compounding: interest must compound at least once a year"),
                           (["--per-year", "0"], "--per-year: there must be at least 1 payment a year")):
        for output in ("text", "csv"):
            assert quorvel("--rate", "6", *words, "--format", output, status=1) == f"quorvel: rate: {message}\n"


@cases.case
def the_spreadsheet_agrees():
    if not shutil.which("ssconvert"):
        print("skipped: no ssconvert (gnumeric, which scripts/setup bench installs)")
        return
    functions = list(peer.RATE_FUNCTIONS)
    has_tvm = subprocess.run([ARGUMENTS.binary, "tvm", "--help"], capture_output=True).returncode == 0
    if has_tvm:
        # The savings plans have a run of their own, in test_save.
        functions = [f for f in peer.FUNCTIONS if f != peer.SAVE_FUNCTION]
    else:
        print("this build has no tvm: PV, FV, PMT, NPER and RATE left out")
    result = subprocess.run([sys.executable, os.path.join(TESTS, "spreadsheet_peer.py"), "--quorvel",
                             ARGUMENTS.binary, "--cases", "350", "--functions", ",".join(functions)],
                            capture_output=True, text=True, timeout=240)
    assert result.returncode == 0, result.stdout + result.stderr
    print(result.stdout.strip().splitlines()[-1])


cases.run()
