// Names for the cases of test tables: each case carries a `name` (letters,
// digits and underscores), which the test list shows and gtest prints when
// a check fails, never a dump of the case's bytes.
#ifndef TERVIX_TESTS_CASE_NAME_H_
#define TERVIX_TESTS_CASE_NAME_H_

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace tervix {

// For INSTANTIATE_TEST_SUITE_P: the case's own name.
template <typename Case>
std::string caseName(const testing::TestParamInfo<Case>& tested) {
  return std::string(tested.param.name);
}

// For a case type's PrintTo: its name.
template <typename Case>
void printCase(const Case& tested, std::ostream* out) {
  *out << tested.name;
}

}  // namespace tervix

#endif  // TERVIX_TESTS_CASE_NAME_H_
