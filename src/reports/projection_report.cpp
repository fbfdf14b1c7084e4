/*
 * Writes a projection as a fixed-column table, and echoes its inputs on the printer. Text lines go
 * out in two halves split at a print zone, while figures go through a picture that sets their
 * columns, so the header texts and the pictures have to agree. Nothing is remembered between
 * calls: the caller keeps the order of header, rows, footer and totals, and passes the same
 * destination throughout.
 */
#include "reports/projection_report.h"

#include "console/print_picture.h"

namespace quorvel {

namespace {

// Each line is two texts: the second starts at the next print zone, column 29.
struct TableRule {
  std::string_view first;
  std::string_view second;
};

constexpr TableRule ScreenHeader[] = {
    {"YEAR              AMOUNT", "          INCOME            CURRENT OR    "},
    {" #               INVESTED", "        WITHDRAWN          FUTURE VALUE  "},
    {"----            ---------", "       ----------          ------------       "},
};
// One space fewer before CURRENT OR and no trailing spaces.
constexpr TableRule PrinterHeader[] = {
    {"YEAR              AMOUNT", "          INCOME           CURRENT OR"},
    {" #               INVESTED", "        WITHDRAWN          FUTURE VALUE"},
    {"----            ---------", "       ----------          ------------"},
};
// Same text as the last line of PrinterHeader, used for both destinations.
constexpr TableRule Footer = {"----            ---------", "       ----------          ------------"};

void writeTableRule(Console& console, Destination destination, const TableRule& line) {
  console.printText(destination, line.first, LineEnding::NextZone);
  console.printLine(destination, line.second);
}

}  // namespace

void writeProjectionEcho(Console& console, const ProjectionInputs& inputs) {
  // Index i pairs a value with the label and picture of ProjectionForm[i], so the order here must
  // follow the form.
  const std::array<PictureValue, ProjectionForm.size()> values = {
      inputs.startingAmount, inputs.amountAdded, inputs.ratePercent,
      inputs.inflationPercent, inputs.years, inputs.withdrawalPercent};
  console.newLine(Destination::Printer);
  console.newLine(Destination::Printer);
  for (size_t i = 0; i < ProjectionForm.size(); ++i) {
    // The previous figure has already ended its line, so this new line leaves an empty one. Six
    // fields give eleven lines, five of them empty.
    if (i > 0) console.newLine(Destination::Printer);
    console.printText(Destination::Printer, ProjectionForm[i].printerLabel, LineEnding::Stay);
    printWithPicture(console, Destination::Printer, ProjectionForm[i].picture, {values[i]}, LineEnding::NewLine);
  }
}

void writeProjectionHeader(Console& console, Destination destination) {
  const int emptyLines = destination == Destination::Screen ? 1 : 2;
  for (int i = 0; i < emptyLines; ++i) console.newLine(destination);
  // Both headers need the same number of lines: with different array sizes the conditional would
  // yield pointers, which a range-for cannot walk.
  for (const TableRule& line : destination == Destination::Screen ? ScreenHeader : PrinterHeader) {
    writeTableRule(console, destination, line);
  }
}

void writeProjectionRow(Console& console, Destination destination, const ProjectionRow& row) {
  printWithPicture(console, destination, PIC_PROJECTION_ROW, {row.year, row.invested, row.income, row.value},
                   LineEnding::NewLine);
}

void writeProjectionFooter(Console& console, Destination destination) {
  writeTableRule(console, destination, Footer);
}

// Same column order as a row, but the first figure is a count of years. The picture is shared with
// the schedule's month rows, so changing it moves both tables.
void writeProjectionTotals(Console& console, Destination destination, const ProjectionTotals& totals) {
  printWithPicture(console, destination, PIC_MONEY_ROW,
                   {totals.yearCount, totals.totalInvested, totals.totalWithdrawn, totals.finalValue},
                   LineEnding::NewLine);
}

}  // namespace quorvel
