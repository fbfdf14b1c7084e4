#include "figures/rates.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quorvel {
namespace {

// The rates one compounding gives, against their closed forms worked to 40 digits
// (close, not bit for bit: each Extended step rounds).
struct RateCase {
  double ratePercent;
  int compoundingsPerYear;
  int paymentsPerYear;
  long double periodic;
  long double effective;
};

const RateCase RateCases[] = {
    {6, 2, 12, 0.00493862203119697841L, 0.0609L},
    {6, 12, 12, 0.005L, 0.0616778118644995688L},
    {5.49, 2, 26, 0.00208524837453580113L, 0.0556535025L},
    {4, 365, 52, 0.000769484524110521350L, 0.0408084931324451585L},
    {-3, 4, 12, -0.00250627617259534887L, -0.0296641843359375L},
};

TEST(Rates, PeriodicAndEffectiveFollowTheCompounding) {
  for (const RateCase& c : RateCases) {
    SCOPED_TRACE(c.ratePercent);
    const double periodic = static_cast<double>(periodicRate(c.ratePercent, c.compoundingsPerYear, c.paymentsPerYear));
    EXPECT_NEAR(periodic, static_cast<double>(c.periodic), 1e-15);
    const double effective = static_cast<double>(effectiveAnnualRate(c.ratePercent, c.compoundingsPerYear));
    EXPECT_NEAR(effective, static_cast<double>(c.effective), 1e-10);
  }
}

TEST(Rates, CompoundedAsPaidIsTheExactShareOfTheRate) {
  // No power: a twelfth of 7.3% is the division itself, not 1 + x - 1.
  EXPECT_EQ(periodicRate(7.3, 12, 12), Extended(7.3) / 100 / 12);
  EXPECT_EQ(periodicRate(7.3, 26, 26), Extended(7.3) / 100 / 26);
}

TEST(Rates, NominalUndoesEffective) {
  for (const int compoundings : {1, 2, 4, 12, 365}) {
    SCOPED_TRACE(compoundings);
    const Extended effective = effectiveAnnualRate(5.49, compoundings);
    EXPECT_NEAR(static_cast<double>(nominalRate(effective, compoundings)), 0.0549, 1e-15);
  }
}

}  // namespace
}  // namespace quorvel
