#include "figures/time_value.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "figures/lender_mortgage.h"
#include "figures/rates.h"

namespace quorvel {

namespace {

// The nominal rates a solved rate is looked for between, in percent; the
// lower end itself is no rate (nothing would be left to pay interest on).
constexpr int LowestRatePercent = -100;
constexpr int HighestRatePercent = 10'000;

Extended magnitudeOf(Extended value) { return value < 0 ? -value : value; }
int signOf(Extended value) { return value > 0 ? 1 : (value < 0 ? -1 : 0); }

// Far beyond any loan, and held exactly in cents or millionths.
constexpr double LargestSolved = 1e15;

TimeValueAnswer solution(Extended value, int scale) {
  if (!(magnitudeOf(value) < LargestSolved)) return TimeValueRefusal{TimeValueProblem::BeyondRange};
  return TimeValueSolution{scaledWhole(value, scale)};
}

// (1 + i b): a payment at the start of a period earns a period's interest more.
Extended timingFactor(const TimeValue& entries, Extended periodic) {
  return entries.atBeginning ? 1 + periodic : Extended(1);
}

// The equation as a pv + b pmt + c fv = 0, its sides divided by (1+i)^n
// for rates above 0: then a = 1, b = (1 + i b) (1 - (1+i)^-n) / i, c =
// (1+i)^-n, each at most n or 1, where undivided they could overflow; at and
// below 0 undivided, a = (1+i)^n at most 1, b = (1 + i b) ((1+i)^n - 1) / i,
// c = 1 (with i = 0: 1, n, 1). Either way the same roots, the same signs.
struct Weights {
  Extended presentValue;
  Extended payment;
  Extended futureValue;
};

Weights weightsOf(const TimeValue& entries, Extended periodic) {
  if (periodic == 0) return {Extended(1), entries.payments, Extended(1)};
  const Extended timing = timingFactor(entries, periodic);
  if (periodic > 0) {
    const Extended discount = power(1 + periodic, -entries.payments);
    return {Extended(1), timing * ((1 - discount) / periodic), discount};
  }
  const Extended compound = power(1 + periodic, entries.payments);
  return {compound, timing * ((compound - 1) / periodic), Extended(1)};
}

// A function of the periodic rate with the sign and the roots of the equation.
Extended balanceSign(const TimeValue& entries, Extended periodic) {
  const Weights w = weightsOf(entries, periodic);
  return w.presentValue * entries.presentValue + w.payment * entries.payment + w.futureValue * entries.futureValue;
}

// ---- The rate ---------------------------------------------------------------
//
// With x = 1 + i > 0, the equation times (x - 1) is a sum of four powers of x,
//   end:   pv x^(n+1) + (pmt - pv) x^n + fv x - (pmt + fv)
//   start: (pv + pmt) x^(n+1) - pv x^n + (fv - pmt) x - fv,
// whose positive roots are the equation's and x = 1. By Descartes' rule of
// signs, which holds for real exponents too, it has no more positive roots
// than sign changes among its coefficients taken in the order of their
// exponents (at most 3), so the equation has at most that less one: with
// one change or none, a sign change across the range is its only root in
// it. With three, the equation may have two roots, or none, in the range,
// and the ends alone cannot tell; then the range is split where the sum's
// shape can change. Its second derivative is n x^(n-2) ((n+1) a x + (n-1) b)
// (a and b the first two coefficients), of one sign on each side of
// x = (1-n) b / ((n+1) a); so on each side the first derivative is
// monotonic and vanishes at most once, found by bisection. Between those
// points and x = 1 the sum is monotonic, with at most one root each, so each
// root of the equation is a sign change between two neighbouring points, and
// counting sign changes counts the roots.

struct PowerTerm {
  Extended exponent;
  Extended coefficient;
};

std::array<PowerTerm, 4> timesRateTerms(const TimeValue& entries) {
  const Extended pv = entries.presentValue;
  const Extended pmt = entries.payment;
  const Extended fv = entries.futureValue;
  const Extended n = entries.payments;
  if (entries.atBeginning) return {{{n + 1, pv + pmt}, {n, -pv}, {1, fv - pmt}, {0, -fv}}};
  return {{{n + 1, pv}, {n, pmt - pv}, {1, fv}, {0, -(pmt + fv)}}};
}

// The terms with their exponents in falling order, those of one exponent (n = 1)
// made one, and those that are 0 left out.
std::vector<PowerTerm> combinedTerms(std::array<PowerTerm, 4> terms) {
  std::sort(terms.begin(), terms.end(), [](const PowerTerm& a, const PowerTerm& b) { return a.exponent > b.exponent; });
  std::vector<PowerTerm> combined;
  for (size_t i = 0; i < terms.size(); ++i) {
    PowerTerm term = terms[i];
    while (i + 1 < terms.size() && terms[i + 1].exponent == term.exponent) term.coefficient += terms[++i].coefficient;
    if (term.coefficient != 0) combined.push_back(term);
  }
  return combined;
}

int coefficientSignChanges(const std::vector<PowerTerm>& terms) {
  int changes = 0;
  for (size_t i = 1; i < terms.size(); ++i) {
    changes += signOf(terms[i].coefficient) != signOf(terms[i - 1].coefficient) ? 1 : 0;
  }
  return changes;
}

// The balance's sign just above a periodic rate of -100% (x = 0), the end
// of the range when interest compounds once a year. At x = 0 itself the
// balance can be 0 with no rate found there: with payments at the start and
// no future value, (1 + i) weighs every figure to nothing. Just above, the
// sum's lowest power outweighs the others, and x - 1 < 0 turns its sign.
int signAboveNoRate(const std::vector<PowerTerm>& terms) { return -signOf(terms.back().coefficient); }

// The sign of the sum's first derivative at x, (n+1) a x^n + n b x^(n-1) + c,
// or of it divided by x^(n-1), whichever leaves only powers of x at most 1.
int slopeSign(const std::array<PowerTerm, 4>& terms, Extended n, Extended x) {
  const Extended lead = (n + 1) * terms[0].coefficient;
  const Extended second = n * terms[1].coefficient;
  const Extended linear = terms[2].coefficient;
  if ((x >= 1) == (n >= 1)) return signOf(lead * x + second + linear * power(x, 1 - n));
  const Extended top = power(x, n - 1);
  return signOf(lead * (top * x) + second * top + linear);
}

// Bisects [low, high] (in x) while the sign test keeps a change between its ends.
template <class Sign>
Extended bisectSignChange(Extended low, Extended high, Sign sign) {
  const int lowSign = sign(low);
  for (int step = 0; step < 200; ++step) {
    const Extended middle = (low + high) / 2;
    if (!(middle > low && middle < high)) break;
    const int middleSign = sign(middle);
    if (middleSign == 0) return middle;
    (middleSign == lowSign ? low : high) = middle;
  }
  return (low + high) / 2;
}

// The points in (low, high), in x = 1 + i, between which the sum of powers
// is monotonic (see above), with x = 1.
std::vector<Extended> monotonicSplits(const TimeValue& entries, Extended low, Extended high) {
  const std::array<PowerTerm, 4> terms = timesRateTerms(entries);
  const Extended n = entries.payments;
  std::vector<Extended> bends = {low, high};
  const Extended a = terms[0].coefficient;
  if (a != 0) {
    const Extended inflection = (1 - n) * terms[1].coefficient / ((n + 1) * a);
    if (inflection > low && inflection < high) bends.push_back(inflection);
  }
  std::sort(bends.begin(), bends.end());
  std::vector<Extended> splits = {Extended(1)};
  for (size_t i = 1; i < bends.size(); ++i) {
    const auto sign = [&](Extended x) { return slopeSign(terms, n, x); };
    if (sign(bends[i - 1]) * sign(bends[i]) < 0) splits.push_back(bisectSignChange(bends[i - 1], bends[i], sign));
    if (i + 1 < bends.size()) splits.push_back(bends[i]);
  }
  std::sort(splits.begin(), splits.end());
  return splits;
}

// A bracket of the periodic rate with the balance's sign at each end, opposite.
struct RateBracket {
  Extended low;
  Extended high;
  Extended lowBalance;
  Extended highBalance;
};

// The root in a bracket: regula falsi with the Illinois halving, which
// keeps it bracketed; a step that does not halve the bracket is followed
// by a bisection, so it narrows at least as fast as bisection alone.
Extended refineRate(const TimeValue& entries, RateBracket b) {
  bool bisectNext = false;
  int kept = 0;  // which end stayed on the last step: -1 low, 1 high
  for (int step = 0; step < 400; ++step) {
    const Extended width = b.high - b.low;
    Extended next = bisectNext ? (b.low + b.high) / 2
                               : (b.low * b.highBalance - b.high * b.lowBalance) / (b.highBalance - b.lowBalance);
    if (!(next > b.low && next < b.high)) next = (b.low + b.high) / 2;
    if (!(next > b.low && next < b.high)) break;  // no Extended value lies between
    const Extended balance = balanceSign(entries, next);
    if (balance == 0) return next;
    if (signOf(balance) == signOf(b.highBalance)) {
      b.high = next;
      b.highBalance = balance;
      if (kept == -1) b.lowBalance = b.lowBalance / 2;
      kept = -1;
    } else {
      b.low = next;
      b.lowBalance = balance;
      if (kept == 1) b.highBalance = b.highBalance / 2;
      kept = 1;
    }
    bisectNext = b.high - b.low > width / 2;
  }
  return magnitudeOf(b.lowBalance) < magnitudeOf(b.highBalance) ? b.low : b.high;
}

// The nominal annual percent of a periodic rate: the inverse of periodicRate.
Extended nominalPercent(const TimeValue& entries, Extended periodic) {
  if (entries.compoundingsPerYear == entries.paymentsPerYear) return periodic * 100 * entries.paymentsPerYear;
  const Extended exponent = Extended(entries.paymentsPerYear) / Extended(entries.compoundingsPerYear);
  return (power(1 + periodic, exponent) - 1) * entries.compoundingsPerYear * 100;
}

// Where a root outside the range lies, from the balance's signs at the
// range's ends (the first and last of `points`) and beyond them: far above,
// the sum's highest power outweighs the others (and x - 1 > 0 keeps its
// sign); just above x = 0, its lowest does. A sign change between an end and
// beyond it is a root there; with none (or two) the ends cannot tell.
int outsideRange(const std::vector<PowerTerm>& terms, const std::vector<Extended>& points,
                 const std::vector<int>& signs) {
  if (signs.back() * signOf(terms.front().coefficient) < 0) return 1;
  if (1 + points.front() > 0 && signs.front() * signAboveNoRate(terms) < 0) return -1;
  return 0;
}

TimeValueAnswer solveRate(const TimeValue& entries) {
  // With no term left every rate balances the figures: nothing at all, or
  // with n = 1 a payment that only hands the present value back.
  const std::vector<PowerTerm> terms = combinedTerms(timesRateTerms(entries));
  if (terms.empty()) return TimeValueRefusal{TimeValueProblem::ManyRates};
  const Extended low = periodicRate(LowestRatePercent, entries.compoundingsPerYear, entries.paymentsPerYear);
  const Extended high = periodicRate(HighestRatePercent, entries.compoundingsPerYear, entries.paymentsPerYear);
  std::vector<Extended> points = {low, high};
  if (coefficientSignChanges(terms) > 2) {
    for (const Extended x : monotonicSplits(entries, 1 + low, 1 + high)) points.push_back(x - 1);
    std::sort(points.begin(), points.end());
    // A root at a point found twice (an inflection at 0%) is one root.
    points.erase(std::unique(points.begin(), points.end()), points.end());
  }
  std::vector<Extended> balances;
  std::vector<int> signs;
  for (const Extended point : points) {
    balances.push_back(balanceSign(entries, point));
    signs.push_back(1 + point == 0 ? signAboveNoRate(terms) : signOf(balances.back()));
  }
  std::optional<Extended> found;
  std::optional<RateBracket> bracket;
  int roots = 0;
  for (size_t i = 1; i < points.size(); ++i) {
    if (balances[i] == 0) {
      ++roots;
      found = points[i];
    } else if (signs[i] * signs[i - 1] < 0) {
      ++roots;
      bracket = RateBracket{points[i - 1], points[i], balances[i - 1], balances[i]};
    }
  }
  if (roots == 0) return TimeValueRefusal{TimeValueProblem::NoRate, 0, 0, outsideRange(terms, points, signs)};
  if (roots > 1) return TimeValueRefusal{TimeValueProblem::ManyRates};
  const Extended periodic = found ? *found : refineRate(entries, *bracket);
  return solution(nominalPercent(entries, periodic), 1'000'000);
}

// ---- The other keys ---------------------------------------------------------

TimeValueAnswer solvePayments(const TimeValue& entries, Extended periodic) {
  const Extended pv = entries.presentValue;
  const Extended pmt = entries.payment;
  const Extended fv = entries.futureValue;
  Extended payments = 0;
  if (periodic == 0) {
    if (pmt == 0) return TimeValueRefusal{TimeValueProblem::NoPaymentCount};
    payments = -(pv + fv) / pmt;
  } else {
    // pv g + k (g - 1) + fv = 0 with g = (1+i)^n, k = pmt (1 + i b) / i.
    const Extended perRate = timingFactor(entries, periodic) * pmt / periodic;
    const Extended interest = pv * periodic / timingFactor(entries, periodic);
    // A loan's payment no larger than its interest leaves the balance as it is, or growing.
    if (periodic > 0 && signOf(pv) * signOf(pmt) < 0 && fv == 0 && !(magnitudeOf(pmt) > magnitudeOf(interest))) {
      return TimeValueRefusal{TimeValueProblem::PaymentShortOfInterest, scaledWhole(pmt, 100),
                              scaledWhole(magnitudeOf(interest), 100)};
    }
    const Extended denominator = pv + perRate;
    if (denominator == 0) return TimeValueRefusal{TimeValueProblem::NoPaymentCount};
    const Extended compound = (perRate - fv) / denominator;
    if (!(compound > 0)) return TimeValueRefusal{TimeValueProblem::NoPaymentCount};
    payments = naturalLog(compound) / naturalLog(1 + periodic);
  }
  if (!(payments > 0)) return TimeValueRefusal{TimeValueProblem::NoPaymentCount};
  if (!(payments < 1e10)) return TimeValueRefusal{TimeValueProblem::BeyondRange};
  return TimeValueSolution{scaledWhole(payments, 1'000'000), wholePaymentsOf(payments)};
}

}  // namespace

std::int64_t scaledWhole(Extended value, int scale) {
  // Far beyond any loan, and small enough that the rounding is exact.
  constexpr double LargestScaled = 1e17;
  const Extended scaled = value * scale;
  if (!(scaled < LargestScaled && scaled > -LargestScaled)) raiseFault(FaultOverflow);
  return roundToCent(scaled);
}

Extended timeValuePeriodicRate(const TimeValue& entries) {
  return periodicRate(entries.ratePercent, entries.compoundingsPerYear, entries.paymentsPerYear);
}

std::int64_t wholePaymentsOf(Extended payments) {
  const Extended below = floorOf(payments);
  const Extended nearest = payments - below < Extended(0.5) ? below : below + 1;
  const Extended whole = magnitudeOf(payments - nearest) <= Extended(1e-9) ? nearest : below + 1;
  return scaledWhole(whole, 1);
}

TimeValueAnswer solveTimeValue(const TimeValue& entries, TimeValueKey key) {
  if (entries.paymentsPerYear <= 0) return TimeValueRefusal{TimeValueProblem::NoPaymentsPerYear};
  if (entries.compoundingsPerYear <= 0) return TimeValueRefusal{TimeValueProblem::NoCompounding};
  if (key != TimeValueKey::Payments && !(entries.payments > 0)) return TimeValueRefusal{TimeValueProblem::NoPayments};
  if (key == TimeValueKey::Rate) return solveRate(entries);
  if (!(1 + entries.ratePercent / 100 / entries.compoundingsPerYear > 0)) {
    return TimeValueRefusal{TimeValueProblem::RateAtOrBelowFloor};
  }
  const Extended periodic = timeValuePeriodicRate(entries);
  if (key == TimeValueKey::Payments) return solvePayments(entries, periodic);
  // Each solved from a pv + b pmt + c fv = 0; a weight that underflowed to
  // 0 leaves a figure beyond any answer.
  const Weights w = weightsOf(entries, periodic);
  const auto solvedBy = [](Extended weight, Extended rest) -> TimeValueAnswer {
    if (weight == 0) return TimeValueRefusal{TimeValueProblem::BeyondRange};
    return solution(-rest / weight, 100);
  };
  switch (key) {
    case TimeValueKey::PresentValue:
      return solvedBy(w.presentValue, w.payment * entries.payment + w.futureValue * entries.futureValue);
    case TimeValueKey::Payment:
      return solvedBy(w.payment, w.presentValue * entries.presentValue + w.futureValue * entries.futureValue);
    default:
      return solvedBy(w.futureValue, w.presentValue * entries.presentValue + w.payment * entries.payment);
  }
}

}  // namespace quorvel
