#pragma once
// The entries of `quorvel rate`: an annual rate given as a nominal rate or as
// an effective one, how often it compounds and how often it is paid.
//
//   --rate 5.49 --compounding semi-annual --per-year 12
//     -> {5.49, nothing, 2, 12}

#include <optional>

#include "core/number.h"

namespace quorvel {

struct RateEntries {
  std::optional<Extended> nominalPercent;    // --rate: 5.49 is 5.49%
  std::optional<Extended> effectivePercent;  // --effective, the reverse question
  // --compounding; left out, as often as paid (and 12 without --per-year).
  std::optional<int> compoundingsPerYear;
  // --per-year; left out, a row for each usual payment frequency.
  std::optional<int> paymentsPerYear;
};

}  // namespace quorvel
