"""`quorvel mortgage` against a model of the lender's rules of our own
(lender_model.py, exact rational arithmetic): every row, every year and the
summary to the cent, in CSV and JSON, for a table of mortgages; the
amortization's last payment, which ends it on time; many offers through
--input --summary, in CSV and side by side in text; the textbook payments in
the text for people.
"""

import csv
import io
import json
import os
import random
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import lender_model as model  # noqa: E402
from harness import Cases, parse_arguments  # noqa: E402

ARGUMENTS = parse_arguments(__doc__)
cases = Cases()

M = model.Mortgage
# Each frequency, both compoundings, 0% and 25%, 1 and 40 years, prepayments
# that pay the loan off early, a lump sum larger than the balance.
TABLE = [
    M(10000000, "6", 25),
    M(20000000, "7.5", 15, "bi-weekly"),
    M(20000000, "7.5", 15, "accelerated-bi-weekly", term=5),  # half of 1,841.03: a half cent
    M(35000000, "4.79", 30, "semi-monthly", "monthly", term=3),
    M(50000000, "25", 40, "weekly", extra=2500),
    M(12345678, "0", 20, "accelerated-bi-weekly", annual=500000),
    M(99999, "25", 1, "monthly", "monthly"),
    M(80000000, "3.25", 40, "accelerated-weekly", "monthly", term=10, extra=10000, annual=1000000,
      lumps=[(5000000, 52), (2500000, 52), (100, 7)]),
    M(30000000, "5.5", 25, "bi-weekly", lumps=[(100000000000, 130)]),
    M(150000, "0.01", 1, "weekly", "semi-annual", term=1),
    # The regular payment a little short: the 360th payment clears what a 361st would.
    M(35000000, "4.89", 30),
    M(40000000, "5.25", 25, term=25),  # a term as long as the amortization ends at 0.00
    # A quarter of the monthly 0.05 rounds down: 52 payments pay less than 12 would, so the last is larger.
    M(60, "0", 1, "accelerated-weekly"),
]


def arguments(m):
    words = ["mortgage", "--amount", f"{m.amount // 100}.{m.amount % 100:02d}", "--rate", m.rate,
             "--amortization", str(m.years), "--frequency", m.frequency, "--compounding", m.compounding]
    if m.term is not None:
        words += ["--term", str(m.term)]
    if m.extra:
        words += ["--extra", dollars(m.extra)]
    if m.annual:
        words += ["--annual-lump-sum", dollars(m.annual)]
    for amount, after in m.lumps:
        words += ["--lump-sum", f"{dollars(amount)}@{after}"]
    return words


def dollars(cents):
    return f"{cents // 100}.{cents % 100:02d}"


def quorvel(*words, stdin=None):
    result = subprocess.run([ARGUMENTS.binary, *words], input=stdin, capture_output=True, text=True, timeout=60)
    assert (result.returncode, result.stderr) == (0, ""), (words, result.returncode, result.stderr)
    return result.stdout


def csv_rows(text):
    return list(csv.reader(io.StringIO(text)))


def cells(row):
    """The model's figures as the CSV writes them: cents as dollars, None empty."""
    return ["" if x is None else str(x) for x in row]


def money_columns(values, money):
    return [dollars(v) if i in money and v is not None else v for i, v in enumerate(values)]


SUMMARY_MONEY = {0, 1, 5, 6, 7, 8, 9, 14}
OFFER_COLUMNS = "amount,rate,amortization,frequency,compounding,term".split(",")


def offer(m):
    """The entries a summary's CSV row begins with."""
    return [dollars(m.amount), m.rate, str(m.years), m.frequency, m.compounding, "" if m.term is None else str(m.term)]


TERM_COLUMNS = "term,start_payment,rate,years,payment,interest,principal,prepayment,balance".split(",")


def term_rows(m):
    """The model's terms as the CSV of --terms writes them; none without a term."""
    if m.term is None:
        return []
    return [[str(t), str(start), rate, str(years)] + [dollars(x) for x in figures]
            for t, start, rate, years, *figures in model.terms(m)]


def summary_row(m):
    return offer(m) + cells(money_columns(list(model.summary(m)), SUMMARY_MONEY))


@cases.case
def every_row_year_and_summary_is_the_models():
    for m in TABLE:
        words = arguments(m)
        rows = csv_rows(quorvel(*words, "--format", "csv"))
        assert rows[0] == "payment_number,year,payment,interest,principal,prepayment,balance".split(",")
        expected = [cells(money_columns([p.number, p.year, p.payment, p.interest, p.principal, p.prepayment,
                                         p.balance], {2, 3, 4, 5, 6})) for p in model.payments(m)]
        assert rows[1:] == expected, (words, next(
            (i, a, b) for i, (a, b) in enumerate(zip(rows[1:], expected)) if a != b) if rows[1:] != expected else None)

        years = csv_rows(quorvel(*words, "--yearly", "--format", "csv"))
        assert years[0] == "year,payments,interest,principal,prepayment,balance".split(",")
        assert years[1:] == [cells(money_columns(list(y), {2, 3, 4, 5})) for y in model.years(m)], words

        summary = csv_rows(quorvel(*words, "--summary", "--format", "csv"))
        assert summary[0][:6] == OFFER_COLUMNS and summary[0][6:8] == ["payment", "last_payment"], summary[0]
        assert summary[1:] == [summary_row(m)], (words, summary[1:], summary_row(m))

        # Numbers kept as the digits written.
        document = json.loads(quorvel(*words, "--format", "json"), parse_float=str, parse_int=str)
        assert [[row[c] for c in rows[0]] for row in document["rows"]] == rows[1:], words
        terms = document["summary"].pop("terms")
        assert terms == [dict(zip(TERM_COLUMNS, row)) for row in term_rows(m)], (words, terms)
        shown = {k: "" if v is None else v for k, v in document["summary"].items()}
        # The summary names the amount too, which its CSV row has among the offer's entries.
        assert list(shown) == ["amount"] + summary[0][6:], (words, shown)
        assert list(shown.values()) == [dollars(m.amount)] + summary_row(m)[6:], (words, shown)
        assert document["entries"]["lump_sums"] == [f"{dollars(x)}@{k}" for x, k in m.lumps], document["entries"]


@cases.case
def the_columns_add_up_to_the_summary():
    for m in TABLE:
        rows = csv_rows(quorvel(*arguments(m), "--format", "csv"))[1:]
        total = [sum(round(float(r[i]) * 100) for r in rows) for i in (2, 3, 4, 5)]
        payment, last, count, _, _, interest, paid = model.summary(m)[:7]
        assert total[1] == interest and total[2] + total[3] == m.amount and total[0] + total[3] == paid, m
        assert rows[-1][6] == "0.00" and len(rows) == count and rows[0][2] == dollars(payment), m
        assert rows[-1][2] == dollars(last), m


@cases.case
def the_amortization_ends_on_time():
    generator = random.Random(25)
    # Without prepayments every frequency but the accelerated ones takes exactly n x years payments,
    # the last one whatever clears the balance; the accelerated ones end years sooner.
    for _ in range(12):
        m = M(generator.randrange(5000000, 100000000), f"{generator.randrange(100, 900) / 100:g}",
              generator.choice([10, 25, 30]), generator.choice(list(model.PER_YEAR)),
              generator.choice(list(model.COMPOUNDINGS_PER_YEAR)))
        rows = csv_rows(quorvel(*arguments(m), "--format", "csv"))[1:]
        full = model.PER_YEAR[m.frequency] * m.years
        assert (len(rows) == full) == (m.frequency not in model.ACCELERATED_SHARE) and len(rows) <= full, (m, len(rows))
        assert rows[-1][1] == str((len(rows) - 1) // model.PER_YEAR[m.frequency] + 1), m
        assert rows[-1][2] == dollars(model.payments(m)[-1].payment), m
    for m, last in [(M(35000000, "4.89", 30), "360,30,1848.45,7.43,1841.02,0.00,0.00"),
                    (M(40000000, "5.25", 25), "300,25,2384.96,10.28,2374.68,0.00,0.00")]:
        assert ",".join(csv_rows(quorvel(*arguments(m), "--format", "csv"))[-1]) == last, m
        p = model.payments(m)[-1]
        assert last == ",".join(cells(money_columns([p.number, p.year, p.payment, p.interest, p.principal,
                                                     p.prepayment, p.balance], {2, 3, 4, 5, 6}))), m
    lines = quorvel(*arguments(M(40000000, "5.25", 25)), "--summary").split("\n")
    assert "Last payment              $2,384.96" in lines and "Payments                  300, paid off in 25 years" in lines, lines


@cases.case
def many_offers_give_one_summary_row_each():
    generator = random.Random(19)
    offers = [M(generator.randrange(5000000, 100000000), f"{generator.randrange(100, 900) / 100:g}",
                generator.choice([15, 20, 25, 30]), generator.choice(list(model.PER_YEAR)),
                generator.choice(list(model.COMPOUNDINGS_PER_YEAR)), extra=generator.choice([0, 5000]))
              for _ in range(40)]
    text = "amount,rate,amortization,frequency,compounding,extra\n" + "".join(
        f"{dollars(m.amount)},{m.rate},{m.years},{m.frequency},{m.compounding},{dollars(m.extra)}\n" for m in offers)
    rows = csv_rows(quorvel("mortgage", "--input", "-", "--summary", "--format", "csv", stdin=text))
    assert rows[0][:8] == ["case"] + OFFER_COLUMNS + ["payment"], rows[0]
    assert rows[1:] == [[str(k)] + summary_row(m) for k, m in enumerate(offers, 1)]


@cases.case
def many_offers_in_text_stand_side_by_side():
    offers = [M(40000000, "4.89", 30), M(40000000, "4.89", 30, "accelerated-bi-weekly", term=5),
              M(40000000, "5.09", 30, "bi-weekly", "monthly"), M(123456789, "25", 30, "weekly")]
    text = "amount,rate,frequency,compounding,term\n" + "".join(
        f"{dollars(m.amount)},{m.rate},{m.frequency},{m.compounding},{'' if m.term is None else m.term}\n"
        for m in offers)
    lines = quorvel("mortgage", "--input", "-", "--amortization", "30", "--summary", stdin=text).split("\n")

    def line(k, m):
        figures = model.summary(m)
        paid = str(model.PER_YEAR[m.frequency]) + (" acc." if m.frequency in model.ACCELERATED_SHARE else "")
        term = "" if m.term is None else m.term
        return (f"{dollars(m.amount):>10} {m.rate + '%':>6} {m.years:>3} {paid:<7} "
                f"{model.COMPOUNDINGS_PER_YEAR[m.compounding]:>4} {term:>4} {dollars(figures[0]):>8} "
                f"{figures[2]:>4} {dollars(figures[5]):>9} {figures[11] + '%':>9} {k}")

    # One heading line, then a line an offer in its order, within 80 columns.
    assert lines == ["    Amount   Rate Yrs Paid/yr Comp Term  Payment Pmts  Interest Effective Case"] + [
        line(k, m) for k, m in enumerate(offers, 1)] + [""], lines
    assert all(len(line) <= 80 for line in lines), lines


@cases.case
def the_text_shows_the_textbook_payments_then_the_rows():
    for words, payment in [(["--amount", "100000", "--rate", "6", "--amortization", "25"], "$639.81"),
                           (["--amount", "200000", "--rate", "7.5", "--amortization", "15"], "$1,841.03"),
                           (["--amount", "200000", "--rate", "7.5", "--amortization", "15", "--frequency",
                             "bi-weekly"], "$848.30")]:
        lines = quorvel("mortgage", *words).split("\n")
        assert f"Payment                   {payment}" in lines, (words, lines[:10])
        header = next(i for i, line in enumerate(lines) if line.startswith("  Number  Year"))
        assert lines[header + 1].split()[:3] == ["1", "1", payment[1:]], lines[header + 1]


@cases.case
def a_loan_the_payment_never_pays_off_is_refused():
    result = subprocess.run([ARGUMENTS.binary, "mortgage", "--amount", "0.10", "--rate", "25", "--amortization",
                             "40", "--frequency", "weekly"], capture_output=True, text=True, timeout=10)
    assert (result.returncode, result.stdout) == (1, ""), result
    assert result.stderr == ("quorvel: mortgage: at 25% over 40 years the payment on $0.10 is all interest ($0.00, the "
                             "first payment's interest $0.00): the loan is never paid off\n"), result.stderr


cases.run()
