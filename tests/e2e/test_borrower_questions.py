"""`quorvel mortgage` asked the other way, against the whole-cent model of
lender_model.py: the most a payment carries (and that one cent more pays
more), when a payment pays a loan off, renewals at each term's end, the
qualifying payment; the refusals; the new columns through --input.
"""

import csv
import io
import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import lender_model as model  # noqa: E402
from harness import Cases, parse_arguments  # noqa: E402

ARGUMENTS = parse_arguments(__doc__)
cases = Cases()

M = model.Mortgage


def dollars(cents):
    """As the CSV writes cents: -23717 -> "-237.17" (a payment below its interest repays less than none)."""
    return f"{'-' if cents < 0 else ''}{abs(cents) // 100}.{abs(cents) % 100:02d}"


def run(*words, stdin=None):
    """The mortgage subcommand's run, whatever its status."""
    return subprocess.run([ARGUMENTS.binary, "mortgage", *words], input=stdin, capture_output=True, text=True,
                          timeout=60)


def quorvel(*words, stdin=None):
    """Its output, of a run that must succeed."""
    result = run(*words, stdin=stdin)
    assert (result.returncode, result.stderr) == (0, ""), (words, result.returncode, result.stderr)
    return result.stdout


csv_rows = lambda text: list(csv.reader(io.StringIO(text)))  # noqa: E731


def summary_of(*words):
    header, row = csv_rows(quorvel(*words, "--summary", "--format", "csv"))
    return dict(zip(header, row))


def offer_words(m):
    return ["--rate", m.rate, "--frequency", m.frequency, "--compounding", m.compounding]


def period_cells(p):
    return [str(p.number), str(p.year)] + [dollars(x) for x in (p.payment, p.interest, p.principal, p.prepayment,
                                                                 p.balance)]


# (offer, payment in cents): every frequency, both compoundings, 0% and a high rate.
AFFORDABILITY = [
    (M(0, "5", 25), 200000),
    (M(0, "4.89", 30, "semi-monthly", "monthly"), 123456),
    (M(0, "7.5", 15, "bi-weekly"), 84830),
    (M(0, "6.25", 20, "weekly", "monthly"), 41111),
    (M(0, "5.5", 25, "accelerated-bi-weekly"), 100001),
    (M(0, "3.1", 10, "accelerated-weekly", "monthly"), 33333),
    (M(0, "0", 25), 200000),
    # The largest amount paying 0.50 (24.06) pays no more than its first interest: the most paid off is 23.75.
    (M(0, "25", 20, "monthly", "monthly"), 50),
    # Payments all but interest, where the most paid off pays a few cents less than the payment given
    # (4,803.48 for 4,803.50), or many (7,383.96 for 7,384.40).
    (M(0, "20", 100), 480350),
    (M(0, "22.5", 90), 202188),
    (M(0, "25", 90, "weekly", "monthly"), 738440),
]


@cases.case
def the_amount_is_the_largest_whose_payment_is_at_most_the_one_given():
    for m, payment in AFFORDABILITY:
        words = ["--payment", dollars(payment), "--amortization", str(m.years), *offer_words(m)]
        summary = summary_of(*words)
        amount = model.largest_amount(m, payment)
        assert summary["amount"] == dollars(amount), (words, summary["amount"], dollars(amount))
        pay = lambda a: model.lender_payment(a, m.rate, m.compounding, m.frequency, m.years)  # noqa: E731
        interest = model.cent(model.extended(amount * model.periodic_rate(m.rate, m.compounding,
                                                                          model.PER_YEAR[m.frequency])))
        assert interest < pay(amount) <= payment, (words, amount)
        assert summary["payment"] == dollars(pay(amount)), (words, summary["payment"])
        # The inverse, asked of the program itself: a cent more borrowed pays more than the payment given,
        # or (at a rate whose payment is all but interest) is never paid off.
        more = run("--amount", dollars(amount + 1), "--amortization", str(m.years), *offer_words(m), "--summary",
                   "--format", "csv")
        if more.returncode == 0:
            assert int(csv_rows(more.stdout)[1][6].replace(".", "")) > payment, (words, more.stdout)
        else:
            assert (more.returncode, pay(amount + 1) <= payment) == (1, True), (words, more)
            assert "is all interest" in more.stderr, (words, more.stderr)
        # The rows are those of the mortgage of that amount.
        asked = csv_rows(quorvel(*words, "--format", "csv"))[1:]
        m.amount = amount
        assert asked == [period_cells(p) for p in model.payments(m)], words


@cases.case
def on_the_cent_where_the_payment_steps_the_amount_is_the_last_before_it():
    # Each payment below is that of an amount, so the answer pays it exactly
    # and the next cent is the first to pay a cent more.
    for m in [M(34387686, "5", 25), M(20000000, "7.5", 15, "accelerated-bi-weekly"),
              M(12345678, "4.79", 30, "weekly", "monthly")]:
        payment = model.lender_payment(m.amount, m.rate, m.compounding, m.frequency, m.years)
        amount = model.largest_amount(m, payment)
        assert model.lender_payment(amount, m.rate, m.compounding, m.frequency, m.years) == payment, m
        summary = summary_of("--payment", dollars(payment), "--amortization", str(m.years), *offer_words(m))
        assert (summary["amount"], summary["payment"]) == (dollars(amount), dollars(payment)), (m, summary)
        below = summary_of("--payment", dollars(payment - 1), "--amortization", str(m.years), *offer_words(m))
        assert int(below["amount"].replace(".", "")) < amount, (m, below["amount"])
    lines = quorvel("--payment", "2000", "--rate", "5", "--amortization", "25").split("\n")
    assert lines[0] == "You can borrow            $343,876.86 for at most $2,000.00 a payment", lines[0]


# Paid at a payment of one's own until paid off: every frequency, prepayments as usual.
PAYOFF = [
    M(30000000, "5", None, payment=250000),
    M(30000000, "5", None, "bi-weekly", "monthly", payment=120000, extra=5000),
    M(20000000, "7.5", None, "accelerated-weekly", payment=50000, lumps=[(1000000, 52)]),
    M(5000000, "0", None, "semi-monthly", payment=33333, annual=100000),
    M(10000000, "6", None, "weekly", payment=20000000),  # one payment clears it
    # Paid off only with the prepayments: nothing is saved against a loan that is never paid off.
    M(30000000, "5", None, payment=123718, extra=50000),
    # Less than the first interest, more with the extra paid with it.
    M(30000000, "5", None, payment=100000, extra=50000),
]


@cases.case
def a_payment_of_ones_own_runs_until_the_balance_is_nothing():
    for m in PAYOFF:
        words = ["--amount", dollars(m.amount), "--payment", dollars(m.payment), *offer_words(m)]
        for name, money in [("--extra", m.extra), ("--annual-lump-sum", m.annual)]:
            if money:
                words += [name, dollars(money)]
        for amount, after in m.lumps:
            words += ["--lump-sum", f"{dollars(amount)}@{after}"]
        rows = csv_rows(quorvel(*words, "--format", "csv"))[1:]
        expected = model.payments(m)
        assert rows == [period_cells(p) for p in expected], words
        summary = summary_of(*words)
        n = model.PER_YEAR[m.frequency]
        assert (summary["payments"], summary["payoff_years"], summary["payoff_periods"]) == (
            str(len(expected)), str(len(expected) // n), str(len(expected) % n)), (words, summary)
        # Tested at the qualifying rate over the payoff's years, a part year a year.
        assert summary["amortization"] == "", summary
        assert summary["qualifying_payment"] == dollars(model.summary(m)[14]), (words, summary)
        saved = model.summary(m)[9]
        assert summary["interest_saved"] == ("" if saved is None else dollars(saved)), (words, summary)


# Renewals up and down, after a prepayment, at every frequency and both compoundings.
RENEWALS = [
    M(40000000, "5", 25, term=5, renewals=[("6.5", None)]),
    M(40000000, "6.5", 25, "bi-weekly", "monthly", term=3, renewals=[("4.25", 2), ("5", 5), ("3", None)]),
    M(30000000, "4.89", 30, "accelerated-bi-weekly", term=5, renewals=[("5.89", 5)]),
    M(25000000, "5.25", 20, "weekly", term=2, renewals=[("7", 3)], lumps=[(5000000, 104)]),
    M(25000000, "5.25", 20, "semi-monthly", "monthly", term=4, renewals=[("0", 10)], extra=10000),
    M(30000000, "3", 25, "accelerated-weekly", "monthly", term=5, renewals=[("8", 5), ("2.5", 5)], annual=1000000),
    # A renewal beyond the amortization ends on time, and lasts the years left.
    M(10000000, "5", 10, term=5, renewals=[("6", 10)]),
    M(10000000, "5", 6, term=5, renewals=[("4", 5)]),
    M(10000000, "5", 25, term=5, renewals=[("6", 30)]),
]


def renewal_words(m):
    words = ["--amount", dollars(m.amount), "--amortization", str(m.years), *offer_words(m), "--term", str(m.term)]
    for rate, years in m.renewals:
        words += ["--renew", rate if years is None else f"{rate}@{years}"]
    for name, money in [("--extra", m.extra), ("--annual-lump-sum", m.annual)]:
        if money:
            words += [name, dollars(money)]
    for amount, after in m.lumps:
        words += ["--lump-sum", f"{dollars(amount)}@{after}"]
    return words


@cases.case
def at_each_renewal_the_payment_is_worked_out_again_over_the_years_left():
    for m in RENEWALS:
        words = renewal_words(m)
        rows = csv_rows(quorvel(*words, "--format", "csv"))[1:]
        assert rows == [period_cells(p) for p in model.payments(m)], words
        terms = csv_rows(quorvel(*words, "--terms", "--format", "csv"))
        assert terms[0] == "term,start_payment,rate,years,payment,interest,principal,prepayment,balance".split(",")
        expected = [[str(t), str(start), rate, str(years)] + [dollars(x) for x in figures]
                    for t, start, rate, years, *figures in model.terms(m)]
        assert terms[1:] == expected, (words, terms[1:], expected)
        document = json.loads(quorvel(*words, "--summary", "--format", "json"), parse_float=str, parse_int=str)
        assert document["summary"]["terms"] == [dict(zip(terms[0], row)) for row in expected], words
        # The terms add up to the whole.
        summary = summary_of(*words)
        assert sum(int(t[5].replace(".", "")) for t in terms[1:]) == int(summary["total_interest"].replace(".", ""))
        assert summary["payments"] == str(len(model.payments(m))), (words, summary)


@cases.case
def the_text_gives_a_line_pair_a_term():
    m = RENEWALS[0]
    lines = quorvel(*renewal_words(m), "--summary").split("\n")
    assert "Renewals                  at 6.5% for 5 years" in lines, lines
    for t, start, rate, years, payment, interest, _, _, balance in model.terms(m):
        at = lines.index(f"{'Term ' + str(t):<26}{years} years at {rate}% from payment {start}, ${payment / 100:,.2f} a payment")
        assert lines[at + 1] == f"{'':26}interest ${interest / 100:,.2f}, balance ${balance / 100:,.2f} at its end"


@cases.case
def the_qualifying_payment_is_at_the_greater_of_the_rate_plus_the_buffer_and_the_floor():
    for m, extra in [(M(40000000, "3", 25), []), (M(40000000, "3.25", 25), []), (M(40000000, "4.89", 30, "bi-weekly"), []),
                     (M(40000000, "3", 25, floor="6"), ["--qualifying-floor", "6"]),
                     (M(40000000, "6.5", 25, "weekly", buffer="1.75"), ["--qualifying-buffer", "1.75"]),
                     (M(40000000, "7.125", 25, buffer="0.875", floor="0"),
                      ["--qualifying-buffer", "0.875", "--qualifying-floor", "0"])]:
        summary = summary_of("--amount", dollars(m.amount), "--amortization", str(m.years), *offer_words(m), *extra)
        rate = model.qualifying_rate(m)
        assert summary["qualifying_rate"] == rate, (m, summary["qualifying_rate"], rate)
        assert summary["qualifying_payment"] == dollars(
            model.lender_payment(m.amount, rate, m.compounding, m.frequency, m.years)), (m, summary)
    assert model.qualifying_rate(M(0, "3", 25)) == "5.25" and model.qualifying_rate(M(0, "7.125", 25)) == "9.125"


@cases.case
def the_new_entries_come_through_input_like_the_others():
    offers = [M(0, "5", 25, payment=200000), M(30000000, "5", None, payment=250000),
              M(40000000, "5", 25, term=5, renewals=[("6.5", None), ("4", 3)])]
    text = "amount,rate,amortization,payment,term,renew\n" + "".join(
        f"{dollars(m.amount) if m.amount else ''},{m.rate},{m.years or ''},"
        f"{dollars(m.payment) if m.payment else ''},{m.term or ''},"
        f"{' '.join(r if y is None else f'{r}@{y}' for r, y in m.renewals)}\n" for m in offers)
    rows = csv_rows(quorvel("--input", "-", "--summary", "--format", "csv", stdin=text))
    got = [dict(zip(rows[0], row)) for row in rows[1:]]
    offers[0].amount = model.largest_amount(offers[0], 200000)
    for m, row in zip(offers, got):
        expected = model.summary(m)
        assert (row["amount"], row["payment"], row["payments"], row["total_interest"]) == (
            dollars(m.amount), dollars(expected[0]), str(expected[2]), dollars(expected[5])), (m, row)
    assert len(got) == 3, rows


@cases.case
def questions_without_an_answer_are_refused():
    refusals = [
        # status 1: the question has no answer, and says why.
        (["--amount", "300000", "--rate", "5", "--payment", "1200"], 1,
         "the payment of $1,200.00 never pays the loan off: the interest of the first payment is $1,237.17"),
        (["--amount", "300000", "--rate", "5", "--payment", "1000", "--extra", "237.17"], 1,
         "the payment of $1,000.00 with $237.17 more each payment never pays the loan off: the interest of the first "
         "payment is $1,237.17"),
        (["--amount", "300000", "--rate", "5", "--payment", "1000", "--lump-sum", "299000@1"], 1,
         "the payment of $1,000.00 never pays the loan off: the interest of the first payment is $1,237.17, and lump "
         "sums do not make up a payment"),
        (["--amount", "300000", "--rate", "5", "--payment", "1237.18"], 1,
         "the payment of $1,237.18 takes more than 100 years to pay the loan off"),
        (["--payment", "999999999999.99", "--rate", "5", "--amortization", "25"], 1,
         "a payment of $999,999,999,999.99 is more than the $5,816,049,850.37 at 5% over 25 years of the largest "
         "amount, $999,999,999,999.99"),
        (["--payment", "0.99", "--rate", "25", "--amortization", "40", "--compounding", "monthly"], 1,
         "a payment of $0.99 at 25% over 40 years pays off no loan: its interest would take it all"),
        # The lender's own payment that is all interest: the rate and amortization are the cause.
        (["--amount", "300000", "--rate", "20", "--amortization", "100"], 1,
         "at 20% over 100 years the payment on $300,000.00 is all interest ($4,803.56, the first payment's interest "
         "$4,803.56): the loan is never paid off"),
        (["--payment", "7350.17", "--rate", "30", "--amortization", "60", "--compounding", "monthly"], 1,
         "no payment from $7,250.18 to $7,350.17 at 30% over 60 years pays off a loan: its interest would take it all"),
        # status 2: the entries do not make a question.
        (["--amount", "300000", "--rate", "5", "--amortization", "25", "--payment", "2000"], 2,
         "--payment stands for --amount or --amortization left out: give two of the three"),
        (["--rate", "5", "--payment", "2000"], 2,
         "--payment needs --amortization, for the most you can borrow, or --amount, for when it is paid off"),
        (["--rate", "5", "--amortization", "25"], 2, "--amount is needed, or --payment for the most you can borrow"),
        (["--payment", "0", "--rate", "5", "--amortization", "25"], 2, "--payment: \"0\" must be more than 0"),
        (["--amount", "300000", "--rate", "5", "--amortization", "25", "--renew", "6"], 2,
         "--renew needs --term, the years until the first renewal"),
        (["--amount", "300000", "--rate", "5", "--payment", "2500", "--term", "5", "--renew", "6"], 2,
         "--renew needs --amortization, the years each renewal's payment is worked out over"),
        (["--amount", "300000", "--rate", "5", "--amortization", "25", "--terms"], 2, "--terms needs --term"),
        (["--amount", "300000", "--rate", "5", "--amortization", "25", "--term", "5", "--renew", "6@0"], 2,
         "--renew: \"0\" must be a whole number from 1 to 100 years after @"),
        (["--amount", "300000", "--rate", "5", "--amortization", "25", "--term", "5", "--renew", "101"], 2,
         "--renew: \"101\" must be from 0 to 100 percent"),
    ]
    for words, status, message in refusals:
        result = run(*words)
        assert (result.returncode, result.stdout) == (status, ""), (words, result)
        assert result.stderr.startswith(f"quorvel: mortgage: {message}\n"), (words, result.stderr)


cases.run()
