#include "datafile/number_value.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

#include "tests/case_name.h"
#include "tests/stop_capture.h"

namespace tervix {
namespace {

constexpr FailureSite TEST_SITE{0x2B00, 0x0C0D};

struct ValueCase {
  std::string text;
  double value;
};

void PrintTo(const ValueCase& c, std::ostream* os) {
  *os << '"' << c.text << '"';
}

const ValueCase VALUES[] = {
    {"12A", 12.0},
    {"07", 7.0},
    {"00", 0.0},
    {"0.0", 0.0},
    {"-0", 0.0},
    {"-0.0E5", 0.0},
    {"A1", 0.0},
    {"", 0.0},
    {"-", 0.0},
    {".", 0.0},
    {"+-5", 0.0},
    {" \t\n12", 12.0},
    // Blanks, TABs, LFs and CRs are passed over anywhere in a decimal number.
    {"1 2\t3\n4\r5", 12345.0},
    {"\r7", 7.0},
    {" - 1 . 5 E + 2", -150.0},
    {"1.2.3", 1.2},
    {"12.5", 12.5},
    {"-3", -3.0},
    {"+4", 4.0},
    {"1E3", 1000.0},
    {"1d-2", 0.01},
    {"2.5D1", 25.0},
    {"2.", 2.0},
    {".5", 0.5},
    {"000.000123", 0.000123},
    {"1E", 1.0},
    {"1E+", 1.0},
    {"1e-x", 1.0},
    {"3E1 2", 3e12},
    {"1E5.5", 1e5},
    {"5#", 5.0},
    {"5!", 5.0},
    {"5 %", 5.0},
    {"-32768%", -32768.0},
    {"32767%", 32767.0},
    {"-2147483648&", -2147483648.0},
    {"2147483647&", 2147483647.0},
    {"&H1F", 31.0},
    {"\n\t &H1F", 31.0},
    // Only blanks, TABs and LFs come before a whole number in another base.
    {"\r&H1F", 0.0},
    {"&h1f", 31.0},
    {"&17", 15.0},
    {"&O17", 15.0},
    {"&o17", 15.0},
    {"&18", 1.0},
    {"&HFFFF", -1.0},
    {"&H7FFF", 32767.0},
    {"&H8000", -32768.0},
    {"&H0000FFFF", -1.0},
    {"&H10000", 65536.0},
    {"&H7FFFFFFF", 2147483647.0},
    {"&H80000000", -2147483648.0},
    {"&HFFFFFFFF", -1.0},
    {"&37777777777", -1.0},
    {"&H-1F", -31.0},
    {"&H+1F", 31.0},
    {"&H-FFFF", 1.0},
    // Nothing is passed over inside a whole number in another base.
    {"&H 1F", 0.0},
    {"&8", 0.0},
    {"&", 0.0},
    {"&HG", 0.0},
    {"&HFFFF%", -1.0},
    {"&H10000&", 65536.0},
    // Only 18 significant digits count; the others are dropped, yet still
    // move the point.
    {"1234567890123456789", 1234567890123456780.0},
    {"12345678901234567890123.5", 1.23456789012345678e22},
    {"0.000000000001234567890123456789", 1.23456789012345678e-12},
    // 2^53 + 1 lies halfway between two doubles: it goes to the even one.
    // A nineteenth digit would lift it to the upper one, but is dropped.
    {"9007199254740993", 9007199254740992.0},
    {"9007199254740993.00000000001", 9007199254740992.0},
    {"9007199254740993.01", 9007199254740994.0},
    {"1.7976931348623157E308", DBL_MAX},
    {"-1.7976931348623157E308", -DBL_MAX},
    {"4.9406564584124654E-324", std::numeric_limits<double>::denorm_min()},
    {"2.2250738585072014E-308", DBL_MIN},
    {"2E-324", 0.0},
    {"-1E-400", 0.0},
    // Exponents are held at 32767, never wrapped.
    {"1E-99999999999999999999", 0.0},
    {"1E-4294967297", 0.0},
    {"0E99999999999999999999", 0.0},
    // Blanks in front are not counted in the 255 bytes examined.
    {std::string(300, ' ') + "7", 7.0},
    {"1" + std::string(253, ' ') + "23", 12.0},
    {"1" + std::string(252, ' ') + "2.%", 12.0},
};

class NumberValues : public ::testing::TestWithParam<ValueCase> {
 protected:
  StopAsValue stopsComeBack_;
};

TEST_P(NumberValues, GiveTheNumberTheTextBeginsWith) {
  const ValueCase& c = GetParam();
  double value = numberValue(c.text, TEST_SITE);
  EXPECT_EQ(value, c.value);
  // A zero is never negative.
  EXPECT_EQ(std::signbit(value), std::signbit(c.value));
}

INSTANTIATE_TEST_SUITE_P(Texts, NumberValues, ::testing::ValuesIn(VALUES),
                         [](const auto& tested) {
                           return caseNameFromText(tested.index,
                                                   tested.param.text);
                         });

struct StopCase {
  std::string_view text;
  std::string_view message;
};

void PrintTo(const StopCase& c, std::ostream* os) {
  *os << '"' << c.text << '"';
}

constexpr StopCase STOPS[] = {
    {"5.5%", "Type mismatch"},
    {"5.%", "Type mismatch"},
    {"5E0%", "Type mismatch"},
    {"5E%", "Type mismatch"},
    {".%", "Type mismatch"},
    {"32768%", "Type mismatch"},
    {"-32769 %", "Type mismatch"},
    {"1.0&", "Type mismatch"},
    {"2147483648&", "Type mismatch"},
    {"-2147483649&", "Type mismatch"},
    {"&H10000%", "Type mismatch"},
    {"&H-8000%", "Type mismatch"},
    {"&H-80000000&", "Type mismatch"},
    {"1.7976931348623159E308", "Overflow"},
    {"1E309", "Overflow"},
    {"-1E309", "Overflow"},
    {"1E99999999999999999999", "Overflow"},
    {"1E4294967297", "Overflow"},
    {"&H100000000", "Overflow"},
    {"&40000000000", "Overflow"},
};

class NumberStops : public ::testing::TestWithParam<StopCase> {};

TEST_P(NumberStops, StopWithTheirMessageAtTheSite) {
  const StopCase& c = GetParam();
  std::optional<Failure> failure =
      stopOf([&] { numberValue(c.text, TEST_SITE); });
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(messageText(failure->kind), c.message);
  EXPECT_EQ(failure->site, TEST_SITE);
}

INSTANTIATE_TEST_SUITE_P(Texts, NumberStops, ::testing::ValuesIn(STOPS),
                         [](const auto& tested) {
                           return caseNameFromText(tested.index,
                                                   tested.param.text);
                         });

// Short numbers take quicker routes than the general conversion; over many
// texts, with and without an exponent, all must give the correctly rounded
// double of the same decimal.
TEST(NumberValue, ShortCutsMatchCorrectRounding) {
  std::mt19937_64 random(20240611);
  std::uniform_int_distribution<int> digitCount(1, 18);
  std::uniform_int_distribution<int> digit(0, 9);
  std::uniform_int_distribution<int> exponent(-40, 40);
  for (int i = 0; i < 200000; ++i) {
    int count = digitCount(random);
    std::uniform_int_distribution<int> pointPlace(0, count);
    int point = pointPlace(random);
    std::string text = random() % 2 == 0 ? "" : "-";
    for (int d = 0; d < count; ++d) {
      if (d == point) text += '.';
      text += static_cast<char>('0' + digit(random));
    }
    if (random() % 2 == 0) {
      text += 'E';
      text += std::to_string(exponent(random));
    }
    double expected = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), expected);
    // A zero is read without its sign.
    if (expected == 0.0) expected = 0.0;
    double value = numberValue(text, TEST_SITE);
    ASSERT_EQ(value, expected) << text;
    ASSERT_EQ(std::signbit(value), std::signbit(expected)) << text;
  }
}

struct SingleCase {
  long double value;
  float single;
};

const SingleCase SINGLES[] = {
    {1.0L, 1.0f},
    // Halfway between 1 and the next single: to the even one, below.
    {1.0L + 0x1p-24L, 1.0f},
    {1.0L + 0x1p-24L + 0x1p-60L, 1.0f + 0x1p-23f},
    {1.0L + 0x3p-24L, 1.0f + 0x1p-22f},
    {-2.5L, -2.5f},
    {0.1L, 0.1f},
    // Just below the tie above the largest single.
    {0x1p128L - 0x1p103L - 0x1p64L, FLT_MAX},
    {-(0x1p128L - 0x1p103L - 0x1p64L), -FLT_MAX},
    {0x1p-149L, 0x1p-149f},
    {0x3p-151L, 0x1p-149f},
    {0x1p-150L, 0.0f},
    {1e-50L, 0.0f},
    {1e-4000L, 0.0f},
};

class Singles : public ::testing::TestWithParam<SingleCase> {
 protected:
  StopAsValue stopsComeBack_;
};

TEST_P(Singles, RoundToNearestTiesToEven) {
  EXPECT_EQ(toSingle(GetParam().value, TEST_SITE), GetParam().single);
}

INSTANTIATE_TEST_SUITE_P(Values, Singles, ::testing::ValuesIn(SINGLES),
                         [](const auto& tested) {
                           return caseNameFromValue(tested.index,
                                                    tested.param.value);
                         });

class SingleStops : public ::testing::TestWithParam<long double> {};

TEST_P(SingleStops, OverflowBeyondTheLargestSingle) {
  EXPECT_EQ(stopOf([&] { toSingle(GetParam(), TEST_SITE); }),
            (Failure{FailureKind::OVERFLOW, TEST_SITE}));
}

INSTANTIATE_TEST_SUITE_P(
    Values, SingleStops,
    ::testing::Values(0x1p128L - 0x1p103L, -(0x1p128L - 0x1p103L), 1e39L,
                      1e4000L, std::numeric_limits<long double>::infinity(),
                      std::numeric_limits<long double>::quiet_NaN()),
    [](const auto& tested) {
      return caseNameFromValue(tested.index, tested.param);
    });

}  // namespace
}  // namespace tervix
