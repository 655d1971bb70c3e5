// Names for the cases of test tables, which the test list shows and gtest
// prints when a check fails, never a dump of the case's bytes: a case that
// carries a `name` (letters, digits and underscores) goes by it, one that
// carries none by a name made from what it holds.
#ifndef TERVIX_TESTS_CASE_NAME_H_
#define TERVIX_TESTS_CASE_NAME_H_

#include <cctype>
#include <charconv>
#include <cstddef>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <string_view>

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

// "c<index>_" and the letters and digits of `text`, every other run of bytes
// given as one underscore, at most 40 bytes of it. The index keeps two cases
// of similar texts apart.
inline std::string caseNameFromText(std::size_t index, std::string_view text) {
  std::string name = "c" + std::to_string(index) + "_";
  for (char c : text.substr(0, 40)) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      name += c;
    } else if (name.back() != '_') {
      name += '_';
    }
  }
  while (name.back() == '_') name.pop_back();
  return name;
}

// The same with the shortest decimal text of a value.
inline std::string caseNameFromValue(std::size_t index, long double value) {
  char buffer[64];
  std::to_chars_result written =
      std::to_chars(buffer, buffer + sizeof buffer, value);
  return caseNameFromText(
      index,
      std::string_view(buffer, static_cast<std::size_t>(written.ptr - buffer)));
}

}  // namespace tervix

#endif  // TERVIX_TESTS_CASE_NAME_H_
