"""A model of the savings plan of our own, in whole cents, to check
`quorvel save` against; the number model (each Extended step rounded to 64
bits, powers to 80 digits first) is the lender model's.

Each period: the deposit first with begin, the interest balance x i rounded
to the cent (halves away from zero), the deposit after it otherwise. The
deposit for a target is found here by a plain bisection over [0, a deposit
that surely reaches it], the periods by running on until the balance is at
the target.

    periods(Plan(start=0, deposit=10000, rate="6", periods=2))[1]
      -> Row(number=2, year=1, deposit=10000, interest=50, balance=20050, real=None)
"""

from dataclasses import dataclass
from fractions import Fraction

from lender_model import cent, extended, power

PER_YEAR = {"monthly": 12, "semi-monthly": 24, "bi-weekly": 26, "weekly": 52, "quarterly": 4, "annual": 1}
COMPOUNDINGS = {"annual": 1, "semi-annual": 2, "quarterly": 4, "monthly": 12, "daily": 365}
MOST_YEARS = 100


@dataclass
class Plan:
    start: int = 0  # cents
    deposit: int = 0  # cents
    rate: str = "0"  # percent, as typed
    periods: int = 0
    frequency: str = "monthly"
    compounding: str = None  # as often as deposited when None
    begin: bool = False
    inflation: str = None  # percent, as typed

    @property
    def per_year(self):
        return PER_YEAR[self.frequency]

    @property
    def compoundings(self):
        return COMPOUNDINGS[self.compounding] if self.compounding else self.per_year


@dataclass
class Row:
    number: int
    year: int
    deposit: int
    interest: int
    balance: int
    real: int = None


def periodic_rate(plan):
    """(1 + (R / 100) / C) ^ (C / P) - 1, or (R / 100) / P when C = P."""
    share = extended(extended(extended(Fraction(plan.rate)) / 100) / plan.compoundings)
    if plan.compoundings == plan.per_year:
        return share
    return extended(power(extended(1 + share), extended(Fraction(plan.compoundings, plan.per_year))) - 1)


def real_balance(plan, balance, elapsed):
    """The balance divided by (1 + I/100)^(elapsed / P), to the cent."""
    if plan.inflation is None:
        return None
    growth = extended(1 + extended(extended(Fraction(plan.inflation)) / 100))
    level = power(growth, extended(Fraction(elapsed, plan.per_year)))
    return cent(extended(balance / level))


def balances(plan, count):
    """Each period's (interest, balance), `count` of them."""
    i = periodic_rate(plan)
    balance = plan.start
    for _ in range(count):
        if plan.begin:
            balance += plan.deposit
        interest = cent(extended(balance * i))
        balance += interest
        if not plan.begin:
            balance += plan.deposit
        yield interest, balance


def periods(plan):
    return [Row(k, (k - 1) // plan.per_year + 1, plan.deposit, interest, balance,
                real_balance(plan, balance, k))
            for k, (interest, balance) in enumerate(balances(plan, plan.periods), start=1)]


def years(plan):
    """One row a year: its last period, the year, its sums and its end."""
    by_year = {}
    for row in periods(plan):
        year = by_year.setdefault(row.year, Row(0, row.year, 0, 0, 0))
        year.number, year.balance, year.real = row.number, row.balance, row.real
        year.deposit += row.deposit
        year.interest += row.interest
    return list(by_year.values())


def summary(plan):
    """(deposit, periods, total deposited, total interest, final balance, final real balance)."""
    rows = periods(plan)
    interest = sum(row.interest for row in rows)
    final = rows[-1].balance if rows else plan.start
    return (plan.deposit, len(rows), plan.deposit * len(rows), interest, final,
            real_balance(plan, final, len(rows)))


def final_balance(plan):
    final = plan.start
    for _, final in balances(plan, plan.periods):
        pass
    return final


def deposit_for_target(plan, target):
    """The smallest deposit whose final balance is at least the target."""
    def reaches(deposit):
        return final_balance(Plan(plan.start, deposit, plan.rate, plan.periods, plan.frequency,
                                  plan.compounding, plan.begin)) >= target
    low, high = -1, 2 * target
    assert reaches(high), plan
    while high - low > 1:
        middle = (low + high) // 2
        if reaches(middle):
            high = middle
        else:
            low = middle
    return high


def periods_to_target(plan, target):
    """The first count of periods after which the balance is at the target,
    None when not within MOST_YEARS."""
    if plan.start >= target:
        return 0
    for k, (_, balance) in enumerate(balances(plan, MOST_YEARS * plan.per_year), start=1):
        if balance >= target:
            return k
    return None
