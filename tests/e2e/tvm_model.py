"""The time value of money worked to 80 significant digits (Python's decimal),
independently of the program: the equation

    pv (1+i)^n + pmt (1 + i b) ((1+i)^n - 1) / i + fv = 0   (i = 0: pv + pmt n + fv = 0)

with i = R/(100 P) when C = P, else (1 + R/(100 C))^(C/P) - 1, and each key
solved from the other four: money to the cent and n and the rate to 6
decimals, halves away from zero. The rate is found by scanning the range of
nominal rates (-100%, 10,000%] on a fine grid for sign changes and bisecting
each, so two rates in the range are seen as two.
"""

from decimal import ROUND_CEILING, ROUND_HALF_UP, Decimal, getcontext

getcontext().prec = 80

CENT = Decimal("0.01")
MILLIONTH = Decimal("0.000001")
KEYS = ("n", "rate", "pv", "pmt", "fv")
# How near a half a figure may lie before the program's own rounding (one
# Extended step at a time) may fairly round it the other way.
TIE_MARGIN = Decimal("1e-6")


class Refused(Exception):
    """The question has no one answer."""


def periodic(rate, compounding, per_year):
    if compounding == per_year:
        return rate / 100 / per_year
    return (1 + rate / 100 / compounding) ** (Decimal(compounding) / Decimal(per_year)) - 1


def growth(n, i, begin):
    """(1+i)^n and the annuity factor (1 + i b) ((1+i)^n - 1) / i."""
    if i == 0:
        return Decimal(1), n
    g = (1 + i) ** n
    return g, (1 + i * begin) * (g - 1) / i


def balance(figures, i, begin):
    g, a = growth(figures["n"], i, begin)
    return figures["pv"] * g + figures["pmt"] * a + figures["fv"]


def nominal(i, compounding, per_year):
    if compounding == per_year:
        return i * 100 * per_year
    return 100 * compounding * ((1 + i) ** (Decimal(per_year) / Decimal(compounding)) - 1)


def rate_roots(figures, compounding, per_year, begin):
    """Every periodic rate in the range at which the figures balance."""
    # Nominal rates from just above -100% to 10,000%, denser near 0, where
    # loans are; and periodic rates whose 1 + i runs down towards 0, where a
    # few payments at the start of a period can still balance.
    grid = sorted({Decimal(-100) + Decimal(10) ** -k for k in range(1, 12)} |
                  {Decimal(r) / 2 for r in range(-199, 201)} |
                  {Decimal(10000) * k / 200 for k in range(1, 201)})
    lowest = periodic(Decimal(-100), compounding, per_year)
    points = sorted({periodic(r, compounding, per_year) for r in grid} |
                    {Decimal(10) ** -k - 1 for k in range(1, 60) if Decimal(10) ** -k - 1 > lowest})
    values = [balance(figures, i, begin) for i in points]
    roots = []
    for (a, fa), (b, fb) in zip(zip(points, values), zip(points[1:], values[1:])):
        if fb == 0:
            roots.append(b)
        elif fa != 0 and (fa < 0) != (fb < 0):
            for _ in range(300):
                m = (a + b) / 2
                fm = balance(figures, m, begin)
                if (fm < 0) == (fa < 0):
                    a, fa = m, fm
                else:
                    b = m
            roots.append((a + b) / 2)
    return roots


def solve(figures, key, per_year=12, compounding=None, begin=False):
    """The exact value of `key` (a Decimal) from the other figures (Decimals)."""
    compounding = compounding or per_year
    b = 1 if begin else 0
    if key == "rate":
        roots = rate_roots(figures, compounding, per_year, b)
        if len(roots) != 1:
            raise Refused("no rate" if not roots else "more than one rate")
        return nominal(roots[0], compounding, per_year)
    i = periodic(figures["rate"], compounding, per_year)
    if key == "n":
        pv, pmt, fv = figures["pv"], figures["pmt"], figures["fv"]
        if i == 0:
            n = -(pv + fv) / pmt
        else:
            k = pmt * (1 + i * b) / i
            g = (k - fv) / (pv + k)
            if g <= 0:
                raise Refused("no number of payments")
            n = g.ln() / (1 + i).ln()
        if n <= 0:
            raise Refused("no number of payments")
        return n
    g, a = growth(figures["n"], i, b)
    if key == "pv":
        return -(figures["pmt"] * a + figures["fv"]) / g
    if key == "pmt":
        return -(figures["pv"] * g + figures["fv"]) / a
    return -(figures["pv"] * g + figures["pmt"] * a)


def places(key):
    return MILLIONTH if key in ("n", "rate") else CENT


def rounded(value, key):
    """As the program writes it: "-599.55", "360.000000"."""
    return str(value.quantize(places(key), rounding=ROUND_HALF_UP) + 0)


def near_tie(value, key):
    scaled = value / places(key)
    return abs(abs(scaled - scaled.to_integral_value()) - Decimal("0.5")) < TIE_MARGIN


def whole_payments(n):
    nearest = n.to_integral_value()
    if abs(n - nearest) <= Decimal("1e-9"):
        return int(nearest)
    return int(n.to_integral_value(rounding=ROUND_CEILING))
