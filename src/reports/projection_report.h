#pragma once
// What the Financial Calculator writes of a projection: the figures echoed
// to the printer, the table header, a row per year, the rule and the totals
// line, each to the screen or the printer.

#include <array>
#include <string_view>

#include "console/console.h"
#include "core/number_reader.h"
#include "core/picture.h"
#include "figures/projection.h"

namespace quorvel {

struct ProjectionFormField {
  std::string_view label;         // 54 characters, on the screen
  std::string_view printerLabel;  // 53 characters, in the printed echo
  EntryKind kind;
  std::string_view picture;
};

// Rows 1 to 6 of the form, in the order the projection takes its inputs.
inline constexpr std::array<ProjectionFormField, 6> ProjectionForm = {{
    {"Starting Amount the First Year........................",
     "Starting Amount the First Year.......................", EntryKind::Double, PIC_MONEY},
    {"Amount added each Year................................",
     "Amount added each Year...............................", EntryKind::Double, PIC_MONEY},
    {"Annual interest/growth rate ..........................",
     "Annual interest/growth rate .........................", EntryKind::Single, PIC_PERCENT},
    {"Annual anticipated inflation rate.....................",
     "Annual anticipated inflation rate....................", EntryKind::Single, PIC_PERCENT},
    {"Invested for how many years...........................",
     "Invested for how many years..........................", EntryKind::Single, PIC_WHOLE},
    {"Annual percent of Current Amount Withdrawn as Income..",
     "Annual percent of Current Amount Withdrawn as Income.", EntryKind::Single, PIC_PERCENT},
}};

// The figures as entered (percentages before they become fractions), one
// empty line between them and none after the last; printer only.
void writeProjectionEcho(Console& console, const ProjectionInputs& inputs);

// On the screen an empty row and the header on the three rows below it; on
// the printer two empty lines before it.
void writeProjectionHeader(Console& console, Destination destination);
void writeProjectionRow(Console& console, Destination destination, const ProjectionRow& row);
// The rule under the last row, then the totals line.
void writeProjectionFooter(Console& console, Destination destination);
void writeProjectionTotals(Console& console, Destination destination, const ProjectionTotals& totals);

}  // namespace quorvel
