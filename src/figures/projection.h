#pragma once
// The year-by-year rules behind the Financial Calculator: savings grown by a
// rate, adjusted for inflation, and reduced by a yearly withdrawal. Pure: the
// screen reads the figures and shows the rows.
//
// Every formula is evaluated in Extended in the order written and rounded
// once to the format of the value it is stored in, so the same six figures
// always give the same rows to the cent:
//   1200, 1200, 10%, 0%, 25 years, 0%   -> row 1 (1, 1200.00, 0.00, 1320.00),
//                                          row 25 value 129818.12
//   100000, 0, 20%, 5%, 25 years, 14.5% -> row 1 (1, 100000.00, 13775.00, 100225.00)
//
// forEachProjectionYear runs them in their one order; nothing is stored per
// row.

#include <functional>

#include "core/number.h"

namespace quorvel {

// The six figures as entered, in the order the form reads them.
struct ProjectionInputs {
  double startingAmount = 0;    // dollars
  double amountAdded = 0;       // dollars, each year from year 2
  float ratePercent = 0;        // growth, percent a year
  float inflationPercent = 0;   // percent a year; negative means current dollars
  float years = 0;              // rounded half to even for the number of rows
  float withdrawalPercent = 0;  // percent of the value taken each year as income
};

// One calculation's working values, all zero before beginProjection.
struct ProjectionState {
  ProjectionInputs inputs;
  // The entered percentages as single-precision fractions; every later
  // formula uses these, never the exact decimal rates.
  float rate = 0;
  float withdrawal = 0;
  float inflation = 0;

  double value = 0;           // at the end of the current year
  double invested = 0;        // in the current year
  double addition = 0;        // the yearly addition, grown by inflation when it is not negative
  double withdrawalBase = 0;  // start-of-year value plus the year's addition
  double grossWithdrawal = 0; // the year's withdrawal before inflation
  double income = 0;          // the year's withdrawal net of inflation

  double totalInvested = 0;
  double totalWithdrawn = 0;
  double finalValue = 0;
  Integer lastYear = 0;   // number of rows
  Integer yearCount = 0;  // the year count of the totals line
};

struct ProjectionRow {
  Integer year = 0;
  double invested = 0;
  double income = 0;
  double value = 0;
};

struct ProjectionTotals {
  Integer yearCount = 0;
  double totalInvested = 0;
  double totalWithdrawn = 0;
  double finalValue = 0;
};

// Derives the fractions, computes the first year and fixes lastYear: the
// start of forEachProjectionYear, so that a fault in it comes before a
// heading is written. A years figure that rounds outside -32768 to 32767, or
// a value beyond the double range, is the "Overflow" fault.
ProjectionState beginProjection(const ProjectionInputs& inputs);

// The rows of a begun projection in their order, then its totals (all zero
// when there is no row): for year = 1 .. lastYear, the year's row is added to
// the totals and handed to onRow, the next year's figures are computed, and
// onYearDone gets the same row. So a fault in the next year comes after the
// row it follows and before onYearDone, where a screen pauses at a page's end.
ProjectionTotals forEachProjectionYear(ProjectionState projection,
                                       const std::function<void(const ProjectionRow&)>& onRow,
                                       const std::function<void(const ProjectionRow&)>& onYearDone = {});

}  // namespace quorvel
