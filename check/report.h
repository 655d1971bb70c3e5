// The report of a check: one line per finding, then the summary.
#ifndef TERVIX_CHECK_REPORT_H_
#define TERVIX_CHECK_REPORT_H_

#include <string>
#include <string_view>

#include "check/checker.h"

namespace tervix {

// What tervix-check prints for a checked file named `name`: one line per
// finding, NAME:LINE:COL: SEVERITY: MESSAGE [NAME-OF-DIAGNOSTIC], then two
// summary lines; with `quiet`, the error lines alone.
std::string formatReport(std::string_view name, const CheckResult& result,
                         bool quiet);

// 1 when there is an error, else 0.
int checkStatus(const CheckResult& result);

}  // namespace tervix

#endif  // TERVIX_CHECK_REPORT_H_
