#include "listing/number_text.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

#include "tests/case_name.h"

namespace tervix {
namespace {

struct TextCase {
  float value;
  std::string_view text;
};

void PrintTo(const TextCase& c, std::ostream* os) {
  char buffer[64];
  std::to_chars_result r = std::to_chars(
      buffer, buffer + sizeof buffer, c.value, std::chars_format::general, 9);
  *os << std::string_view(buffer, static_cast<std::size_t>(r.ptr - buffer))
      << " -> \"" << c.text << "\"";
}

// The values are the floats nearest to the decimals written, unless a hex
// float pins a particular one.
constexpr TextCase NUMBER_TEXTS[] = {
    {0.0f, " 0"},
    {1.0f, " 1"},
    {-1.0f, "-1"},
    {0.5f, " .5"},
    {-0.5f, "-.5"},
    {100.0f, " 100"},
    {123.4567f, " 123.4567"},
    {3.1415927f, " 3.141593"},
    // 1.00000047683716: the eighth digit is 4, so the text is cut.
    {0x1.000008p+0f, " 1"},
    // 1.00000059604645: the eighth digit is 5 and rounds up.
    {0x1.00000ap+0f, " 1.000001"},
    {1234567.0f, " 1234567"},
    {12345678.0f, " 1.234568E+07"},
    {10000000.0f, " 1E+07"},
    {0.0000001f, " .0000001"},
    {0.00000012f, " 1.2E-07"},
    {0.0001234f, " .0001234"},
    {0.00012345f, " 1.2345E-04"},
    {0.017453292f, " 1.745329E-02"},
    {-3E-20f, "-3E-20"},
    // The edges of the fixed form.
    {1000000.0f, " 1000000"},
    {9999999.0f, " 9999999"},
    {9999999.5f, " 1E+07"},  // stored as 10000000
    {0.00000001f, " 1E-08"},
    {0.0000009999999f, " 9.999999E-07"},
    {0.9999999f, " .9999999"},
    {0.99999997f, " .9999999"},       // 0.99999994: the eighth digit is 4
    {0.099999994f, " 9.999999E-02"},  // an eighth place after the point
    {-0.25f, "-.25"},
    {-0.0f, " 0"},
    // 1.29999995: the carry runs through the nines and the zeros go.
    {1.3f, " 1.3"},
    {99999995.0f, " 9.999999E+07"},  // stored as 99999992
    {99999996.0f, " 1E+08"},         // a tie, stored as 100000000
    {-123456.75f, "-123456.8"},
    {12.35f, " 12.35"},  // 12.3500004: the eighth digit is 0
    // Exponents stay two digits wide at the ends of the float range.
    {1E+38f, " 1E+38"},
    {3.4028235E+38f, " 3.402823E+38"},
    {-3.4028235E+38f, "-3.402823E+38"},
    {std::numeric_limits<float>::min(), " 1.175494E-38"},
    {std::numeric_limits<float>::denorm_min(), " 1.401298E-45"},
    {1E-40f, " 9.999946E-41"},  // a subnormal still shows seven digits
};

class NumberTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(NumberTextTest, WritesSignPlaceAndSevenDigits) {
  EXPECT_EQ(numberText(GetParam().value).view(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Values, NumberTextTest,
                         testing::ValuesIn(NUMBER_TEXTS),
                         [](const auto& tested) {
                           return caseNameFromText(tested.index,
                                                   tested.param.text);
                         });

constexpr TextCase COMPACT_NUMBERS[] = {
    {5.0f, "5"},
    {0.0f, "0"},
    {-0.0f, "0"},
    {0.5f, ".5"},
    {-2.0f, "-2"},
    {-0.25f, "-.25"},
    {12345678.0f, "1.234568E+07"},
    {-3E-20f, "-3E-20"},
    {0.00000001f, "1E-08"},
};

class CompactNumberTest : public testing::TestWithParam<TextCase> {};

TEST_P(CompactNumberTest, DropsOnlyTheBlankSignPlace) {
  EXPECT_EQ(compactNumber(GetParam().value).view(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Values, CompactNumberTest,
                         testing::ValuesIn(COMPACT_NUMBERS),
                         [](const auto& tested) {
                           return caseNameFromText(tested.index,
                                                   tested.param.text);
                         });

constexpr TextCase TEMPLATE_TEXTS[] = {
    {0.0f, " 0.0 "},
    {5.0f, " 5.0 "},
    {0.5f, " 0.5 "},
    {0.04f, " 0.0 "},
    {0.06f, " 0.1 "},
    {12.34f, "12.3 "},
    {2.25f, " 2.3 "},
    {12.35f, "12.4 "},  // 12.3500004 rounds up
    {99.95f, "99.9 "},  // 99.9499969 rounds down
    {1.05f, " 1.0 "},   // 1.04999995 rounds down
    {-0.04f, "-0.0 "},
    {-0.5f, "-0.5 "},
    {-1.25f, "-1.3 "},
    {-12.5f, "%-12.5 "},
    {9.96f, "10.0 "},
    {99.94f, "99.9 "},
    {100.0f, "%100.0 "},
    {123456.7f, "%123456.7 "},
    {1234567.0f, "% 1.2E+06 "},
    {-123456.0f, "%-1.2E+05 "},
    // A rounding that carries changes the width class.
    {99.96f, "%100.0 "},
    {-9.96f, "%-10.0 "},
    {-0.96f, "-1.0 "},
    {999999.94f, "%999999.9 "},  // 999999.9375
    {999999.97f, "% 1.0E+06 "},  // stored as 1000000
    {-100000.0f, "%-1.0E+05 "},
    {-99999.9f, "%-99999.9 "},
    {9960000.0f, "% 1.0E+07 "},
    {9949999.0f, "% 9.9E+06 "},
    {-0.0f, " 0.0 "},
    {3.4028235E+38f, "% 3.4E+38 "},
    {std::numeric_limits<float>::denorm_min(), " 0.0 "},
    {-std::numeric_limits<float>::denorm_min(), "-0.0 "},
    // The hundredths digit decides, not the digits behind it.
    {0.05f, " 0.1 "},  // 0.0500000007
    {0.95f, " 0.9 "},  // 0.949999988
    {0.25f, " 0.3 "},  // an exact half rounds up
    {0.35f, " 0.3 "},  // 0.349999994: the hundredths digit is 4
    {0.049999f, " 0.0 "},
    {-99.95f, "%-99.9 "},
};

class TemplateTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(TemplateTextTest, WritesThroughOneDecimalTemplate) {
  EXPECT_EQ(templateText(GetParam().value).view(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Values, TemplateTextTest,
                         testing::ValuesIn(TEMPLATE_TEXTS),
                         [](const auto& tested) {
                           return caseNameFromText(tested.index,
                                                   tested.param.text);
                         });

// The count of significant digits of a number text and the value it reads
// back as; fails the test when the text is not a well-formed number text.
struct ParsedText {
  int significant = 0;
  double value = 0.0;
};

ParsedText parseNumberText(std::string_view text) {
  ParsedText parsed;
  EXPECT_FALSE(text.empty());
  if (text.empty()) return parsed;
  EXPECT_TRUE(text[0] == ' ' || text[0] == '-') << text;
  std::string_view body = text.substr(1);
  std::size_t mark = body.find('E');
  std::string_view mantissa = body.substr(0, mark);
  bool leading = true;
  for (char c : mantissa) {
    if (c == '.') continue;
    EXPECT_TRUE(c >= '0' && c <= '9') << text;
    if (c != '0') leading = false;
    if (!leading) ++parsed.significant;
  }
  if (mantissa.find('.') != std::string_view::npos) {
    EXPECT_NE(mantissa.back(), '0') << text;
    EXPECT_NE(mantissa.back(), '.') << text;
  }
  if (mark != std::string_view::npos) {
    std::string_view power = body.substr(mark + 1);
    EXPECT_GE(power.size(), 3u) << text;
    EXPECT_TRUE(power[0] == '+' || power[0] == '-') << text;
  }
  // from_chars takes neither a blank nor a "+" sign in front.
  std::string_view number = text[0] == ' ' ? body : text;
  std::from_chars_result r = std::from_chars(
      number.data(), number.data() + number.size(), parsed.value);
  EXPECT_EQ(r.ec, std::errc()) << text;
  EXPECT_EQ(r.ptr, number.data() + number.size()) << text;
  return parsed;
}

// Floats spread over the whole range of both signs: every 12289th bit pattern
// below infinity, plus its neighbours.
TEST(NumberTextProperty, AnyFiniteFloatReadsBackWithinHalfOfSeventhDigit) {
  constexpr std::uint32_t STEP = 12289;
  constexpr std::uint32_t INFINITY_BITS = 0x7F800000u;
  int checked = 0;
  for (std::uint32_t base = 0; base < INFINITY_BITS; base += STEP) {
    for (std::uint32_t bits : {base, base + 1, base | 0x80000000u}) {
      float value = std::bit_cast<float>(bits);
      if (!std::isfinite(value)) continue;
      ++checked;
      const ShortText textHeld = numberText(value);
      std::string_view text = textHeld.view();
      ParsedText parsed = parseNumberText(text);
      ASSERT_LE(parsed.significant, 7) << text;
      EXPECT_EQ(text[0] == '-', value < 0.0f) << text;

      long double exact = value;
      long double error =
          std::fabs(static_cast<long double>(parsed.value) - exact);
      if (value != 0.0f) {
        long double unit =
            std::pow(10.0L, std::floor(std::log10(std::fabs(exact))) - 6.0L);
        ASSERT_LE(error, 0.5L * unit * (1.0L + 1E-9L))
            << text << " for " << static_cast<double>(value);
      } else {
        ASSERT_EQ(parsed.value, 0.0) << text;
      }

      const ShortText compactHeld = compactNumber(value);
      std::string_view compact = compactHeld.view();
      ASSERT_FALSE(compact.empty());
      ASSERT_NE(compact[0], ' ') << compact;
      ASSERT_EQ(compact, value < 0.0f ? text : text.substr(1));

      const ShortText shownHeld = templateText(value);
      std::string_view shown = shownHeld.view();
      ASSERT_GE(shown.size(), 5u) << shown;
      ASSERT_EQ(shown.back(), ' ') << shown;
      if (shown[0] != '%') {
        // Within the template: four characters and the blank, and within
        // half a tenth of the value (half up, so an exact half goes out).
        ASSERT_EQ(shown.size(), 5u) << shown;
        std::string_view field = shown.substr(0, 4);
        while (field.front() == ' ') field.remove_prefix(1);
        double tenths = 0.0;
        std::from_chars(field.data(), field.data() + field.size(), tenths);
        long double gap = static_cast<long double>(tenths) - exact;
        ASSERT_LE(std::fabs(gap), 0.05L + 1E-9L) << shown;
      }
    }
  }
  EXPECT_GT(checked, 100000);
}

struct NonFiniteCase {
  float value;
  std::string_view number;
  std::string_view shown;
};

// Storing such a value stops the run first; should one arrive anyway it
// still gets a short marker of printable characters.
TEST(NumberText, MarksNonFiniteValues) {
  constexpr NonFiniteCase CASES[] = {
      {std::numeric_limits<float>::infinity(), " INF", "% INF "},
      {-std::numeric_limits<float>::infinity(), "-INF", "%-INF "},
      {std::numeric_limits<float>::quiet_NaN(), " NAN", "% NAN "},
  };
  for (const NonFiniteCase& c : CASES) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(numberText(c.value).view(), c.number);
    EXPECT_EQ(templateText(c.value).view(), c.shown);
    EXPECT_NE(compactNumber(c.value).view().front(), ' ');
  }
}

}  // namespace
}  // namespace tervix
