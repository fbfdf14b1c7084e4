"""An independent model of the growth finder's and the mortgage features'
figures, for checking the real binary's screens and printout character for
character.

Every operation is rounded to a 64-bit significand, every store to a double
or a single (savings_reference's exact-fraction rounding); the power, the
logarithm and the exponential are taken at 60 decimal digits before that
rounding. Fields are laid out by savings_reference's picture model.

    comparison_rows(100000, 10, 25, 2, 0.5)[0] ==
        "  25      10.00%      $100,000.00       $894.49     $168,346.17      $268,346.17"
    schedule(100000, 10, 25).months[0] == (1, interest, principal, balance)
"""

import decimal
import math
from fractions import Fraction

from savings_reference import dbl, ext, field, sgl

ONE_SIXTH_SINGLE = sgl(Fraction(1, 6))
_DIGITS = decimal.Context(prec=60)


def _decimal(x):
    return _DIGITS.divide(decimal.Decimal(x.numerator), decimal.Decimal(x.denominator))


def _ln(x):
    return _decimal(x).ln(_DIGITS)


def power(base, exponent):
    """base > 0 raised to a real exponent, rounded to Extended."""
    if exponent == 0:
        return Fraction(1)
    return ext(Fraction(_DIGITS.exp(_DIGITS.multiply(_decimal(exponent), _ln(base)))))


def natural_log(x):
    return ext(Fraction(_ln(x)))


def exponential(x):
    return ext(Fraction(_DIGITS.exp(_decimal(x))))


def _floor(x):
    return Fraction(math.floor(x))


# ----- the growth finder -------------------------------------------------------

def growth_percent(cost, later_value, years_held):
    """The single growthPercent for the three figures as typed."""
    cost, later_value, years_held = dbl(Fraction(cost)), dbl(Fraction(later_value)), sgl(Fraction(years_held))
    reciprocal = ext(1 / years_held)
    ratio = ext(later_value / cost)
    log_growth = dbl(ext(reciprocal * natural_log(ratio)))
    growth_fraction = sgl(ext(exponential(log_growth) - 1))
    return sgl(ext(growth_fraction * 100))


def growth_answer(cost, later_value, years_held):
    """Row 12: the figures through PIC_GROWTH_RESULT."""
    percent = growth_percent(cost, later_value, years_held)
    return (field(dbl(Fraction(cost)), 9, 2, True, True) + " at " + field(percent, 3, 4)
            + "% compounded annually for " + field(sgl(Fraction(years_held)), 2, 2) + " years = "
            + field(dbl(Fraction(later_value)), 11, 2, True, True))


# ----- the comparison table ----------------------------------------------------

def comparison_figures(loan, rate_fraction, term):
    """(payment, total interest, total payments) of the comparison variant."""
    half_year = ext(1 + rate_fraction / 2)
    monthly_factor = ext(power(half_year, ONE_SIXTH_SINGLE) - 1)
    half_years = ext(term * 2)
    discount = power(ext(1 / half_year), half_years)
    payment = dbl(ext(ext(monthly_factor / ext(1 - discount)) * loan))
    total_payments = dbl(ext(_floor(ext(ext(term * payment) * 1200)) / 100))
    return payment, dbl(ext(total_payments - loan)), total_payments


# What a row without a payment shows after its term, rate and amount.
NO_PAYMENT_OVER_ZERO_TERM = "    No payment over a term of zero years"
NO_PAYMENT_AT_ZERO_RATE = "    No payment at a rate of zero"
NO_PAYMENT_AT_OR_BELOW_MINUS_200 = "    No payment at a rate of -200% or below"


def comparison_row(term, percent, loan, rate_fraction):
    start = (" " + field(term, 3, 0) + "      " + field(percent, 2, 2) + "%   "
             + field(loan, 11, 2, True, True) + "  ")
    if percent <= -200 or rate_fraction <= -2:
        return start + NO_PAYMENT_AT_OR_BELOW_MINUS_200
    if term == 0:
        return start + NO_PAYMENT_OVER_ZERO_TERM
    if percent == 0:
        return start + NO_PAYMENT_AT_ZERO_RATE
    payment, interest, payments = comparison_figures(loan, rate_fraction, term)
    return (start + field(payment, 9, 2, True, True) + "  " + field(interest, 11, 2, True, True)
            + "   " + field(payments, 11, 2, True, True))


def comparison_rows(loan, percent, term, choice, step):
    """The ten table rows for the five figures as typed."""
    loan, percent, term, step = dbl(Fraction(loan)), sgl(Fraction(percent)), sgl(Fraction(term)), sgl(Fraction(step))
    rate_fraction = dbl(ext(percent / 100))
    rows = []
    for _ in range(10):
        rows.append(comparison_row(term, percent, loan, rate_fraction))
        if choice == 1:
            loan = dbl(ext(step + loan))
        elif choice == 2:
            rate_fraction = dbl(ext(ext(step / 100) + rate_fraction))
            percent = sgl(ext(percent + step))
        elif choice == 3:
            term = sgl(ext(term + step))
    return rows


# ----- the detailed schedule -----------------------------------------------------

class Schedule:
    """The schedule variant's figures and the month-by-month recurrence."""

    def __init__(self, loan, percent, term):
        self.loan = dbl(Fraction(loan))
        self.percent = sgl(Fraction(percent))
        self.term = int(term)
        rate_fraction = sgl(ext(self.percent / 100))
        half_year = ext(1 + rate_fraction / 2)
        monthly_factor = dbl(ext(power(half_year, ONE_SIXTH_SINGLE) - 1))
        discount = dbl(ext(1 / power(half_year, Fraction(2 * self.term))))
        self.payment = dbl(ext(ext(self.loan / ext(1 - discount)) * monthly_factor))
        self.total_interest = dbl(ext(ext(ext(self.term * self.payment) * 12) - self.loan))

        # (month, interest, principal, balance) and, per year, the totals to date.
        self.months, self.year_totals = [], []
        balance = self.loan
        interest = dbl(ext(monthly_factor * self.loan))
        principal = dbl(ext(self.payment - interest))
        interest_to_date = principal_to_date = Fraction(0)
        for month in range(1, 12 * self.term + 1):
            interest_to_date = dbl(ext(interest_to_date + interest))
            principal_to_date = dbl(ext(principal_to_date + principal))
            balance = dbl(ext(balance - principal))
            self.months.append((month, interest, principal, balance))
            interest = dbl(ext(monthly_factor * balance))
            principal = dbl(ext(self.payment - interest))
            if month % 12 == 0:
                self.year_totals.append((interest_to_date, principal_to_date))

    def loan_terms_line(self):
        return (" " + field(self.loan, 11, 2, True, True) + " " * 19 + field(self.percent, 2, 2) + "%"
                + " " * 22 + field(self.term, 2, 2, exact_integer=True))

    def payment_line(self):
        return "Blended Monthly Payments of Principal + Interest    =" + field(self.payment, 11, 2, True, True)

    def summary_line(self):
        return ("Total Interest Paid over " + field(self.term, 2, 2, exact_integer=True) + " Years at "
                + field(self.percent, 2, 2) + "%    =   " + field(self.total_interest, 10, 2, True, True))

    @staticmethod
    def month_line(month):
        number, interest, principal, balance = month
        return (field(number, 3, 0, exact_integer=True) + " " * 8 + field(interest, 11, 2, True, True)
                + " " * 5 + field(principal, 12, 2, True, True) + " " * 7
                + field(balance, 12, 2, True, True))

    @staticmethod
    def totals_line(totals):
        interest, principal = totals
        return "Totals:    " + field(interest, 11, 2, True, True) + " " * 6 + field(principal, 11, 2, True, True)
