/*
 * Writes an empty line, then one line with the cost, growth percentage, years held and later
 * value, in the order the picture takes them.
 */
#include "reports/growth_report.h"

#include "console/print_picture.h"

namespace quorvel {

void writeGrowthAnswer(Console& console, Destination destination, const GrowthEntries& entries,
                       const AnnualGrowth& growth) {
  console.printLine(destination, "");
  printWithPicture(console, destination, PIC_GROWTH_RESULT,
                   {entries.cost, growth.growthPercent, entries.yearsHeld, entries.laterValue}, LineEnding::NewLine);
}

}  // namespace quorvel
