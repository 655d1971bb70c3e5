// The conversions to whole numbers that decide the written digits.
#ifndef TERVIX_LISTING_INTEGER_CONVERSION_H_
#define TERVIX_LISTING_INTEGER_CONVERSION_H_

#include <cstdint>

#include "base/failure.h"

namespace tervix {

// To the nearest whole number, ties to even, taken from the value in the
// precision it was computed in. Stops with OVERFLOW outside the type's range
// (and for NaN).
std::int16_t toInt16(long double value, FailureSite site);
std::int32_t toInt32(long double value, FailureSite site);

// The largest whole number not above the value (floor); never fails.
long double wholePart(long double value);

// |a| modulo |b| with the sign of a. Stops with DIVISION_BY_ZERO for b = 0.
std::int32_t longRemainder(std::int32_t a, std::int32_t b, FailureSite site);

}  // namespace tervix

#endif  // TERVIX_LISTING_INTEGER_CONVERSION_H_
