// The trigonometric functions of the listers, with the argument limit of the
// arithmetic they were written for.
#include "records/angles.h"

#include <cmath>
#include <limits>

namespace tervix {
namespace {

static_assert(std::numeric_limits<long double>::digits == 64,
              "the listing needs 80-bit extended precision");

// Beyond 2^31 radians the argument reduction is refused.
constexpr long double TRIG_ARGUMENT_LIMIT = 2147483648.0L;

void checkArgument(long double x, FailureSite site) {
  if (std::fabs(x) > TRIG_ARGUMENT_LIMIT) {
    stopWithFailure(FailureKind::ILLEGAL_FUNCTION_CALL, site);
  }
}

}  // namespace

long double checkedSin(long double x, FailureSite site) {
  checkArgument(x, site);
  return std::sin(x);
}

long double checkedCos(long double x, FailureSite site) {
  checkArgument(x, site);
  return std::cos(x);
}

SineAndCosine checkedSinCos(long double x, FailureSite site) {
  checkArgument(x, site);
  // The C library's pair, made of the same reduction and the same kernels
  // as its sine and cosine alone (a test holds them against each other).
  SineAndCosine result;
  ::sincosl(x, &result.sine, &result.cosine);
  return result;
}

long double checkedTan(long double x, FailureSite site) {
  checkArgument(x, site);
  return std::tan(x);
}

}  // namespace tervix
