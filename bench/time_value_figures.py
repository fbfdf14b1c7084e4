"""`quorvel tvm --input` solving the rate of many loans, beside gnumeric's
RATE on the same loans in the same run: rows a second each.

run_bench.py lists this module among its measures; figures() gives its rows
of the table.
"""

import math
import os
import random
import statistics

from formula_sheet import find_ssconvert, number, read_sheet, recalculation, write_formula_sheet

NAME = "cli-tvm-rate"
TITLE = "quorvel tvm --input solving the rate beside a spreadsheet's RATE"

LOANS = 100000
SEED = 2600


def write_loans(path, loans):
    """Seeded random monthly loans, 1,000.00 to 1,000,000.00 at 0.50 to 20.00 % over 1 to 40 years,
    the payment to the cent; each row leaves the rate to be solved. Gives (n, pv, pmt) a loan."""
    draw = random.Random(SEED)
    rows = []
    with open(path, "w") as file:
        file.write("n,pv,pmt,fv,solve\n")
        for _ in range(loans):
            cents, hundredths, years = draw.randint(100000, 100000000), draw.randint(50, 2000), draw.randint(1, 40)
            n, i = 12 * years, hundredths / 120000
            payment = round(cents * i / (1 - (1 + i) ** -n))
            pv, pmt = f"{cents // 100}.{cents % 100:02d}", f"-{payment // 100}.{payment % 100:02d}"
            file.write(f"{n},{pv},{pmt},0,rate\n")
            rows.append((n, pv, pmt))
    return rows


def solved_rates(path):
    """The rate column of quorvel's CSV, in the order of the loans."""
    rows = read_sheet(path)
    column = rows[0].index("rate")
    return [row[column] for row in rows[1:]]


def figures(bench, Figure, timed_run, runs=3):
    loans_path = os.path.join(bench.directory, "tvm-loans.csv")
    output = os.path.join(bench.directory, "tvm-rates.csv")
    loans = write_loans(loans_path, LOANS)
    argv = [bench.binary, "tvm", "--input", loans_path, "--format", "csv"]
    seconds = [timed_run(bench, argv, output) for _ in range(runs)]
    ours = solved_rates(output)
    if len(ours) != LOANS or not all(ours):
        raise RuntimeError(f"quorvel tvm wrote {len(ours)} rates for {LOANS} loans, or some empty")
    median = statistics.median(seconds)
    rate = LOANS / median
    name = f"quorvel tvm --input, the rate of {LOANS:,} loans"
    measured = f"{rate:,.0f} rows/s (median of {runs}, {median:.2f} s)"
    ssconvert = find_ssconvert()
    if not ssconvert:
        return [Figure(name, measured, "no spreadsheet (gnumeric missing)", ">= 10 x the spreadsheet's rows/s", None)]

    formulas = os.path.join(bench.directory, "tvm-formulas.csv")
    recalculated = os.path.join(bench.directory, "tvm-recalculated.csv")
    write_formula_sheet(formulas, ([f"=1200*RATE({n},{pmt},{pv})"] for n, pv, pmt in loans))
    sheet_seconds = timed_run(bench, recalculation(ssconvert, formulas, recalculated), recalculated + ".log")
    theirs = LOANS / sheet_seconds
    sheet = [number(row[0]) if row else None for row in read_sheet(recalculated)]
    if len(sheet) != LOANS:
        raise RuntimeError(f"the spreadsheet wrote {len(sheet)} rates for {LOANS} loans")
    # To 6 decimals, as quorvel writes them; a spreadsheet's rate a hair from a tie may round the other way.
    same = sum(1 for mine, other in zip(ours, sheet)
               if other is not None and math.isclose(float(mine), float(other), abs_tol=0.5000001e-6))
    return [
        Figure(name, measured, f"ssconvert --recalc RATE: {theirs:,.0f} rows/s ({sheet_seconds:.1f} s)",
               ">= 10 x the spreadsheet's rows/s", rate >= 10 * theirs,
               note=f"{LOANS:,} seeded random monthly loans (1,000 to 1,000,000 at 0.50 to 20.00 % over 1 to 40 "
               "years, the payment to the cent), the rate solved from n, pv and pmt, to a file, each run timed from "
               "start to exit; the spreadsheet recalculates one =1200*RATE(n,pmt,pv) a loan, timed for its whole "
               f"run; ratio {rate / theirs:.1f}; {same:,} of {LOANS:,} rates within half a millionth of a percent "
               "of the spreadsheet's"),
    ]
