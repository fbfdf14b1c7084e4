/* The plain C loop in doubles that `quorvel mortgage --input --summary` is
 * measured beside: the same offers (a CSV of amount,rate,extra), each run
 * payment by payment in whole cents, monthly, compounded semi-annually,
 * with the extra paid each payment and without it (for the interest and
 * payments saved), one summary row an offer as the same CSV, the effective
 * and periodic rates and the payment at the qualifying rate (the rate plus
 * 2 points, at least 5.25%) among its columns. A measure of speed: its rates
 * are doubles, not the lender's exact steps.
 *
 *   mortgage_reference YEARS < offers.csv > summaries.csv
 */
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

typedef int64_t cents;

static cents rounded(double value) { return (cents)llround(value); }

struct tally {
  cents last, interest, paid;
  int payments;
};

/* The last payment of the amortization clears what is left, as a lender's does. */
static struct tally run(cents amount, double rate, cents payment, cents extra, int periods) {
  struct tally t = {0, 0, 0, 0};
  for (cents balance = amount; balance > 0;) {
    const cents interest = rounded((double)balance * rate);
    cents paid = payment + extra;
    if (paid > balance + interest || t.payments + 1 == periods) paid = balance + interest;
    balance -= paid - interest;
    t.interest += interest;
    t.paid += paid;
    t.last = paid;
    ++t.payments;
  }
  return t;
}

/* The monthly rate of a nominal rate compounded semi-annually, and the payment
 * that levels the amount over the periods at it. */
static double monthly_rate(double percent) { return pow(1 + percent / 200, 1.0 / 6) - 1; }
static cents level_payment(cents amount, double rate, int periods) {
  return rounded((double)amount * rate / (1 - pow(1 + rate, -periods)));
}

static void money(char* out, cents value) { sprintf(out, "%lld.%02lld", (long long)(value / 100), (long long)(value % 100)); }

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: mortgage_reference YEARS < offers.csv\n");
    return 2;
  }
  const int years = atoi(argv[1]);
  const int periods = 12 * years;
  static char line[4096];
  if (!fgets(line, sizeof line, stdin)) return 1; /* the header */
  fputs("case,amount,rate,amortization,frequency,compounding,term,payment,last_payment,payments,payoff_years,"
        "payoff_periods,total_interest,total_paid,term_balance,term_interest,interest_saved,payments_saved,"
        "effective_annual_rate,periodic_rate,qualifying_rate,qualifying_payment\r\n",
        stdout);
  for (long offer = 1; fgets(line, sizeof line, stdin); ++offer) {
    char* rest;
    const cents amount = rounded(strtod(line, &rest) * 100);
    const double percent = strtod(rest + 1, &rest);
    const cents extra = rounded(strtod(rest + 1, &rest) * 100);
    const double rate = monthly_rate(percent);
    const cents payment = level_payment(amount, rate, periods);
    const double effective = pow(1 + percent / 200, 2) - 1;
    const double qualifying = percent + 2 > 5.25 ? percent + 2 : 5.25;
    const cents qualifying_payment = level_payment(amount, monthly_rate(qualifying), periods);
    const struct tally with = run(amount, rate, payment, extra, periods);
    char a[32], p[32], l[32], i[32], t[32], s[32] = "", n[16] = "", q[32];
    money(a, amount), money(p, payment), money(l, with.last), money(i, with.interest), money(t, with.paid);
    money(q, qualifying_payment);
    if (extra > 0) {
      const struct tally without = run(amount, rate, payment, 0, periods);
      money(s, without.interest - with.interest);
      sprintf(n, "%d", without.payments - with.payments);
    }
    printf("%ld,%s,%.15g,%d,monthly,semi-annual,,%s,%s,%d,%d,%d,%s,%s,,,%s,%s,%.6f,%.6f,%.15g,%s\r\n", offer, a, percent,
           years, p, l, with.payments, with.payments / 12, with.payments % 12, i, t, s, n, effective * 100, rate * 100,
           qualifying, q);
  }
  return ferror(stdout) ? 1 : 0;
}
