#!/usr/bin/env python3
"""QUORVEL's time-value figures beside a spreadsheet's, on random cases.

Writes seeded random cases to a gnumeric sheet of formulas (PV, FV, PMT,
NPER, RATE, EFFECT, NOMINAL), has `ssconvert --recalc` work them out, runs
`quorvel tvm --input` and `quorvel rate --input` on the same cases, and
requires the two to agree to the cent (to 6 decimals for n and rates)
wherever the exact value is not within a hair of a tie, and quorvel to
refuse a rate where every rate balances the figures. The exact value is
worked out here, in decimal arithmetic of 60 digits, from the same entries;
where the two disagree it also says which of them is off.

"save" puts savings plans through `quorvel save --input` beside the
spreadsheet's FV of the same deposits. The plan rounds each period's
interest to the cent and FV does not, so the two may part by the rounding:
at most half a cent a period, grown by the plan's own growth, which the
cases keep to at most 2, so within a cent a period.

    tests/spreadsheet_peer.py --quorvel build/quorvel [--cases 400] [--seed 26]
        [--functions pv,fv,pmt,nper,rate,effect,nominal,save]

Exit status 0 when every case agreed (or was a tie), 1 when one did not,
2 when ssconvert is missing or a program could not run. Python 3 standard
library only.
"""

import argparse
import csv
import io
import os
import random
import shutil
import subprocess
import sys
import tempfile
from dataclasses import dataclass
from decimal import ROUND_HALF_UP, Decimal, localcontext

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "bench"))

from formula_sheet import number, read_sheet, recalculation, write_formula_sheet  # noqa: E402

DIGITS = 60
TVM_FUNCTIONS = {"pv": "pv", "fv": "fv", "pmt": "pmt", "nper": "n", "rate": "rate"}  # function -> key solved
RATE_FUNCTIONS = ("effect", "nominal")
SAVE_FUNCTION = "save"
FUNCTIONS = tuple(TVM_FUNCTIONS) + RATE_FUNCTIONS + (SAVE_FUNCTION,)
# save's words for its counts a year.
DEPOSIT_WORDS = {12: "monthly", 24: "semi-monthly", 26: "bi-weekly", 52: "weekly", 4: "quarterly", 1: "annual"}
COMPOUNDING_WORDS = {1: "annual", 2: "semi-annual", 4: "quarterly", 12: "monthly", 365: "daily"}
# The largest growth of a plan drawn, (1+i)^n: its rounding then stays within a cent a period.
MOST_GROWTH = 2
CENT, MILLIONTH = Decimal("0.01"), Decimal("0.000001")
# A value this close to a tie, in units of its last place, or closer, is a
# tie: the spreadsheet's binary arithmetic may fall either side of it.
HAIR = Decimal("1e-6")
HAIR_RELATIVE = Decimal("1e-12")


@dataclass
class Case:
    label: str
    function: str
    entries: dict  # option name -> text, as typed
    per_year: int = 12
    compounding: int = 12
    begin: bool = False


# ---- the exact figures ----------------------------------------------------------

def periodic_rate(rate_percent, compounding, per_year):
    """i = (1 + R/(100 C))^(C/P) - 1; exactly R/(100 P) when C = P."""
    rate = Decimal(rate_percent) / 100
    if compounding == per_year:
        return rate / per_year
    return (1 + rate / compounding) ** (Decimal(compounding) / Decimal(per_year)) - 1


def growth_and_annuity(i, n, begin):
    """(1+i)^n, and what a payment of 1 a period adds to the balance: (1 + i b)((1+i)^n - 1)/i, or n at i = 0."""
    growth = (1 + i) ** n
    if i == 0:
        return growth, n
    return growth, (1 + i * (1 if begin else 0)) * (growth - 1) / i


def residual(i, n, pv, pmt, fv, begin):
    growth, annuity = growth_and_annuity(i, n, begin)
    return pv * growth + pmt * annuity + fv


def nominal_from_periodic(i, compounding, per_year):
    """The nominal annual percent whose periodic rate is i."""
    if compounding == per_year:
        return 100 * per_year * i
    return 100 * compounding * ((1 + i) ** (Decimal(per_year) / Decimal(compounding)) - 1)


def exact_rate(case, n, pv, pmt, fv):
    """The nominal percent that solves the equation, by bisection on the periodic
    rate around the one the case was made from; None without a sign change there."""
    guess = periodic_rate(case.entries["made_from"], case.compounding, case.per_year)
    low, high = max(Decimal(-1) + Decimal("1e-9"), guess - Decimal("0.02")), guess + Decimal("0.02")
    f_low = residual(low, n, pv, pmt, fv, case.begin)
    if (f_low > 0) == (residual(high, n, pv, pmt, fv, case.begin) > 0):
        return None
    for _ in range(200):
        middle = (low + high) / 2
        f_middle = residual(middle, n, pv, pmt, fv, case.begin)
        if (f_middle > 0) == (f_low > 0):
            low, f_low = middle, f_middle
        else:
            high = middle
    return nominal_from_periodic((low + high) / 2, case.compounding, case.per_year)


def every_rate_balances(case):
    """Whether the equation times i cancels term by term, so every rate
    balances it: with n = 1, a payment that only hands the present value back
    (or the future value, at the end). A spreadsheet answers its guess."""
    e = case.entries
    n, pv, pmt, fv = (Decimal(e[key]) for key in ("n", "pv", "pmt", "fv"))
    if case.begin:
        terms = [(n + 1, pv + pmt), (n, -pv), (1, fv - pmt), (0, -fv)]
    else:
        terms = [(n + 1, pv), (n, pmt - pv), (1, fv), (0, -(pmt + fv))]
    by_exponent = {}
    for exponent, coefficient in terms:
        by_exponent[exponent] = by_exponent.get(exponent, 0) + coefficient
    return all(coefficient == 0 for coefficient in by_exponent.values())


def exact_figure(case):
    """The exact value of the figure the case asks for, in the unit quorvel writes."""
    with localcontext() as context:
        context.prec = DIGITS
        e = case.entries
        if case.function == SAVE_FUNCTION:
            i = periodic_rate(e["rate"], case.compounding, case.per_year)
            growth, annuity = growth_and_annuity(i, Decimal(save_periods(case)), case.begin)
            return Decimal(e["start"]) * growth + Decimal(e["deposit"]) * annuity
        if case.function in RATE_FUNCTIONS:
            c = Decimal(case.compounding)
            if case.function == "effect":
                return 100 * ((1 + Decimal(e["rate"]) / 100 / c) ** case.compounding - 1)
            return 100 * c * ((1 + Decimal(e["effective"]) / 100) ** (1 / c) - 1)
        value = {key: Decimal(e[key]) for key in ("n", "pv", "pmt", "fv") if e.get(key)}
        if case.function == "rate":
            return exact_rate(case, value["n"], value["pv"], value["pmt"], value["fv"])
        i = periodic_rate(e["rate"], case.compounding, case.per_year)
        if case.function == "nper":
            pv, pmt, fv = value["pv"], value["pmt"], value["fv"]
            if i == 0:
                return -(pv + fv) / pmt
            k = pmt * (1 + i * (1 if case.begin else 0)) / i
            return ((k - fv) / (pv + k)).ln() / (1 + i).ln()
        growth, annuity = growth_and_annuity(i, value["n"], case.begin)
        if case.function == "pv":
            return -(value["pmt"] * annuity + value["fv"]) / growth
        if case.function == "fv":
            return -(value["pv"] * growth + value["pmt"] * annuity)
        return -(value["pv"] * growth + value["fv"]) / annuity


def unit_of(case):
    return CENT if case.function in ("pv", "fv", "pmt") else MILLIONTH


def rounded(value, unit):
    """Halves away from zero."""
    return value.quantize(unit, rounding=ROUND_HALF_UP)


def near_a_tie(value, unit):
    with localcontext() as context:
        context.prec = DIGITS
        places = abs(value) / unit
        from_tie = abs(places - places.to_integral_value(rounding="ROUND_FLOOR") - Decimal("0.5"))
        return from_tie <= HAIR + HAIR_RELATIVE * places


# ---- the cases -------------------------------------------------------------------

def money(cents):
    sign = "-" if cents < 0 else ""
    return f"{sign}{abs(cents) // 100}.{abs(cents) % 100:02d}"


def exact_payment(i, n, pv, fv, begin):
    with localcontext() as context:
        context.prec = DIGITS
        growth, annuity = growth_and_annuity(i, Decimal(n), begin)
        return -(Decimal(pv) / 100 * growth + Decimal(fv) / 100) / annuity


def tvm_case(draw, label, function):
    """A loan or a saving whose five figures balance (the payment to the cent),
    with the one the function solves left out."""
    per_year = draw.choice([12, 12, 12, 26, 52, 24, 4, 1])
    compounding = per_year if draw.random() < 0.5 else draw.choice([2, 2, 12, 1, 4, 365])
    begin = draw.random() < 0.25
    rate_hundredths = draw.randint(1, 2000)
    if function != "rate" and draw.random() < 0.1:
        rate_hundredths = 0
    elif function != "rate" and draw.random() < 0.1:
        rate_hundredths = -draw.randint(1, 300)
    rate = money(rate_hundredths)
    n = str(draw.randint(1, min(480, 40 * per_year)))  # up to 40 years
    if function in ("pv", "fv", "pmt") and draw.random() < 0.15:
        n += f".{draw.randint(1, 999):03d}"
    i = periodic_rate(rate, compounding, per_year)
    if draw.random() < 0.6:  # a loan: received now, paid back, perhaps a balloon left
        pv = draw.randint(1000_00, 1_000_000_00)
        fv = 0 if draw.random() < 0.6 else -draw.randint(0, pv // 2)
        pmt = int(rounded(exact_payment(i, n, pv, fv, begin) * 100, 1))
    else:  # a saving: paid in now and every period, taken out at the end
        pv, pmt = -draw.randint(0, 50_000_00), -draw.randint(10_00, 5_000_00)
        with localcontext() as context:
            context.prec = DIGITS
            growth, annuity = growth_and_annuity(i, Decimal(n), begin)
            fv = int(rounded(-(Decimal(pv) * growth + Decimal(pmt) * annuity), 1))
    entries = {"n": n, "rate": rate, "pv": money(pv), "pmt": money(pmt), "fv": money(fv)}
    entries[TVM_FUNCTIONS[function]] = ""
    if function == "rate":
        entries["made_from"] = rate
    return Case(label, function, entries, per_year, compounding, begin)


def rate_case(draw, label, function):
    compounding = draw.choice([1, 2, 4, 12, 24, 26, 52, 365])
    percent = f"{draw.randint(1, 3000_0000) / 1_000_000:.6f}".rstrip("0").rstrip(".")
    entries = {"rate": percent, "effective": ""} if function == "effect" else {"rate": "", "effective": percent}
    return Case(label, function, entries, compounding, compounding)


def save_periods(case):
    return int(case.entries["years"]) * case.per_year


def save_case(draw, label, _function):
    """A plan of deposits, at the end or the start, whose growth is at most MOST_GROWTH."""
    per_year = draw.choice(list(DEPOSIT_WORDS))
    compounding = per_year if draw.random() < 0.5 else draw.choice(list(COMPOUNDING_WORDS))
    rate = money(draw.randint(-200, 1000) if draw.random() < 0.9 else 0)
    with localcontext() as context:
        context.prec = DIGITS
        i = periodic_rate(rate, compounding, per_year)
        most_years = 40
        while most_years > 1 and (1 + i) ** (most_years * per_year) > MOST_GROWTH:
            most_years -= 1
    entries = {"rate": rate, "years": str(draw.randint(1, most_years)), "start": money(draw.randint(0, 50_000_00)),
               "deposit": money(draw.randint(10_00, 5_000_00))}
    return Case(label, SAVE_FUNCTION, entries, per_year, compounding, draw.random() < 0.3)


def make_cases(count, seed, functions):
    draw = random.Random(seed)
    cases = []
    for number_of_case in range(1, count + 1):
        function = functions[(number_of_case - 1) % len(functions)]
        make = save_case if function == SAVE_FUNCTION else rate_case if function in RATE_FUNCTIONS else tvm_case
        cases.append(make(draw, str(number_of_case), function))
    return cases


# ---- the spreadsheet -------------------------------------------------------------

def sheet_rate(case):
    """The periodic rate as a formula, as the case's rule gives it."""
    r, c, p = case.entries["rate"], case.compounding, case.per_year
    return f"{r}/(100*{p})" if c == p else f"(1+{r}/(100*{c}))^({c}/{p})-1"


def sheet_formula(case):
    e, kind = case.entries, 1 if case.begin else 0
    c, p = case.compounding, case.per_year
    formulas = {
        "pv": lambda: f"=PV({sheet_rate(case)},{e['n']},{e['pmt']},{e['fv']},{kind})",
        "fv": lambda: f"=FV({sheet_rate(case)},{e['n']},{e['pmt']},{e['pv']},{kind})",
        "pmt": lambda: f"=PMT({sheet_rate(case)},{e['n']},{e['pv']},{e['fv']},{kind})",
        "nper": lambda: f"=NPER({sheet_rate(case)},{e['pmt']},{e['pv']},{e['fv']},{kind})",
        # RATE gives the periodic rate; its guess is the rate the case was made from.
        "rate": lambda: (f"=100*{c}*((1+RATE({e['n']},{e['pmt']},{e['pv']},{e['fv']},{kind},"
                         f"{periodic_rate(e['made_from'], c, p)}))^({p}/{c})-1)"),
        "effect": lambda: f"=100*EFFECT({e['rate']}/100,{c})",
        "nominal": lambda: f"=100*NOMINAL({e['effective']}/100,{c})",
        # Money put in is negative to FV, as to tvm, so the balance comes out positive.
        "save": lambda: f"=FV({sheet_rate(case)},{save_periods(case)},-{e['deposit']},-{e['start']},{kind})",
    }
    return formulas[case.function]()


def spreadsheet_figures(ssconvert, cases, directory):
    """The spreadsheet's value of each case, None where it gives none."""
    formulas, values = os.path.join(directory, "formulas.csv"), os.path.join(directory, "values.csv")
    write_formula_sheet(formulas, ([sheet_formula(case)] for case in cases))
    subprocess.run(recalculation(ssconvert, formulas, values), check=True, capture_output=True)
    rows = read_sheet(values)
    if len(rows) != len(cases):
        raise RuntimeError(f"the spreadsheet wrote {len(rows)} rows for {len(cases)} cases")
    return [number(row[0]) if row else None for row in rows]


# ---- quorvel ---------------------------------------------------------------------

def run_quorvel(quorvel, words, header, records):
    """quorvel's CSV rows by case, and its complaint about each case it refused, by case."""
    text = io.StringIO()
    writer = csv.writer(text, lineterminator="\n")
    writer.writerow(header)
    writer.writerows(records)
    result = subprocess.run([quorvel, *words, "--input", "-", "--format", "csv"], input=text.getvalue(),
                            capture_output=True, text=True, timeout=300)
    if result.returncode not in (0, 1):
        raise RuntimeError(f"quorvel {' '.join(words)} ended with status {result.returncode}: {result.stderr}")
    rows = {row["case"]: row for row in csv.DictReader(io.StringIO(result.stdout))}
    # "quorvel: tvm: line 3: ...": the header is line 1, so record k is line k + 1.
    complaints = {}
    for line in result.stderr.splitlines():
        parts = line.split(": ", 3)
        if len(parts) == 4 and parts[2].startswith("line "):
            complaints[records[int(parts[2][5:]) - 2][0]] = parts[3]
    return rows, complaints


def quorvel_figures(quorvel, cases):
    """Each case's figure as quorvel writes it, or the reason it gave none."""
    figures = {}
    tvm_header = ["case", "solve", "n", "rate", "pv", "pmt", "fv", "per-year", "compounding"]
    for begin in (False, True):
        chosen = [c for c in cases if c.function in TVM_FUNCTIONS and c.begin == begin]
        if not chosen:
            continue
        records = [[c.label, TVM_FUNCTIONS[c.function]] + [c.entries[k] for k in ("n", "rate", "pv", "pmt", "fv")]
                   + [c.per_year, c.compounding] for c in chosen]
        rows, complaints = run_quorvel(quorvel, ["tvm"] + (["--begin"] if begin else []), tvm_header, records)
        for c in chosen:
            figures[c.label] = rows[c.label][TVM_FUNCTIONS[c.function]] if c.label in rows else complaints.get(c.label)
    for begin in (False, True):
        chosen = [c for c in cases if c.function == SAVE_FUNCTION and c.begin == begin]
        if not chosen:
            continue
        records = [[c.label] + [c.entries[k] for k in ("rate", "years", "start", "deposit")]
                   + [DEPOSIT_WORDS[c.per_year], "" if c.compounding == c.per_year else COMPOUNDING_WORDS[c.compounding]]
                   for c in chosen]
        rows, complaints = run_quorvel(quorvel, ["save", "--summary"] + (["--begin"] if begin else []),
                                       ["case", "rate", "years", "start", "deposit", "frequency", "compounding"],
                                       records)
        for c in chosen:
            figures[c.label] = rows[c.label]["final_balance"] if c.label in rows else complaints.get(c.label)
    chosen = [c for c in cases if c.function in RATE_FUNCTIONS]
    if chosen:
        records = [[c.label, c.entries["rate"], c.entries["effective"], c.compounding, c.per_year] for c in chosen]
        rows, complaints = run_quorvel(quorvel, ["rate"], ["case", "rate", "effective", "compounding", "per-year"],
                                       records)
        for c in chosen:
            column = "effective_annual_rate" if c.function == "effect" else "nominal_rate"
            figures[c.label] = rows[c.label][column] if c.label in rows else complaints.get(c.label)
    return figures


# ---- the comparison --------------------------------------------------------------

def compare(cases, sheet, ours):
    """(agreed, ties, disagreements): each disagreement a line saying which side is off."""
    agreed, ties, disagreements = 0, 0, []
    for case, theirs in zip(cases, sheet):
        unit = unit_of(case)
        exact = exact_figure(case)
        mine = number(ours[case.label]) if ours.get(case.label) else None
        described = f"case {case.label} {sheet_formula(case)} (P {case.per_year}, C {case.compounding})"
        if case.function == "rate" and every_rate_balances(case):
            if ours.get(case.label, "").startswith("more than one rate"):
                agreed += 1
            else:
                disagreements.append(f"{described}: every rate balances it, yet quorvel {ours.get(case.label)!r}")
            continue
        if case.function != SAVE_FUNCTION and (exact is None or near_a_tie(exact, unit)):
            ties += 1
            continue
        if mine is None or theirs is None:
            disagreements.append(f"{described}: quorvel {ours.get(case.label)!r}, spreadsheet {theirs}")
            continue
        if case.function == SAVE_FUNCTION:
            within = CENT * save_periods(case)
            if abs(mine - theirs) <= within:
                agreed += 1
            else:
                off = "quorvel" if abs(mine - exact) > within else "the spreadsheet"
                disagreements.append(f"{described}: quorvel {mine}, spreadsheet {theirs:.12f}, exact {exact:.12f}, "
                                     f"more than {within} apart: {off} is off")
            continue
        expected = rounded(exact, unit)
        if mine == rounded(theirs, unit):
            agreed += 1
            if mine != expected:
                disagreements.append(f"{described}: both {mine}, but the exact value is {exact:.12f}")
            continue
        off = "quorvel" if mine != expected else "the spreadsheet"
        disagreements.append(f"{described}: quorvel {mine}, spreadsheet {rounded(theirs, unit)} "
                             f"({theirs:.12f}), exact {exact:.12f}: {off} is off")
    return agreed, ties, disagreements


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--quorvel", required=True, help="the quorvel binary")
    parser.add_argument("--cases", type=int, default=400, help="random cases, spread over the functions")
    parser.add_argument("--seed", type=int, default=26)
    parser.add_argument("--functions", default=",".join(FUNCTIONS),
                        help="the spreadsheet's functions to check, comma-separated: " + ",".join(FUNCTIONS))
    parser.add_argument("--ssconvert", default=shutil.which("ssconvert"), help="gnumeric's ssconvert")
    arguments = parser.parse_args()
    functions = [f.strip().lower() for f in arguments.functions.split(",")]
    unknown = [f for f in functions if f not in FUNCTIONS]
    if unknown or not functions:
        parser.error(f"--functions: {','.join(unknown)} is none of {','.join(FUNCTIONS)}")
    if not arguments.ssconvert:
        print("spreadsheet_peer: no ssconvert (gnumeric; scripts/setup bench installs it)", file=sys.stderr)
        return 2

    cases = make_cases(arguments.cases, arguments.seed, functions)
    with tempfile.TemporaryDirectory(prefix="quorvel-peer-") as directory:
        try:
            sheet = spreadsheet_figures(arguments.ssconvert, cases, directory)
            ours = quorvel_figures(arguments.quorvel, cases)
        except (OSError, RuntimeError, subprocess.SubprocessError) as error:
            print(f"spreadsheet_peer: {error}", file=sys.stderr)
            return 2
    agreed, ties, disagreements = compare(cases, sheet, ours)
    for line in disagreements:
        print(line)
    print(f"{len(cases)} cases ({', '.join(functions)}; seed {arguments.seed}): {agreed} agree, "
          f"{ties} within a hair of a tie left out, {len(disagreements)} disagree")
    return 1 if disagreements else 0


if __name__ == "__main__":
    sys.exit(main())
