/*
 * Turns a double into field text in two roundings. exactDecimalForm reduces the exact binary
 * fraction to 16 significant digits, ties to even; exactFormatField then rounds those digits to
 * the field's decimal places, ties away from zero. A number too wide for its field goes on to
 * exponentialForm, which rounds the same 16 digits afresh. The helpers hand out references and
 * views into per-thread scratch space, so a result has to be used or copied before the same helper
 * runs again on that thread.
 */
#include "reference/exact_picture_reference.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace quorvel::reference {

namespace {

// 10^n for every n a double's decimal form can need.
const mpz_class& powerOfTen(long n) {
  // Built once, at the first call, and never changed after that, so the references handed out stay
  // valid. It holds 10^0 to 10^799; a negative n throws, which is why callers pass -n and put the
  // power on the other side of the fraction.
  static const std::vector<mpz_class> powers = [] {
    std::vector<mpz_class> table(800);
    table[0] = 1;
    for (size_t i = 1; i < table.size(); ++i) table[i] = table[i - 1] * 10;
    return table;
  }();
  if (n < 0 || n >= static_cast<long>(powers.size())) throw std::out_of_range("power of ten");
  return powers[n];
}

// numerator / denominator rounded to a whole number, ties to even.
mpz_class roundHalfEven(const mpz_class& numerator, const mpz_class& denominator) {
  mpz_class quotient, remainder;
  mpz_fdiv_qr(quotient.get_mpz_t(), remainder.get_mpz_t(), numerator.get_mpz_t(),
              denominator.get_mpz_t());
  // The sign of 2 x remainder - denominator tells which side of the half the remainder lies on.
  // 5/2 gives quotient 2 and an exact half, and stays 2 because 2 is even; 7/2 gives 3 and goes up
  // to 4. The denominator must be positive.
  const int half = cmp(2 * remainder, denominator);
  if (half > 0 || (half == 0 && mpz_odd_p(quotient.get_mpz_t()))) ++quotient;
  return quotient;
}

// digits x 10^shift rounded to a whole number, ties away from zero (digits >= 0).
// The scratch numbers are kept per thread: the differential test calls this
// tens of millions of times.
const mpz_class& scaledHalfAway(const mpz_class& digits, long shift) {
  thread_local mpz_class quotient, remainder;
  if (shift >= 0) {
    mpz_mul(quotient.get_mpz_t(), digits.get_mpz_t(), powerOfTen(shift).get_mpz_t());
    return quotient;
  }
  const mpz_class& divisor = powerOfTen(-shift);
  mpz_fdiv_qr(quotient.get_mpz_t(), remainder.get_mpz_t(), digits.get_mpz_t(),
              divisor.get_mpz_t());
  // Doubling the remainder avoids halving an odd divisor such as 10^0. Digits 25 with shift -1
  // leave 2 and remainder 5; 10 >= 10, so the result is 3.
  mpz_mul_2exp(remainder.get_mpz_t(), remainder.get_mpz_t(), 1);
  if (cmp(remainder, divisor) >= 0) ++quotient;
  return quotient;
}

// The decimal digits of n >= 0, without allocating: n never has more than a
// few hundred digits here.
std::string_view decimalText(const mpz_class& n) {
  thread_local char text[800];
  // mpz_sizeinbase may count one digit too many but never too few; the 2 more are for a sign and
  // the final null, which mpz_get_str may write.
  if (mpz_sizeinbase(n.get_mpz_t(), 10) + 2 > sizeof text) throw std::out_of_range("digits");
  mpz_get_str(text, 10, n.get_mpz_t());
  return text;
}

long decimalLength(const mpz_class& n) { return static_cast<long>(decimalText(n).size()); }

std::string zeroPadded(const mpz_class& n, long width) {
  // A fraction of no places is the number 0, whose text would be "0"; the field must show nothing
  // after its point.
  if (width == 0) return "";
  std::string text(decimalText(n));
  if (static_cast<long>(text.size()) < width) text.insert(0, width - text.size(), '0');
  return text;
}

std::string grouped(const std::string& digits) {
  std::string text;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes where the digits still to come are a multiple of three: 1234567 gets one before
    // the 2 and one before the 5. The test of i keeps 123 from starting with one.
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

std::string exponentialForm(const PictureField& field, const ExactDecimal& form, ValueKind kind) {
  const long dollar = field.floatingDollar ? 1 : 0;
  const long sign = form.negative ? 1 : 0;
  // One integer position is set aside for the sign, whether or not there is one, and one for the
  // dollar. A field left with no digit at all still gets one before the point.
  long before = std::max<long>(field.integerPositions - dollar - 1, 0);
  if (before + field.decimalPlaces == 0) before = 1;
  const long kept = before + field.decimalPlaces;

  // Round to `kept` significant digits; `integerDigits` of the magnitude.
  const long length = decimalLength(form.digits);
  long integerDigits = length + form.exponent;
  mpz_class mantissa = scaledHalfAway(form.digits, kept - length);
  // Rounding can carry into one more digit. With 3 digits kept, 9.996 becomes 1000, which is put
  // back to 100 with integerDigits raised from 1 to 2; with one digit before the point that shows
  // as 1.00E+01.
  if (mantissa == powerOfTen(kept)) {
    mantissa = powerOfTen(kept - 1);
    ++integerDigits;
  }
  const std::string shown(decimalText(mantissa));
  const long exponent = integerDigits - before;
  const long magnitude = std::labs(exponent);

  std::string text = "%";
  // Normally this is the position set aside for the sign: one blank for a positive number, none
  // for a negative one.
  text.append(std::max<long>(field.integerPositions - before - dollar - sign, 0), ' ');
  if (form.negative) text += '-';
  if (field.floatingDollar) text += '$';
  text += shown.substr(0, before);
  if (field.hasPoint) text += "." + shown.substr(before, field.decimalPlaces);
  text += kind == ValueKind::Double ? 'D' : 'E';
  text += exponent < 0 ? '-' : '+';
  // The exponent has two characters; from 100 on, a percent sign replaces the tens digit, so 105
  // shows as "%5".
  text += magnitude >= 100 ? '%' : static_cast<char>('0' + magnitude / 10 % 10);
  text += static_cast<char>('0' + magnitude % 10);
  return text;
}

}  // namespace

ExactDecimal exactDecimalForm(double value) {
  ExactDecimal form;
  // Also true of negative zero, and needed because log10 has no finite result for zero. The value
  // must be finite as well.
  if (value == 0) return form;
  form.negative = value < 0;

  // |value| = numerator / denominator exactly.
  int binaryExponent = 0;
  const double fraction = std::frexp(std::fabs(value), &binaryExponent);
  mpz_class numerator(std::ldexp(fraction, 53));  // a whole number below 2^53
  mpz_class denominator = 1;
  // Makes up for the 2^53 multiplied into the numerator.
  binaryExponent -= 53;
  if (binaryExponent >= 0) {
    numerator <<= binaryExponent;
  } else {
    denominator <<= -binaryExponent;
  }

  // 10^decimalExponent <= |value| < 10^(decimalExponent + 1).
  long decimalExponent = static_cast<long>(std::floor(std::log10(std::fabs(value))));
  // For a negative n the power multiplies the numerator instead, so the comparison stays in whole
  // numbers. The loops below need it because log10 is rounded: near a power of ten its floor can
  // be one off.
  const auto atLeastPower = [&](long n) {
    return n >= 0 ? cmp(numerator, denominator * powerOfTen(n)) >= 0
                  : cmp(numerator * powerOfTen(-n), denominator) >= 0;
  };
  while (!atLeastPower(decimalExponent)) --decimalExponent;
  while (atLeastPower(decimalExponent + 1)) ++decimalExponent;

  // Sixteen digits: |value| x 10^(15 - decimalExponent), rounded.
  const long scale = 15 - decimalExponent;
  if (scale >= 0) {
    numerator *= powerOfTen(scale);
  } else {
    denominator *= powerOfTen(-scale);
  }
  form.digits = roundHalfEven(numerator, denominator);
  form.exponent = -scale;
  // Sixteen nines rounded up make a 17-digit number; 10^15 with the exponent one higher is the
  // same value in 16 digits.
  if (form.digits == powerOfTen(16)) {
    form.digits = powerOfTen(15);
    ++form.exponent;
  }
  return form;
}

std::string exactFormatField(const PictureField& field, const ExactDecimal& form, ValueKind kind) {
  const long places = field.decimalPlaces;
  thread_local mpz_class wholePart, fractionPart;
  // The rounded number counts units of the last decimal place, and the division splits it at the
  // point. 2.675 with two places has the digits 2675000000000000 and exponent -15, so the shift is
  // -13: 267.5 becomes 268, then 2 and 68.
  mpz_fdiv_qr(wholePart.get_mpz_t(), fractionPart.get_mpz_t(),
              scaledHalfAway(form.digits, form.exponent + places).get_mpz_t(),
              powerOfTen(places).get_mpz_t());

  std::string integerText = wholePart == 0 ? "" : std::string(decimalText(wholePart));
  if (field.thousandsSeparators) integerText = grouped(integerText);
  long needed = static_cast<long>(integerText.size()) + (field.floatingDollar ? 1 : 0) +
                (form.negative ? 1 : 0);
  // A zero before the point is shown only where a position is free: with one integer position 0.5
  // gives "0.50", but -0.5 gives "-.50" because the sign takes it.
  if (needed < field.integerPositions && wholePart == 0) {
    integerText = "0";
    ++needed;
  }
  const long excess = needed - field.integerPositions;
  // Up to four characters too many are printed in full after a percent sign. In one position,
  // 12345 is four over and shows as "%12345"; 123456 is five over and turns exponential.
  if (excess >= 5) return exponentialForm(field, form, kind);

  std::string text = excess > 0 ? "%" : std::string(-excess, ' ');
  if (form.negative) text += '-';
  if (field.floatingDollar) text += '$';
  text += integerText;
  if (field.hasPoint) text += "." + zeroPadded(fractionPart, places);
  return text;
}

std::string exactFormatField(const PictureField& field, PictureValue value) {
  return exactFormatField(field, exactDecimalForm(value.value), value.kind);
}

}  // namespace quorvel::reference
