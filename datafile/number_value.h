// The number syntax of the data file: texts to numbers, and the rounding of a
// value to single precision wherever one is stored.
#ifndef TERVIX_DATAFILE_NUMBER_VALUE_H_
#define TERVIX_DATAFILE_NUMBER_VALUE_H_

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/failure.h"

namespace tervix {

// A decimal integer of up to this many digits is an exact double, and so is
// each power of ten up to 10^22: one product or quotient of the two gives
// the correctly rounded value that the general conversion gives too.
constexpr int EXACT_DECIMAL_DIGITS = 15;
inline constexpr std::array<double, 23> EXACT_POWERS_OF_TEN = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// numberValue of `mantissa` (at most EXACT_DECIMAL_DIGITS digits) times
// 10^power, |power| at most 22: both are exact doubles, so their one product
// or quotient is the correctly rounded value that the general conversion
// gives too. The sign is applied last; a zero is never negative.
inline double exactDecimalValue(std::uint64_t mantissa, int power,
                                bool negative) {
  if (mantissa == 0) return 0.0;
  const double integer = static_cast<double>(mantissa);
  const double magnitude =
      power <= 0
          ? integer / EXACT_POWERS_OF_TEN[static_cast<std::size_t>(-power)]
          : integer * EXACT_POWERS_OF_TEN[static_cast<std::size_t>(power)];
  return negative ? -magnitude : magnitude;
}

// The number the text begins with, in double precision: decimal (blanks,
// TABs, LFs and CRs inside it are passed over) or &H/&O whole numbers, with
// an optional type mark behind. A text with no number gives 0. Stops with
// OVERFLOW beyond double precision and TYPE_MISMATCH for a mark the value
// does not allow.
double numberValue(std::string_view text, FailureSite site);

// The nearest single-precision value, ties to even. Stops with OVERFLOW when
// the magnitude rounds beyond the largest single, or for a value with no
// defined result (NaN). Inline: the listers store every formula through it.
inline float toSingle(long double value, FailureSite site) {
  // The conversion itself rounds once, to nearest with ties to even; a NaN
  // stays one and an overflow becomes an infinity.
  float single = static_cast<float>(value);
  if (!std::isfinite(single)) stopWithFailure(FailureKind::OVERFLOW, site);
  return single;
}

}  // namespace tervix

#endif  // TERVIX_DATAFILE_NUMBER_VALUE_H_
