#pragma once
// The entries of `quorvel save` as given: what is left out, and which of
// the deposit, the target and the years are given, says what is asked.
//
//   --rate 4 --years 15 --target 100000 -> the deposit that reaches it
//   --rate 4 --deposit 500 --target 100000 -> the periods until it is reached

#include <optional>

#include "core/number.h"
#include "figures/lender_mortgage.h"

namespace quorvel {

struct SaveEntries {
  Extended ratePercent = 0;  // --rate: 4 is 4%
  std::optional<int> years;
  Cents start = 0;
  std::optional<Cents> deposit;
  std::optional<Cents> target;
  int paymentsPerYear = 12;                 // --frequency, as deposits a year
  std::optional<int> compoundingsPerYear;   // --compounding; left out, as often as deposited
  std::optional<Extended> inflationPercent;
  std::optional<bool> atBeginning;  // a column of --input; left out, the command line's --begin
};

}  // namespace quorvel
