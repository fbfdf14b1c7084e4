#pragma once
// An exact, slow reference for formatField, for tests and fuzzing only. It
// works on the value as an exact fraction with big integers and rounds by
// integer division, where formatField works on a buffer of decimal digits,
// so the two share the rules but no arithmetic. Needs GMP (gmpxx); links no
// test framework, so the fuzzer can use it as well.

#include <gmpxx.h>

#include <string>

#include "core/picture.h"

namespace quorvel::reference {

// A decimal form: |value| = digits x 10^exponent, digits at most 16 decimal
// digits (0 for a zero magnitude). The sign of an exact zero is dropped.
struct ExactDecimal {
  bool negative = false;
  mpz_class digits;
  long exponent = 0;
};

// The 16 significant digits nearest the exact binary value (ties to even).
ExactDecimal exactDecimalForm(double value);

// The field text of a value with the given decimal form.
std::string exactFormatField(const PictureField& field, const ExactDecimal& form, ValueKind kind);
std::string exactFormatField(const PictureField& field, PictureValue value);

}  // namespace quorvel::reference
