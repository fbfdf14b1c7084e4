"""Sheets of formulas that gnumeric's ssconvert recalculates: a CSV whose
cells are formulas goes in, a CSV of their values comes out.

    write_formula_sheet(path, [["=PMT(0.005,360,100000)", "=EFFECT(0.06,2)"]])
    run([*recalculation(ssconvert, path, values_path)])
    read_sheet(values_path) -> [["-599.550525152752...", "0.0609"]]

Gnumeric reads each cell of a CSV as it would a typed one, so a quoted
"=..." is a formula; --recalc works every formula out before writing.
Python 3 standard library only.
"""

import csv
import decimal
import shutil
import sys


def find_ssconvert():
    """gnumeric's ssconvert, or None once standard error says the spreadsheet is left out."""
    ssconvert = shutil.which("ssconvert")
    if not ssconvert:
        print("bench: no ssconvert (gnumeric; scripts/setup bench installs it): the spreadsheet left out", file=sys.stderr)
    return ssconvert


def write_formula_sheet(path, rows):
    """One line a row, one formula a cell, each quoted (formulas hold commas)."""
    with open(path, "w") as file:
        for cells in rows:
            file.write(",".join(f'"{cell}"' for cell in cells) + "\n")


def recalculation(ssconvert, formulas_path, values_path):
    """The command that recalculates the sheet and writes its values as CSV."""
    return [ssconvert, "--recalc", formulas_path, values_path]


def read_sheet(path):
    """The values the spreadsheet wrote, a list of cells a row."""
    with open(path, newline="") as file:
        return [[cell.strip() for cell in row] for row in csv.reader(file)]


def number(text):
    """A cell's value as a Decimal, or None for one that holds no number (an error value)."""
    try:
        return decimal.Decimal(text.strip())
    except decimal.InvalidOperation:
        return None
