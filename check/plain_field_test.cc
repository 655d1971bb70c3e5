/*
 * Holds the scans that read eight bytes at a time to answers got in a simpler way. A table first
 * fixes what isPlainField says of chosen fields, and isPlainFieldInWords must then agree with it,
 * there and over generated fields. holdsLineEndByte is judged by where the test itself put the
 * byte. Both scans run with readable bytes behind the range and with none, since the limit decides
 * whether a whole word may be loaded.
 */
#include "check/plain_field.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace tervix {
namespace {

// The words' answer, with room behind the field and with none.
void expectSameAnswer(const std::string& field) {
  const bool rule = isPlainField(field);
  // The 24 digits give the word path the sixteen readable bytes it needs, and must not be counted
  // as part of the field.
  std::string roomy = field + std::string(24, '7');
  EXPECT_EQ(isPlainFieldInWords(roomy.data(), roomy.data() + field.size(),
                                roomy.data() + roomy.size()),
            rule)
      << '"' << field << '"';
  EXPECT_EQ(isPlainFieldInWords(field.data(), field.data() + field.size(),
                                field.data() + field.size()),
            rule)
      << '"' << field << '"';
}

struct Case {
  std::string_view field;
  bool plain;
};

class PlainFieldTest : public testing::TestWithParam<Case> {};

TEST_P(PlainFieldTest, WordsAgreeWithTheRule) {
  const std::string field(GetParam().field);
  EXPECT_EQ(isPlainField(field), GetParam().plain) << '"' << field << '"';
  expectSameAnswer(field);
}

// The literal after \xB1 is split because a hex escape would otherwise take the 1 as a further
// digit.
INSTANTIATE_TEST_SUITE_P(
    Fields, PlainFieldTest,
    testing::Values(
        Case{"226.46,", true}, Case{"-28.8,", true}, Case{"23.4944\r\n", true},
        Case{"5\r", true}, Case{"+.5,", true}, Case{"7.,", true},
        Case{"1234567890123456,", true}, Case{"12345678901234567,", true},
        Case{"-1234567.123456789\r\n", true}, Case{"  12,", true},
        Case{"1.5E-3,", true}, Case{"1,", true}, Case{"1.2.3,", false},
        Case{"1+2,", false}, Case{"-,", false}, Case{".,", false},
        Case{",", false}, Case{"\r\n", false}, Case{"12 ,", false},
        Case{"12", false}, Case{"12\n", false}, Case{"1\n2\r\n", false},
        Case{"1#,", false}, Case{"--1,", false}, Case{"1\0002,", false},
        Case{"\xB1"
             "1,",
             false},
        Case{"1.5E,", false}));

// Every field of up to five bytes from the bytes that matter, and in long
// runs of digits around the word's edge.
TEST(PlainFieldWordsTest, AgreeWithTheRuleOnEveryShortField) {
  // '/' and ':' are the neighbours of '0' and '9', and \xB0 is '0' with its high bit set. Thirteen
  // bytes in up to five places make 402234 fields.
  constexpr std::string_view BYTES = "09.+- E,\r\n\xB0/:";
  std::string field;
  auto extend = [&](auto& self, std::size_t left) -> void {
    expectSameAnswer(field);
    if (left == 0) return;
    for (char c : BYTES) {
      field.push_back(c);
      self(self, left - 1);
      field.pop_back();
    }
  };
  extend(extend, 5);
  // With the point, the number has 2 to 21 bytes, so it crosses both the edge between the words at
  // 8 and their limit of 16.
  for (std::size_t digits = 1; digits <= 20; ++digits) {
    for (std::size_t point = 0; point <= digits; ++point) {
      std::string number(digits, '3');
      number.insert(point, ".");
      for (std::string_view end : {",", "\r", "\r\n", "x,"}) {
        expectSameAnswer(number + std::string(end));
        expectSameAnswer("-" + number + std::string(end));
      }
    }
  }
}

// A CR or an LF at each place of a record, with and without room behind.
TEST(LineEndByteTest, FoundWhereverItStands) {
  for (std::size_t size = 0; size <= 40; ++size) {
    for (std::size_t at = 0; at <= size; ++at) {
      // The zero byte is the counterexample: it must not be found.
      for (char lineEnd : {'\r', '\n', '\0'}) {
        std::string bytes(size, '5');
        if (at < size) bytes[at] = lineEnd;
        const bool held = at < size && lineEnd != '\0';
        // The line ends stand just behind the range, so a scan that fails to mask them out answers
        // true wrongly.
        std::string roomy = bytes + "\r\n\r\n\r\n\r\n";
        EXPECT_EQ(holdsLineEndByte(roomy.data(), roomy.data() + size,
                                   roomy.data() + roomy.size()),
                  held)
            << size << " " << at;
        EXPECT_EQ(holdsLineEndByte(bytes.data(), bytes.data() + size,
                                   bytes.data() + size),
                  held)
            << size << " " << at;
      }
    }
  }
}

}  // namespace
}  // namespace tervix
