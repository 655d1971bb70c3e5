// Names for the cases of parameterised tests that carry no name of their
// own, so that the test list shows what each case holds rather than the
// bytes of its parameter.
#ifndef TERVIX_TESTS_CASE_NAME_H_
#define TERVIX_TESTS_CASE_NAME_H_

#include <cctype>
#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>

namespace tervix {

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
