// A table row for whole-run tests: the command tail, the data file, and the
// listing and console the run must leave.
#ifndef TERVIX_TESTS_WHOLE_RUN_CASE_H_
#define TERVIX_TESTS_WHOLE_RUN_CASE_H_

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <string_view>

#include "tests/case_name.h"

namespace tervix {

// A complete run when `console` is empty; otherwise a stop with that report,
// the listing holding what was written before it.
struct WholeRunCase {
  const char* name;
  std::string_view command;
  std::string_view data;
  std::string_view listing;
  std::string_view console = {};
};

// Shows a case by its name when a check fails; caseName<WholeRunCase>
// (tests/case_name.h) names it in the test list.
void PrintTo(const WholeRunCase& tested, std::ostream* out);

// Runs the case (in memory and through the built program) and checks the
// exit status, the console bytes and the listing bytes.
void expectWholeRun(const WholeRunCase& tested);

}  // namespace tervix

#endif  // TERVIX_TESTS_WHOLE_RUN_CASE_H_
