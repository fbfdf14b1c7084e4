"""`quorvel save` against an independent whole-cent model
(savings_plan_model.py): every row, year and summary for every frequency,
compounded as often as deposited and not, deposits at the end and the
start, with inflation; the deposit for a target (a cent less falls short,
and a target met to the cent); the periods until a deposit reaches a
target; the refusals and usage errors with their statuses; many cases
through --input; JSON, the text for people and the report; and beside a
spreadsheet's FV (tests/spreadsheet_peer.py), where gnumeric is installed.
"""

import csv
import io
import json
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import savings_plan_model as model  # noqa: E402
from harness import Cases, parse_arguments, run_subcommand, subcommand_output  # noqa: E402

ARGUMENTS = parse_arguments(__doc__)
cases = Cases()

Plan = model.Plan


def run(*words, stdin=None):
    return run_subcommand(ARGUMENTS.binary, "save", *words, stdin=stdin)


def quorvel(*words, stdin=None):
    return subcommand_output(ARGUMENTS.binary, "save", *words, stdin=stdin)


def csv_rows(text):
    return list(csv.reader(io.StringIO(text)))


def dollars(cents):
    if cents is None:
        return ""
    sign = "-" if cents < 0 else ""
    return f"{sign}{abs(cents) // 100}.{abs(cents) % 100:02d}"


def words_of(plan, years=None, target=None, deposit=True):
    words = ["--rate", plan.rate, "--start", dollars(plan.start), "--frequency", plan.frequency]
    if years is not None:
        words += ["--years", str(years)]
    if deposit:
        words += ["--deposit", dollars(plan.deposit)]
    if target is not None:
        words += ["--target", dollars(target)]
    if plan.compounding:
        words += ["--compounding", plan.compounding]
    if plan.begin:
        words.append("--begin")
    if plan.inflation is not None:
        words += ["--inflation", plan.inflation]
    return words


def row_cells(row):
    return [str(row.number), str(row.year), dollars(row.deposit), dollars(row.interest), dollars(row.balance),
            dollars(row.real)]


def summary_cells(figures):
    deposit, count, deposited, interest, final, real = figures
    return [dollars(deposit), str(count), dollars(deposited), dollars(interest), dollars(final), dollars(real)]


# (plan, years): every frequency; compounded as often as deposited, less
# often and more often (daily); at the end and at the start; a negative
# rate; inflation, and deflation.
PLANS = [
    (Plan(0, 500_00, "4", frequency="monthly"), 15),
    (Plan(1_000_00, 250_00, "5.25", frequency="semi-monthly", compounding="monthly"), 3),
    (Plan(2_500_00, 200_00, "3.9", frequency="bi-weekly", compounding="semi-annual", begin=True), 4),
    (Plan(0, 50_00, "2.75", frequency="weekly", compounding="daily", inflation="2.1"), 2),
    (Plan(10_000_00, 1_500_00, "6", frequency="quarterly", compounding="annual", begin=True, inflation="3"), 10),
    (Plan(5_000_00, 6_000_00, "7.3", frequency="annual", compounding="quarterly"), 25),
    (Plan(20_000_00, 100_00, "-1.5", frequency="monthly", inflation="-0.5"), 5),
    (Plan(0, 123_45, "0", frequency="bi-weekly", begin=True), 1),
]


def with_periods(plan, years):
    plan.periods = years * plan.per_year
    return plan


@cases.case
def every_row_year_and_summary_is_the_models():
    for plan, years in PLANS:
        plan = with_periods(plan, years)
        words = words_of(plan, years)
        rows = csv_rows(quorvel(*words, "--format", "csv"))
        assert rows[0] == ["period", "year", "deposit", "interest", "balance", "real_balance"], rows[0]
        assert rows[1:] == [row_cells(r) for r in model.periods(plan)], words
        yearly = csv_rows(quorvel(*words, "--yearly", "--format", "csv"))
        assert yearly[1:] == [row_cells(r) for r in model.years(plan)], words
        summary = csv_rows(quorvel(*words, "--summary", "--format", "csv"))
        assert summary == [["deposit", "periods", "total_deposited", "total_interest", "final_balance",
                            "final_real_balance"], summary_cells(model.summary(plan))], (words, summary)


# (plan, years, target): the deposit asked for. A 0% plan whose target the
# answer meets to the cent, and one the start alone reaches.
TARGETS = [
    (Plan(0, 0, "4"), 15, 100_000_00),
    (Plan(5_000_00, 0, "4", begin=True), 15, 100_000_00),
    (Plan(0, 0, "5.49", frequency="bi-weekly", compounding="semi-annual"), 10, 250_000_00),
    (Plan(0, 0, "3", frequency="weekly", compounding="daily", begin=True), 5, 20_000_00),
    (Plan(0, 0, "5", frequency="semi-monthly", compounding="quarterly"), 3, 12_345_67),
    (Plan(1_000_00, 0, "6", frequency="quarterly", compounding="annual"), 20, 1_000_000_00),
    (Plan(0, 0, "2", frequency="annual"), 30, 1_00),
    (Plan(1_000_00, 0, "-3"), 10, 50_000_00),
    (Plan(0, 0, "0", frequency="monthly"), 1, 1_200_00),
    (Plan(100_000_00, 0, "4"), 1, 100_000_00),
    (Plan(0, 0, "-50"), 1, 999_999_999_999_90),
]


@cases.case
def the_deposit_for_a_target_is_the_least_that_reaches_it():
    for plan, years, target in TARGETS:
        plan = with_periods(plan, years)
        deposit = model.deposit_for_target(plan, target)
        words = words_of(plan, years, target=target, deposit=False)
        summary = csv_rows(quorvel(*words, "--summary", "--format", "csv"))[1]
        plan.deposit = deposit
        assert summary == summary_cells(model.summary(plan)), (words, summary, deposit)
        # As a plan of its own, the answer reaches the target and a cent less does not.
        given = lambda cents: words_of(Plan(plan.start, cents, plan.rate, 0, plan.frequency, plan.compounding,
                                            plan.begin), years)
        final = int(csv_rows(quorvel(*given(deposit), "--summary", "--format", "csv"))[1][4].replace(".", ""))
        assert final >= target, (words, final)
        if deposit > 0:
            short = csv_rows(quorvel(*given(deposit - 1), "--summary", "--format", "csv"))[1]
            assert int(short[4].replace(".", "")) < target, (words, short)
    # 12 deposits of 100.00 at 0% are 1,200.00 to the cent.
    assert model.deposit_for_target(with_periods(Plan(0, 0, "0"), 1), 1_200_00) == 100_00


# (plan, target): the periods until the deposit reaches it.
PERIODS = [
    Plan(0, 500_00, "4"),
    Plan(10_000_00, 1_000_00, "5", frequency="bi-weekly", compounding="semi-annual", begin=True),
    Plan(0, 25_00, "1.5", frequency="weekly", compounding="daily"),
    Plan(0, 5_000_00, "8", frequency="annual", compounding="monthly", inflation="2"),
    Plan(0, 100_00, "0", frequency="quarterly"),
]


@cases.case
def the_periods_to_a_target_are_the_models():
    for plan, target in zip(PERIODS, [100_000_00, 75_000_00, 5_000_00, 1_000_000_00, 1_000_00]):
        count = model.periods_to_target(plan, target)
        plan.periods = count
        words = words_of(plan, target=target)
        rows = csv_rows(quorvel(*words, "--format", "csv"))
        assert rows[1:] == [row_cells(r) for r in model.periods(plan)], words
        assert int(rows[-1][4].replace(".", "")) >= target > int(rows[-2][4].replace(".", "")), rows[-2:]
        summary = csv_rows(quorvel(*words, "--summary", "--format", "csv"))[1]
        assert summary == summary_cells(model.summary(plan)), (words, summary)
    # A start at the target already takes no period.
    assert csv_rows(quorvel("--rate", "4", "--start", "500", "--deposit", "1", "--target", "500", "--summary",
                            "--format", "csv"))[1] == ["1.00", "0", "0.00", "0.00", "500.00", ""]


REFUSALS = [
    (["--rate", "-12", "--deposit", "10", "--target", "2000"], 1,
     "a deposit of $10.00 never brings the balance to $2,000.00 within 100 years: after them it is $999.50"),
    (["--rate", "0", "--deposit", "0", "--target", "1"], 1, "a deposit of $0.00 never brings the balance to $1.00"),
    (["--rate", "-50", "--years", "1", "--frequency", "annual", "--compounding", "annual", "--begin", "--target",
      "999999999999.99"], 1, "no deposit up to $999,999,999,999.99 brings the balance to $999,999,999,999.99"),
    # A target that the least deposit, or the deposit given, reaches only past the largest balance.
    (["--rate", "-50", "--years", "1", "--target", "999999999999.99"], 1,
     "the balance that reaches the target $999,999,999,999.99 passes $999,999,999,999.99, the largest worked out, "
     "in period 12; give a smaller target\n"),
    (["--rate", "4", "--deposit", "100000000000", "--target", "999999999999.99"], 1,
     "the balance that reaches the target $999,999,999,999.99 passes $999,999,999,999.99, the largest worked out, "
     "in period 10; give a smaller target\n"),
    (["--rate", "100", "--years", "100", "--start", "1000000", "--compounding", "annual"], 1,
     "the balance passes $999,999,999,999.99 in period"),
    (["--rate", "0", "--years", "100", "--start", "1000000", "--inflation", "-50"], 1,
     "the balance in today's dollars passes $999,999,999,999.99 in period 240"),
    (["--years", "5"], 2, "--rate is needed"),
    (["--rate", "4"], 2, "--years is needed, or --deposit and --target both"),
    (["--rate", "4", "--deposit", "5"], 2, "--years is needed, or --deposit and --target both"),
    (["--rate", "4", "--years", "5", "--deposit", "1", "--target", "5"], 2,
     "--deposit and --target together are asked without --years"),
    (["--rate", "-100", "--years", "1"], 2, '--rate: "-100" must be above -100 and at most 100 percent'),
    (["--rate", "100.01", "--years", "1"], 2, '--rate: "100.01" must be above -100'),
    (["--rate", "4", "--years", "1", "--inflation", "x"], 2, '--inflation: "x" is not a rate in percent'),
    (["--rate", "4", "--years", "101"], 2, '--years: "101" must be a whole number from 1 to 100 years'),
    (["--rate", "4", "--years", "1", "--deposit", "1.005"], 2, '--deposit: "1.005" has more than two decimal places'),
    (["--rate", "4", "--years", "1", "--start", "-1"], 2, '--start: "-1" must not be negative'),
    (["--rate", "4", "--years", "1", "--target", "0"], 2, '--target: "0" must be more than 0'),
    (["--rate", "4", "--years", "1", "--frequency", "daily"], 2, '--frequency: "daily" is not one of monthly'),
    (["--rate", "4", "--years", "1", "--compounding", "weekly"], 2, '--compounding: "weekly" is not one of annual'),
]


@cases.case
def refusals_and_usage_errors_are_named():
    for words, status, message in REFUSALS:
        result = run(*words, "--format", "csv", "--summary")
        assert result.returncode == status, (words, result)
        assert result.stderr.startswith("quorvel: save: " + message), (words, result.stderr)


@cases.case
def many_plans_through_input_and_a_bad_one_named():
    text = ("case,rate,years,deposit,target,frequency\n"
            "a,4,15,,100000,monthly\n"
            "b,4,,500,100000,\n"
            "bad,4,15,500,100000,\n"
            "c,5%,2,\"$1,000\",,quarterly\n")
    result = run("--input", "-", "--summary", "--format", "csv", stdin=text)
    assert result.returncode == 1, result
    rows = csv_rows(result.stdout)
    expected = [
        ["a"] + summary_cells(model.summary(with_periods(
            Plan(0, model.deposit_for_target(with_periods(Plan(0, 0, "4"), 15), 100_000_00), "4"), 15))),
        ["b"] + summary_cells(model.summary(Plan(0, 500_00, "4", model.periods_to_target(Plan(0, 500_00, "4"),
                                                                                         100_000_00)))),
        ["c"] + summary_cells(model.summary(with_periods(Plan(0, 1_000_00, "5", frequency="quarterly"), 2))),
    ]
    assert rows[0][0] == "case" and rows[1:] == expected, rows
    assert result.stderr.startswith("quorvel: save: line 4: --deposit and --target together"), result.stderr
    # A begin column says when each plan deposits, as a spreadsheet writes yes
    # and no; left empty, the command line's --begin.
    text = "case,rate,years,target,begin\nend,4,15,100000,no\nstart,4,15,100000, TRUE \nflag,4,15,100000,\n"
    rows = csv_rows(quorvel("--input", "-", "--summary", "--format", "csv", "--begin", stdin=text))
    starts = [False, True, True]
    expected = []
    for label, begin in zip(["end", "start", "flag"], starts):
        deposit = model.deposit_for_target(with_periods(Plan(0, 0, "4", begin=begin), 15), 100_000_00)
        expected.append([label] + summary_cells(model.summary(with_periods(Plan(0, deposit, "4", begin=begin), 15))))
    assert rows[1:] == expected and expected[0] != expected[1], rows
    result = run("--input", "-", "--summary", stdin="rate,years,begin\n4,15,maybe\n")
    assert result.returncode == 1 and result.stderr.startswith(
        'quorvel: save: line 2: --begin: "maybe" is not one of 0, 1, no, yes, false, true'), result


@cases.case
def json_text_and_the_report_give_the_same_figures():
    plan = with_periods(Plan(0, 0, "4", inflation="2"), 15)
    words = words_of(plan, 15, target=100_000_00, deposit=False)
    plan.deposit = model.deposit_for_target(plan, 100_000_00)
    summary = model.summary(plan)
    document = json.loads(quorvel(*words, "--yearly", "--format", "json"))
    assert [row["balance"] for row in document["rows"]] == [float(dollars(r.balance)) for r in model.years(plan)]
    assert document["summary"]["final_real_balance"] == float(dollars(summary[5])), document["summary"]
    assert document["entries"]["deposit"] is None and document["entries"]["target"] == 100000, document["entries"]
    text = quorvel(*words, "--yearly")
    with_commas = lambda cents: f"${cents // 100:,}.{cents % 100:02d}"
    assert f"Deposit               {with_commas(plan.deposit)} each period, the least that reaches the target" in text
    assert f"In today's dollars    {with_commas(summary[5])}\n" in text, text
    rows = [line for line in text.splitlines() if line[:14].split() and line[:14].split()[0].isdigit()]
    assert [line.split()[0] for line in rows] == [str(r.number) for r in model.years(plan)], text
    page = quorvel(*words, "--format", "html")
    assert "<svg" in page and "In today" in page, page[:2000]
    # A plan of 15 years shows a row a year, each the year's last period.
    shown = [line for line in page.splitlines() if line.startswith('<tr><td class="n">')]
    assert [line.split("</td>")[0].split(">")[-1] for line in shown] == [str(r.number) for r in model.years(plan)]
    assert [line.split("</td>")[4].split(">")[-1] for line in shown] == [dollars(r.balance) for r in model.years(plan)]


@cases.case
def the_spreadsheet_agrees_within_a_cent_a_period():
    if not shutil.which("ssconvert"):
        print("skipped: no ssconvert (gnumeric, which scripts/setup bench installs)")
        return
    peer = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "spreadsheet_peer.py")
    result = subprocess.run([sys.executable, peer, "--quorvel", ARGUMENTS.binary, "--cases", "200", "--seed", "27",
                             "--functions", "save"], capture_output=True, text=True, timeout=240)
    assert result.returncode == 0, result.stdout + result.stderr
    print(result.stdout.strip().splitlines()[-1])


cases.run()
