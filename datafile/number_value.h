// The number syntax of the data file: texts to numbers, and the rounding of a
// value to single precision wherever one is stored.
#ifndef TERVIX_DATAFILE_NUMBER_VALUE_H_
#define TERVIX_DATAFILE_NUMBER_VALUE_H_

#include <string_view>

#include "driver/failure.h"

namespace tervix {

// The number the text begins with, in double precision: decimal (blanks,
// TABs, LFs and CRs inside it are passed over) or &H/&O whole numbers, with
// an optional type mark behind. A text with no number gives 0. Stops with
// OVERFLOW beyond double precision and TYPE_MISMATCH for a mark the value
// does not allow.
double numberValue(std::string_view text, FailureSite site);

// The nearest single-precision value, ties to even. Stops with OVERFLOW when
// the magnitude rounds beyond the largest single, or for a value with no
// defined result (NaN).
float toSingle(long double value, FailureSite site);

}  // namespace tervix

#endif  // TERVIX_DATAFILE_NUMBER_VALUE_H_
