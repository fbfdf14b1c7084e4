/*
 * Writes a loan schedule to the screen or the printer, as fixed titles and rules with figures set
 * beneath them by pictures. Nothing is computed or remembered here: payment, interest and running
 * totals arrive ready in the arguments. The caller keeps the order: loan terms, payment summary,
 * then month rows, with the year totals after the last month of a year.
 */
#include "reports/schedule_report.h"

#include <string_view>

#include "console/print_picture.h"

namespace quorvel {

namespace {

constexpr std::string_view TermsTitle =
    "Mortgage Amount           Interest Rate               Term in Years";
constexpr std::string_view TermsRule =
    "---------------           -------------               -------------";
constexpr std::string_view PaymentLabel = "Blended Monthly Payments of Principal + Interest    =";
constexpr std::string_view MonthTitle =
    "Month            Interest           Principal               Balance";
constexpr std::string_view MonthRule =
    "-----            --------           ---------               -------";
// Dashes stand under interest and principal only, the two figures that are totalled; the balance
// has no total.
constexpr std::string_view YearRule = "                ---------           ---------";

}  // namespace

void writeLoanTerms(Console& console, Destination destination, const ScheduleEntries& entries) {
  console.printLine(destination, TermsTitle);
  console.printLine(destination, TermsRule);
  if (destination == Destination::Printer) console.printLine(destination, "");
  printWithPicture(console, destination, PIC_LOAN_TERMS,
                   {entries.loanAmount, entries.interestPercent, entries.termYears}, LineEnding::NewLine);
}

void writePaymentSummary(Console& console, Destination destination, const ScheduleEntries& entries,
                         const ScheduleTerms& terms) {
  console.printLine(destination, "");
  // The line stays open so that the payment lands right after the label.
  console.printText(destination, PaymentLabel, LineEnding::Stay);
  printWithPicture(console, destination, PIC_MONEY, {terms.monthlyPayment}, LineEnding::NewLine);
  console.printLine(destination, "");
  // Term comes before rate here, the reverse of the loan terms line; the order must match the
  // picture.
  printWithPicture(console, destination, PIC_INTEREST_SUMMARY,
                   {entries.termYears, entries.interestPercent, terms.totalInterest}, LineEnding::NewLine);
  console.printLine(destination, "");
  console.printLine(destination, MonthTitle);
  console.printLine(destination, MonthRule);
}

void writeMonth(Console& console, Destination destination, const ScheduleMonth& month) {
  printWithPicture(console, destination, PIC_MONEY_ROW, {month.month, month.interest, month.principal, month.balance},
                   LineEnding::NewLine);
}

void writeYearTotals(Console& console, Destination destination, const ScheduleMonth& month) {
  console.printLine(destination, YearRule);
  // The totals are the running ones carried by the month passed in, so that must be the last month
  // written. After Stay the cursor is still on the totals line, and whatever is written next on
  // the screen has to begin with its own new line.
  printWithPicture(console, destination, PIC_YEAR_TOTALS, {month.interestToDate, month.principalToDate},
                   destination == Destination::Screen ? LineEnding::Stay : LineEnding::NewLine);
  if (destination == Destination::Printer) console.printLine(destination, "");
}

}  // namespace quorvel
