/*
 * Asks for the amount and then the rate, and hands both back unchecked, so callers test them for
 * zero before calculating with them.
 */
#include "calc/mortgage_form.h"

#include "console/print_picture.h"
#include "forms/form_figure.h"

namespace quorvel {

LoanFigures readLoanFigures(Console& console, int16_t rateRow) {
  constexpr FormPlace AmountPlace{5, MortgageEntryColumn};
  const FormPlace ratePlace{rateRow, MortgageEntryColumn};
  LoanFigures loan;
  loan.loanAmount = readFigure(console, AmountPlace, EntryKind::Double, PIC_MONEY).asDouble();
  loan.interestPercent = readFigure(console, ratePlace, EntryKind::Single, PIC_PERCENT).asSingle();
  return loan;
}

}  // namespace quorvel
