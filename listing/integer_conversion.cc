// The whole-number conversions whose rounding decides the listed digits.
#include "listing/integer_conversion.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace tervix {
namespace {

// Rounds to nearest with ties to even (the default rounding mode) and checks
// the range on the rounded value, before any cast; NaN fails every test.
template <typename Int>
Int toInteger(long double value, FailureSite site) {
  const long double rounded = std::nearbyint(value);
  constexpr long double LOWEST = std::numeric_limits<Int>::min();
  constexpr long double HIGHEST = std::numeric_limits<Int>::max();
  if (!(rounded >= LOWEST && rounded <= HIGHEST)) {
    stopWithFailure(FailureKind::OVERFLOW, site);
  }
  return static_cast<Int>(rounded);
}

}  // namespace

std::int16_t toInt16(long double value, FailureSite site) {
  return toInteger<std::int16_t>(value, site);
}

std::int32_t toInt32(long double value, FailureSite site) {
  return toInteger<std::int32_t>(value, site);
}

long double wholePart(long double value) { return std::floor(value); }

std::int32_t longRemainder(std::int32_t a, std::int32_t b, FailureSite site) {
  if (b == 0) stopWithFailure(FailureKind::DIVISION_BY_ZERO, site);
  // In 64 bits, since INT32_MIN % -1 overflows a 32-bit division. The result
  // is smaller than |b| and so fits again.
  return static_cast<std::int32_t>(static_cast<std::int64_t>(a) %
                                   static_cast<std::int64_t>(b));
}

}  // namespace tervix
