"""An independent model of the Financial Calculator's figures, for checking the
real binary's table and printout character for character.

The number model is emulated with exact fractions: every operation rounded to
a 64-bit significand (Extended), every store rounded to a double or a single,
ties to even. The pictures are emulated with decimal arithmetic: a double's
16-digit decimal form rounded half away from zero.

    rows, totals = project(1200, 1200, 10, 0, 25, 0)
    projection_row(rows[0]) == "  1              1,200.00                0.00              1,320.00"
"""

from decimal import ROUND_HALF_UP, Decimal
from fractions import Fraction


def _round_binary(x, bits):
    """x rounded to `bits` significant binary digits, to nearest, ties to even."""
    if x == 0:
        return Fraction(0)
    sign = -1 if x < 0 else 1
    x = abs(x)
    exponent = x.numerator.bit_length() - x.denominator.bit_length()
    while Fraction(2) ** exponent > x:
        exponent -= 1
    while Fraction(2) ** (exponent + 1) <= x:
        exponent += 1
    unit = Fraction(2) ** (exponent - bits + 1)
    scaled = x / unit
    whole = scaled.numerator // scaled.denominator
    rest = scaled - whole
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and whole % 2 == 1):
        whole += 1
    return sign * whole * unit


def ext(x):
    return _round_binary(x, 64)


def dbl(x):
    return _round_binary(x, 53)


def sgl(x):
    return _round_binary(x, 24)


def _round_half_even(x):
    whole = x.numerator // x.denominator
    rest = x - whole
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and whole % 2 == 1):
        whole += 1
    return whole


def project(starting, added, rate_percent, inflation_percent, years, withdrawal_percent):
    """The rows (year, invested, income, value) and the totals
    (year count, invested, withdrawn, final value), as exact fractions."""
    starting, added = dbl(Fraction(starting)), dbl(Fraction(added))
    rate = sgl(ext(sgl(Fraction(rate_percent)) / 100))
    withdrawal = sgl(ext(sgl(Fraction(withdrawal_percent)) / 100))
    inflation = sgl(ext(sgl(Fraction(inflation_percent)) / 100))
    last_year = _round_half_even(sgl(Fraction(years)))

    value = dbl(ext(ext(rate * starting) + starting))
    invested, addition, income = starting, added, Fraction(0)

    def grown(v):
        return dbl(ext(ext(inflation * v) + v))

    def reduced(v):
        return dbl(ext(v - ext(inflation * v)))

    def year_end(base):
        nonlocal value, income
        if rate == 0 and withdrawal == 0 and added == 0:
            value = grown(value)
        elif added == 0 and withdrawal == 0:
            value = reduced(value)
        elif withdrawal != 0:
            gross = dbl(ext(withdrawal * base))
            income = dbl(ext(gross - ext(inflation * gross)))
            value = dbl(ext(value - gross))
            value = reduced(value)

    if inflation < 0:
        value = grown(value)
    else:
        year_end(starting)

    rows = []
    total_invested = total_withdrawn = Fraction(0)
    for year in range(1, last_year + 1):
        total_invested = dbl(ext(total_invested + invested))
        total_withdrawn = dbl(ext(total_withdrawn + income))
        rows.append((year, invested, income, value))
        if inflation < 0:
            value = dbl(ext(ext(ext(ext(value + added) * rate) + value) + added))
            value = grown(value)
            invested = added
        else:
            addition = dbl(ext(ext(inflation * addition) + addition))
            base = dbl(ext(value + addition))
            value = dbl(ext(ext(ext(ext(addition + value) * rate) + addition) + value))
            invested = addition
            year_end(base)
    final = rows[-1][3] if rows else Fraction(0)
    count = last_year if rows else 0
    return rows, (count, total_invested, total_withdrawn, final)


def _decimal_form(value, exact_integer=False):
    """A double's 16 leading significant digits (an integer's exact digits)."""
    if exact_integer:
        return Decimal(int(value))
    return Decimal(format(float(value), ".15e"))


def field(value, positions, decimals, dollar=False, commas=False, exact_integer=False):
    """One numeric field; only the fitting and the "%" overflow forms."""
    negative = value < 0
    rounded = abs(_decimal_form(value, exact_integer)).quantize(
        Decimal(1).scaleb(-decimals), rounding=ROUND_HALF_UP)
    whole, _, fraction = f"{rounded:f}".partition(".")
    integer_text = "" if whole == "0" else (f"{int(whole):,}" if commas else whole)
    needed = len(integer_text) + dollar + negative
    if needed < positions and integer_text == "":
        integer_text, needed = "0", needed + 1
    body = ("-" if negative else "") + ("$" if dollar else "") + integer_text
    if decimals:
        body += "." + fraction
    if needed <= positions:
        return " " * (positions - needed) + body
    if needed - positions <= 4:
        return "%" + body
    raise ValueError("exponential form is not modelled")


def projection_row(row):
    """A row through PIC_PROJECTION_ROW."""
    year, invested, income, value = row
    return (field(year, 3, 0, exact_integer=True) + " " * 10 + field(invested, 9, 2, commas=True)
            + " " * 7 + field(income, 10, 2, commas=True) + " " * 9 + field(value, 10, 2, commas=True))


def totals_line(totals):
    """The totals through PIC_MONEY_ROW."""
    count, invested, withdrawn, final = totals
    return (field(count, 3, 0, exact_integer=True) + " " * 8 + field(invested, 11, 2, True, True)
            + " " * 5 + field(withdrawn, 12, 2, True, True) + " " * 7 + field(final, 12, 2, True, True))


def money(value):
    """PIC_MONEY."""
    return field(dbl(Fraction(value)), 11, 2, True, True)


def percent(value):
    """PIC_PERCENT, for a single."""
    return " " * 9 + field(sgl(Fraction(value)), 2, 2) + "%"


def whole(value):
    """PIC_WHOLE, for a single."""
    return " " * 12 + field(sgl(Fraction(value)), 2, 0)
