/* The plain C program that `quorvel compare --input` is measured beside:
 * the same loans (a CSV of amount,rate,years), the same ten rows a loan with
 * the rate stepped, the same Canadian payment with powl, written by printf
 * as the same CSV. Its last digits may differ where powl's do; it is a
 * measure of speed, not of figures.
 *
 *   compare_reference STEP < loans.csv > comparisons.csv
 */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: compare_reference STEP < loans.csv\n");
    return 2;
  }
  const float step = strtof(argv[1], NULL);
  static char line[4096];
  if (!fgets(line, sizeof line, stdin)) return 1; /* the header */
  fputs("case,row,years,rate_percent,amount,monthly_payment,total_interest,total_payments,note\r\n", stdout);
  for (long loan = 1; fgets(line, sizeof line, stdin); ++loan) {
    char* rest;
    const double amount = strtod(line, &rest);
    float percent = strtof(rest + 1, &rest);
    const float years = strtof(rest + 1, &rest);
    double rateFraction = (double)((long double)percent / 100);
    for (int row = 1; row <= 10; ++row) {
      const long double halfYear = 1 + (long double)rateFraction / 2;
      const long double monthly = powl(halfYear, (long double)(1.0f / 6.0f)) - 1;
      const long double discount = powl(1 / halfYear, (long double)years * 2);
      const double payment = (double)(monthly / (1 - discount) * amount);
      const double total = (double)(floorl((long double)years * payment * 1200) / 100);
      const double interest = (double)((long double)total - amount);
      printf("%ld,%d,%.0f,%.2f,%.2f,%.2f,%.2f,%.2f,\r\n", loan, row, years, percent, amount, payment, interest,
             total);
      rateFraction = (double)((long double)step / 100 + rateFraction);
      percent = (float)((long double)percent + step);
    }
  }
  return ferror(stdout) ? 1 : 0;
}
