// The single-precision angle constants, the trigonometric functions the
// listers compute with, and the rounding to whole degrees.
#ifndef TERVIX_RECORDS_ANGLES_H_
#define TERVIX_RECORDS_ANGLES_H_

#include <cmath>

#include "base/failure.h"
#include "datafile/number_value.h"

namespace tervix {

// The single nearest to pi, and the two factors derived from it in single
// precision. The listing depends on these exact values: never use a more
// precise pi.
constexpr float PI = 3.14159265358979323846f;
constexpr float DEG_PER_RAD = 180.0f / PI;
constexpr float RAD_PER_DEG = PI / 180.0f;

// Sine, cosine and tangent in extended precision. Stop with
// ILLEGAL_FUNCTION_CALL when |x| exceeds 2147483648 radians.
long double checkedSin(long double x, FailureSite site);
long double checkedCos(long double x, FailureSite site);
long double checkedTan(long double x, FailureSite site);

// The sine and the cosine of one argument, the same values as checkedSin
// and checkedCos give, from one reduction of the argument; the same stop.
struct SineAndCosine {
  long double sine;
  long double cosine;
};
SineAndCosine checkedSinCos(long double x, FailureSite site);

// The whole number nearest to `value`, halves going up, stored as a single.
// Stops as toSingle does.
inline float roundedHalfUp(float value, FailureSite site) {
  return toSingle(std::floor(0.5L + static_cast<long double>(value)), site);
}

}  // namespace tervix

#endif  // TERVIX_RECORDS_ANGLES_H_
