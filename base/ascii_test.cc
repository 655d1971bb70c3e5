/*
 * Checks asciiUpper on a table of letters, the bytes next to both letter ranges, a digit, high
 * bytes and NUL.
 */
#include "base/ascii.h"

#include <gtest/gtest.h>

namespace tervix {
namespace {

TEST(AsciiUpper, OnlyTheLettersAToZChange) {
  struct UpperCase {
    char byte;
    char upper;
  };
  constexpr UpperCase CASES[] = {
      {'a', 'A'},       {'m', 'M'},   {'z', 'Z'},       {'A', 'A'},
      {'Z', 'Z'},       {'`', '`'},   {'{', '{'},       {'@', '@'},
      {'[', '['},       {'0', '0'},   {'\xe9', '\xe9'}, {'\xc9', '\xc9'},
      {'\xff', '\xff'}, {'\0', '\0'},
  };
  for (const UpperCase& c : CASES) {
    // Through unsigned char, so that a failing 0xE9 shows as 233 even where char is signed.
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c.byte)));
    EXPECT_EQ(asciiUpper(c.byte), c.upper);
  }
}

}  // namespace
}  // namespace tervix
