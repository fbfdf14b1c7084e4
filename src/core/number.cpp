#include "core/number.h"

#include <cmath>

#include "core/program_end.h"

namespace quorvel {

void raiseFault(const char* faultName) { failProgram(faultName); }

namespace {
Extended checkedResult(Extended result) {
  if (std::isnan(result) || std::isinf(result)) raiseFault(FaultOverflow);
  return result;
}
}  // namespace

double roundToDouble(Extended value) {
  // The conversion rounds once, to nearest with ties to even.
  const double stored = static_cast<double>(value);
  if (std::isnan(stored) || std::isinf(stored)) raiseFault(FaultOverflow);
  return stored;
}

float roundToSingle(Extended value) {
  // Straight from Extended: going through double first would round twice.
  const float stored = static_cast<float>(value);
  if (std::isnan(stored) || std::isinf(stored)) raiseFault(FaultOverflow);
  return stored;
}

Integer roundToInteger(Extended value) {
  if (std::isnan(value)) raiseFault(FaultOverflow);
  const Extended nearest = std::nearbyint(value);  // default mode: ties to even
  if (nearest < -32768.0L || nearest > 32767.0L) raiseFault(FaultOverflow);
  return static_cast<Integer>(nearest);
}

Extended floorOf(Extended value) { return std::floor(value); }

Extended divide(Extended dividend, Extended divisor) {
  if (divisor == 0) raiseFault(dividend == 0 ? FaultOverflow : FaultDivisionByZero);
  return checkedResult(dividend / divisor);
}

Extended power(Extended base, Extended exponent) {
  if (exponent == 0) return 1;
  if (base > 0) return checkedResult(std::pow(base, exponent));
  if (base == 0) {
    if (exponent < 0) raiseFault(FaultIllegalFunctionCall);
    return 0;
  }
  if (std::floor(exponent) != exponent) raiseFault(FaultIllegalFunctionCall);
  const Extended magnitude = checkedResult(std::pow(-base, exponent));
  const bool odd = std::fmod(exponent, 2.0L) != 0;
  return odd ? -magnitude : magnitude;
}

Extended naturalLog(Extended value) {
  if (!(value > 0)) raiseFault(FaultIllegalFunctionCall);
  return std::log(value);
}

Extended exponential(Extended value) { return checkedResult(std::exp(value)); }

}  // namespace quorvel
