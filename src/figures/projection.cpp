#include "figures/projection.h"

namespace quorvel {

namespace {

// Each formula casts its first operand to Extended so that every operation
// after it is carried out in Extended too; the store rounds once.

// value + inflation share: what the value must become to keep its buying power.
double grownByInflation(float inflation, double value) {
  return roundToDouble(Extended(inflation) * value + value);
}

// value - inflation share: the value in current dollars.
double lessInflation(float inflation, double value) {
  return roundToDouble(value - Extended(inflation) * value);
}

// The year's withdrawal is a share of `base`; the income is shown net of
// inflation and what remains is reduced by the inflation share.
void takeWithdrawal(ProjectionState& state, double base) {
  state.grossWithdrawal = roundToDouble(Extended(state.withdrawal) * base);
  state.income = roundToDouble(state.grossWithdrawal - Extended(state.inflation) * state.grossWithdrawal);
  state.value = roundToDouble(Extended(state.value) - state.grossWithdrawal);
  state.value = lessInflation(state.inflation, state.value);
}

// The year-end cases shared by the first and the later years when inflation
// is not negative. The zero tests look at the stored fractions and the
// entered addition, never at the grown addition or the running value.
void adjustYearEnd(ProjectionState& state, double withdrawalBase) {
  const bool noAddition = state.inputs.amountAdded == 0;
  if (state.rate == 0 && state.withdrawal == 0 && noAddition) {
    state.value = grownByInflation(state.inflation, state.value);
  } else if (noAddition && state.withdrawal == 0) {
    state.value = lessInflation(state.inflation, state.value);
  } else if (state.withdrawal != 0) {
    takeWithdrawal(state, withdrawalBase);
  }
}

}  // namespace

ProjectionState beginProjection(const ProjectionInputs& inputs) {
  ProjectionState state;
  state.inputs = inputs;
  state.rate = roundToSingle(Extended(inputs.ratePercent) / 100);
  state.withdrawal = roundToSingle(Extended(inputs.withdrawalPercent) / 100);
  state.inflation = roundToSingle(Extended(inputs.inflationPercent) / 100);

  // The first year grows the starting amount alone: the yearly addition is
  // first invested in year 2, and a withdrawal is a share of the amount
  // before growth.
  state.value = roundToDouble(Extended(state.rate) * inputs.startingAmount + inputs.startingAmount);
  state.invested = inputs.startingAmount;
  state.addition = inputs.amountAdded;
  if (state.inflation < 0) {
    state.value = grownByInflation(state.inflation, state.value);
  } else {
    adjustYearEnd(state, inputs.startingAmount);
  }

  state.lastYear = roundToInteger(inputs.years);
  return state;
}

namespace {

// Adds the current year to the totals and gives its row.
ProjectionRow takeRow(ProjectionState& state, Integer year) {
  state.yearCount = roundToInteger(state.inputs.years);
  state.totalInvested = roundToDouble(Extended(state.totalInvested) + state.invested);
  state.totalWithdrawn = roundToDouble(Extended(state.totalWithdrawn) + state.income);
  state.finalValue = state.value;
  return {year, state.invested, state.income, state.value};
}

// Computes the next year's invested, income and value.
void advanceYear(ProjectionState& state) {
  const double amountAdded = state.inputs.amountAdded;
  // The sign test is on the stored fraction: a negative zero counts as zero.
  if (state.inflation < 0) {
    // Current dollars: the addition stays as entered and no withdrawal is
    // ever taken, so the income stays 0.
    state.value = roundToDouble(((Extended(state.value) + amountAdded) * state.rate + state.value) + amountAdded);
    state.value = grownByInflation(state.inflation, state.value);
    state.invested = amountAdded;
    return;
  }
  state.addition = roundToDouble(Extended(state.inflation) * state.addition + state.addition);
  state.withdrawalBase = roundToDouble(Extended(state.value) + state.addition);
  state.value = roundToDouble(((Extended(state.addition) + state.value) * state.rate + state.addition) + state.value);
  state.invested = state.addition;
  adjustYearEnd(state, state.withdrawalBase);
}

ProjectionTotals projectionTotals(const ProjectionState& state) {
  return {state.yearCount, state.totalInvested, state.totalWithdrawn, state.finalValue};
}

}  // namespace

ProjectionTotals forEachProjectionYear(ProjectionState state, const std::function<void(const ProjectionRow&)>& onRow,
                                       const std::function<void(const ProjectionRow&)>& onYearDone) {
  // Counted in int: a last year of 32767 must not wrap a 16-bit counter
  // round to -32768.
  for (int year = 1; year <= state.lastYear; ++year) {
    const ProjectionRow row = takeRow(state, static_cast<Integer>(year));
    onRow(row);
    advanceYear(state);
    if (onYearDone) onYearDone(row);
  }
  return projectionTotals(state);
}

}  // namespace quorvel
