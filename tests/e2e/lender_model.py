"""A model of the lender's mortgage of our own, in exact rational arithmetic,
to check `quorvel mortgage` against.

Each Extended step is the exact result rounded to 64 significant bits, ties
to even; a power with a fractional exponent is worked out to 80 decimal
digits first (so it rounds correctly but for a value within 10^-78 of a tie,
which no case here comes near). Money is whole cents, rounded halves away
from zero.

    payments(Mortgage(amount=10000000, rate="6", years=25))[0]
      -> Period(number=1, year=1, payment=63981, interest=49386, ...)
"""

from dataclasses import dataclass, field
from decimal import Decimal, localcontext
from fractions import Fraction

PER_YEAR = {"monthly": 12, "semi-monthly": 24, "bi-weekly": 26, "weekly": 52,
            "accelerated-bi-weekly": 26, "accelerated-weekly": 52}
ACCELERATED_SHARE = {"accelerated-bi-weekly": 2, "accelerated-weekly": 4}
COMPOUNDINGS_PER_YEAR = {"semi-annual": 2, "monthly": 12}


def extended(x):
    """x rounded to 64 significant bits, ties to even."""
    x = Fraction(x)
    if x == 0:
        return x
    sign = 1 if x > 0 else -1
    n, d = abs(x.numerator), x.denominator
    e = n.bit_length() - d.bit_length()
    if (n << max(0, -e)) < (d << max(0, e)):  # x < 2^e
        e -= 1
    shift = 63 - e
    numerator, denominator = (n << shift, d) if shift >= 0 else (n, d << -shift)
    q, r = divmod(numerator, denominator)
    if 2 * r > denominator or (2 * r == denominator and q & 1):
        q += 1
    return sign * Fraction(q) / (Fraction(2) ** shift)


def power(base, exponent):
    if exponent.denominator == 1:
        return extended(base ** exponent.numerator)  # exact, then rounded once
    with localcontext() as context:
        context.prec = 80
        b = Decimal(base.numerator) / Decimal(base.denominator)
        y = Decimal(exponent.numerator) / Decimal(exponent.denominator)
        return extended(Fraction((y * b.ln()).exp()))


def cent(x):
    """Whole cents, halves away from zero."""
    if x < 0:
        return -cent(-x)
    whole = x.numerator // x.denominator
    return whole + 1 if x - whole >= Fraction(1, 2) else whole


@dataclass
class Mortgage:
    amount: int  # cents
    rate: str  # percent, as typed
    years: int
    frequency: str = "monthly"
    compounding: str = "semi-annual"
    term: int = None
    extra: int = 0
    annual: int = 0
    lumps: list = field(default_factory=list)  # (cents, after payment)
    payment: int = None  # cents: chosen, paid until paid off (years None)
    renewals: list = field(default_factory=list)  # (rate, years or None)
    floor: str = "5.25"
    buffer: str = "2"


@dataclass
class Period:
    number: int
    year: int
    payment: int
    interest: int
    principal: int
    prepayment: int
    balance: int


def compounding_factor(rate, k):
    """1 + (R / 100) / k, and (R / 100) / k: the rate of one compounding."""
    share = extended(extended(extended(Fraction(rate)) / 100) / k)
    return extended(1 + share), share


def periodic_rate(rate, compounding, n):
    k = COMPOUNDINGS_PER_YEAR[compounding]
    factor, share = compounding_factor(rate, k)
    if k == n:  # compounded as often as paid: the share itself, no power
        return share
    return extended(power(factor, extended(Fraction(k, n))) - 1)


def percent(fraction):
    """A rate as the program writes it: percent to 6 decimals, the fraction
    times 10^8 rounded once to Extended, then halves away from zero."""
    millionths = cent(extended(fraction * 100000000))
    sign = "-" if millionths < 0 else ""
    return f"{sign}{abs(millionths) // 1000000}.{abs(millionths) % 1000000:06d}"


def effective_annual_rate(rate, compounding):
    k = COMPOUNDINGS_PER_YEAR[compounding]
    factor, _ = compounding_factor(rate, k)
    return extended(power(factor, Fraction(k)) - 1)


def level_payments(i, count):
    """amount -> the level payment at i over count payments, the power worked out once."""
    if i == 0:
        return lambda amount: cent(extended(Fraction(amount, count)))
    share = extended(1 - power(extended(1 + i), Fraction(-count)))
    return lambda amount: cent(extended(extended(amount * i) / share))


class PastLongestAmortization(Exception):
    """A chosen payment that takes more than 100 years to pay the loan off."""


def lender_payments(rate, compounding, frequency, years):
    """amount -> the lender's payment of it on one offer."""
    n = PER_YEAR[frequency]
    if frequency in ACCELERATED_SHARE:
        monthly = level_payments(periodic_rate(rate, compounding, 12), 12 * years)
        return lambda amount: cent(extended(Fraction(monthly(amount), ACCELERATED_SHARE[frequency])))
    return level_payments(periodic_rate(rate, compounding, n), n * years)


def lender_payment(amount, rate, compounding, frequency, years):
    return lender_payments(rate, compounding, frequency, years)(amount)


def regular_payment(m):
    if m.payment is not None and m.years is None:
        return m.payment
    return lender_payment(m.amount, m.rate, m.compounding, m.frequency, m.years)


def term_rates(m):
    """(first payment, rate, years) of each term asked for: the first, then the renewals."""
    n = PER_YEAR[m.frequency]
    start, terms = 1, [(1, m.rate, m.term)]
    for rate, years in m.renewals:
        start += n * terms[-1][2]
        terms.append((start, rate, years or m.term))
    return terms


def payments(m):
    """Every payment the regular one, or what clears the balance when that is
    less; the amortization's last (n x years) clears it whatever it comes to.
    At each renewal the rate changes and the payment is the lender's over the
    years left."""
    n = PER_YEAR[m.frequency]
    i = periodic_rate(m.rate, m.compounding, n)
    regular = regular_payment(m)
    renewals = {start: rate for start, rate, _ in term_rates(m)[1:]} if m.term else {}
    last = n * m.years if m.years else None
    balance, number, rows = m.amount, 0, []
    while balance > 0:
        number += 1
        if number in renewals:
            i = periodic_rate(renewals[number], m.compounding, n)
            regular = lender_payment(balance, renewals[number], m.compounding, m.frequency, m.years - (number - 1) // n)
        interest = cent(extended(balance * i))
        payment = balance + interest if number == last else min(regular, balance + interest)
        balance -= payment - interest
        wanted = m.extra + (m.annual if number % n == 0 else 0) + sum(x for x, k in m.lumps if k == number)
        prepayment = min(wanted, balance)
        balance -= prepayment
        rows.append(Period(number, (number - 1) // n + 1, payment, interest, payment - interest, prepayment, balance))
        rows[-1].regular = regular
        if number > 100 * n:
            raise PastLongestAmortization(m)
    return rows


def terms(m):
    """(term, first payment, rate, years, payment, interest, principal, prepayment, balance) a term begun,
    its years those it lasted; after the renewals, the rest of the amortization at the last rate."""
    n = PER_YEAR[m.frequency]
    asked = term_rates(m)
    rows = payments(m)
    starts = [start for start, _, _ in asked] + [asked[-1][0] + n * asked[-1][2]]
    # Paid until paid off, the amortization is the years of its payments, a part year a year.
    amortization = m.years or -(-len(rows) // n)
    result = []
    for k, start in enumerate(starts):
        end = starts[k + 1] if k + 1 < len(starts) else len(rows) + 1
        part = [p for p in rows if start <= p.number < end]
        if not part:
            break
        # The years asked for as far as the amortization goes; the rest, all that is left.
        left = amortization - (start - 1) // n
        if k < len(asked):
            rate, years = asked[k][1], min(asked[k][2], left)
        else:
            rate, years = asked[-1][1], left
        result.append((k + 1, start, rate, years, part[0].regular, sum(p.interest for p in part),
                       sum(p.principal for p in part), sum(p.prepayment for p in part), part[-1].balance))
    return result


def largest_amount(m, payment):
    """The largest amount whose lender's payment is at most `payment` and is
    paid off: from the annuity's present value, stepped a cent at a time to
    where the payment steps over, then a cent at a time down to the first
    amount whose payment is more than its first interest. None where none is."""
    n = PER_YEAR[m.frequency]
    k = 12 if m.frequency in ACCELERATED_SHARE else n
    i = periodic_rate(m.rate, m.compounding, k)
    share = ACCELERATED_SHARE.get(m.frequency, 1)
    count = k * m.years
    value = Fraction(payment * share) * (count if i == 0 else (1 - (1 + i) ** -count) / i)
    amount = int(value)
    pays = lender_payments(m.rate, m.compounding, m.frequency, m.years)
    while pays(amount) > payment:
        amount -= 1
    while pays(amount + 1) <= payment:
        amount += 1
    i = periodic_rate(m.rate, m.compounding, n)
    while amount > 0 and cent(extended(amount * i)) >= pays(amount):
        amount -= 1
    return amount if amount > 0 else None


def decimal_text(d):
    text = format(d.normalize(), "f")
    return text


def qualifying_rate(m):
    total = Decimal(m.rate) + Decimal(m.buffer)
    return decimal_text(Decimal(m.floor)) if Decimal(m.floor) > total else decimal_text(total)


def years(m):
    """(year, payments, interest, principal, prepayment, balance) a year."""
    by_year = {}
    for p in payments(m):
        row = by_year.setdefault(p.year, [p.year, 0, 0, 0, 0, 0])
        row[1] += 1
        row[2] += p.interest
        row[3] += p.principal
        row[4] += p.prepayment
        row[5] = p.balance
    return [tuple(row) for row in by_year.values()]


def summary(m):
    """The summary's figures, None where empty; the rates as written."""
    n = PER_YEAR[m.frequency]
    rows = payments(m)
    interest = sum(p.interest for p in rows)
    term_balance = term_interest = saved_interest = saved_payments = None
    if m.term is not None:
        in_term = [p for p in rows if p.number <= n * m.term]
        term_balance = in_term[-1].balance if in_term else m.amount
        term_interest = sum(p.interest for p in in_term)
    if m.extra or m.annual or m.lumps:
        try:
            plain = payments(Mortgage(m.amount, m.rate, m.years, m.frequency, m.compounding, m.term,
                                      payment=m.payment, renewals=m.renewals))
            saved_interest = sum(p.interest for p in plain) - interest
            saved_payments = len(plain) - len(rows)
        except PastLongestAmortization:
            pass  # nothing is saved against a loan never paid off
    return (regular_payment(m), rows[-1].payment, len(rows), len(rows) // n, len(rows) % n, interest,
            m.amount + interest, term_balance, term_interest, saved_interest, saved_payments,
            percent(effective_annual_rate(m.rate, m.compounding)), percent(periodic_rate(m.rate, m.compounding, n)),
            qualifying_rate(m),
            lender_payment(m.amount, qualifying_rate(m), m.compounding, m.frequency, m.years or -(-len(rows) // n)))
