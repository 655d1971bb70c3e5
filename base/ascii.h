// Letter case as the command line and the record tags know it: only the
// letters a to z have capitals; every other byte stays as it is, whatever
// the locale.
#ifndef TERVIX_BASE_ASCII_H_
#define TERVIX_BASE_ASCII_H_

namespace tervix {

// `c` as a capital when it is one of a to z; any other byte unchanged.
constexpr char asciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace tervix

#endif  // TERVIX_BASE_ASCII_H_
