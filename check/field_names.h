// What the checker calls the field that each failure site reads.
#ifndef TERVIX_CHECK_FIELD_NAMES_H_
#define TERVIX_CHECK_FIELD_NAMES_H_

#include <string_view>

#include "base/failure.h"

namespace tervix {

// "latitude degrees", "block identifier", ...; "pole" for any step of the
// pole's computation, "value" for a site of no field.
std::string_view fieldName(FailureSite site);

}  // namespace tervix

#endif  // TERVIX_CHECK_FIELD_NAMES_H_
