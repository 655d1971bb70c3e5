// The whole-number conversions whose rounding decides the listed digits.
#include "listing/integer_conversion.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace tervix {
namespace {

constexpr long double TWO_TO_63 = 0x1p63L;

// nearbyint in the default rounding mode (to nearest, ties to even), without
// its library call: below 2^63 in magnitude, 2^63 added and taken away again
// leaves the value rounded to a whole number, since the sum's 64-bit
// significand has no place below the units. A zero may lose its sign. NaN
// and larger magnitudes (already whole) take nearbyint itself.
long double roundedToWhole(long double value) {
  if (value >= 0.0L && value < TWO_TO_63) {
    return (value + TWO_TO_63) - TWO_TO_63;
  }
  if (value < 0.0L && value > -TWO_TO_63) {
    return (value - TWO_TO_63) + TWO_TO_63;
  }
  return std::nearbyint(value);
}

// Rounds to nearest with ties to even (the default rounding mode) and checks
// the range on the rounded value, before any cast; NaN fails every test.
template <typename Int>
Int toInteger(long double value, FailureSite site) {
  const long double rounded = roundedToWhole(value);
  constexpr long double LOWEST = std::numeric_limits<Int>::min();
  constexpr long double HIGHEST = std::numeric_limits<Int>::max();
  if (!(rounded >= LOWEST && rounded <= HIGHEST)) {
    stopWithFailure(FailureKind::OVERFLOW, site);
  }
  // A whole number in the type's range is exact as a double, whose
  // conversion needs no change of the x87 rounding mode.
  return static_cast<Int>(static_cast<double>(rounded));
}

}  // namespace

std::int16_t toInt16(long double value, FailureSite site) {
  return toInteger<std::int16_t>(value, site);
}

std::int32_t toInt32(long double value, FailureSite site) {
  return toInteger<std::int32_t>(value, site);
}

long double wholePart(long double value) {
  // floor, from the nearest whole number; a zero keeps its sign, as floor's.
  if (value == 0.0L) return value;
  const long double rounded = roundedToWhole(value);
  return rounded > value ? rounded - 1.0L : rounded;
}

std::int32_t longRemainder(std::int32_t a, std::int32_t b, FailureSite site) {
  if (b == 0) stopWithFailure(FailureKind::DIVISION_BY_ZERO, site);
  // In 64 bits, since INT32_MIN % -1 overflows a 32-bit division. The result
  // is smaller than |b| and so fits again.
  return static_cast<std::int32_t>(static_cast<std::int64_t>(a) %
                                   static_cast<std::int64_t>(b));
}

}  // namespace tervix
