// The exact integer short cuts of the number texts give the texts of the
// general decimal conversion: on the floats where a rounding or a form
// changes, on the edges of the short cuts' range, on exact ties of the
// sixteen-digit rounding, and on random floats. A disabled test checks every
// float; run it with --gtest_also_run_disabled_tests.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "listing/number_text.h"

namespace tervix {
namespace {

// The first float whose texts differ from the general ones, as a message,
// or "" when they all agree. Both signs of each value are checked.
std::string firstDisagreement(const std::vector<float>& values) {
  for (float magnitude : values) {
    for (float value : {magnitude, -magnitude}) {
      const ShortText general = generalNumberText(value);
      const ShortText shown = numberText(value);
      const ShortText compact = compactNumber(value);
      const ShortText templated = templateText(value);
      const ShortText generalTemplated = generalTemplateText(value);
      std::string_view expectedCompact =
          value < 0.0f ? general.view() : general.view().substr(1);
      if (shown.view() != general.view() || compact.view() != expectedCompact ||
          templated.view() != generalTemplated.view()) {
        return "bits " + std::to_string(std::bit_cast<std::uint32_t>(value)) +
               ": \"" + std::string(shown.view()) + "\" \"" +
               std::string(compact.view()) + "\" \"" +
               std::string(templated.view()) + "\", general \"" +
               std::string(general.view()) + "\" \"" +
               std::string(generalTemplated.view()) + "\"";
      }
    }
  }
  return "";
}

// `value` and the floats up to `count` steps either side of it.
void addNeighbours(std::vector<float>& values, float value, int count) {
  float below = value;
  float above = value;
  values.push_back(value);
  for (int i = 0; i < count; ++i) {
    below = std::nextafter(below, 0.0f);
    above = std::nextafter(above, std::numeric_limits<float>::infinity());
    values.push_back(below);
    values.push_back(above);
  }
}

TEST(NumberTextShortCut, AgreesAtEveryPowerOfTen) {
  // Where the lead power changes, and with it the estimate the short cuts
  // start from.
  std::vector<float> values;
  for (int power = -45; power <= 38; ++power) {
    long double exact = std::pow(10.0L, static_cast<long double>(power));
    addNeighbours(values, static_cast<float>(exact), 64);
  }
  EXPECT_EQ(firstDisagreement(values), "");
}

TEST(NumberTextShortCut, AgreesAtTheEdgesOfItsRange) {
  std::vector<float> values;
  for (int power = -50; power <= 30; ++power) {
    addNeighbours(values, std::ldexp(1.0f, power), 16);
  }
  addNeighbours(values, std::numeric_limits<float>::min(), 16);
  addNeighbours(values, std::numeric_limits<float>::max(), 16);
  addNeighbours(values, std::numeric_limits<float>::denorm_min(), 16);
  values.push_back(0.0f);
  EXPECT_EQ(firstDisagreement(values), "");
}

TEST(NumberTextShortCut, AgreesWhereTheShownDigitsRound) {
  // The floats around d.dddddd5 x 10^p, where the seventh digit goes up or
  // not, and around the tenths halves of the template, over every power.
  std::mt19937_64 random(20240611);
  std::vector<float> values;
  for (int power = -44; power <= 38; ++power) {
    for (int i = 0; i < 200; ++i) {
      long double shown = static_cast<long double>(
          std::uniform_int_distribution<int>(1000000, 9999999)(random));
      long double half =
          (shown + 0.5L) * std::pow(10.0L, static_cast<long double>(power - 6));
      addNeighbours(values, static_cast<float>(half), 3);
    }
  }
  for (int tenths = 0; tenths < 200000; ++tenths) {
    addNeighbours(values, static_cast<float>((tenths + 0.5L) / 10.0L), 2);
  }
  // Runs of nines that carry into a new digit.
  for (int digits = 1; digits <= 9; ++digits) {
    for (int power = -40; power <= 30; ++power) {
      long double nines =
          (std::pow(10.0L, static_cast<long double>(digits)) - 0.5L) *
          std::pow(10.0L, static_cast<long double>(power));
      addNeighbours(values, static_cast<float>(nines), 3);
    }
  }
  EXPECT_EQ(firstDisagreement(values), "");
}

TEST(NumberTextShortCut, TemplateAgreesAtTheEdgesOfItsShortCut) {
  // The template's short cut takes magnitudes from 0.01 to below 10^6 whose
  // rounded whole part still fits six places with the sign: the floats
  // around those limits and around the tenths halves near them.
  std::vector<float> values;
  for (long double edge :
       {0.01L, 0.05L, 0.095L, 0.95L, 9.95L, 99.95L, 999.95L, 9999.95L,
        99999.95L, 999999.95L, 1e5L, 1e6L, 0.25L, 0.75L, 12.25L, 123.75L}) {
    addNeighbours(values, static_cast<float>(edge), 48);
  }
  for (int n = 99990; n <= 100010; ++n) {
    addNeighbours(values, static_cast<float>(n + 0.05L), 4);
    addNeighbours(values, static_cast<float>(10 * n + 0.95L), 4);
  }
  EXPECT_EQ(firstDisagreement(values), "");
}

TEST(NumberTextShortCut, AgreesOnExactTiesOfTheSixteenDigitRounding) {
  // m / 2^k with m odd has k digits behind the point and ends in 5; where
  // m x 5^k has seventeen digits, the sixteen-digit rounding is a tie.
  std::vector<float> values;
  for (int k = 1; k <= 40; ++k) {
    long double fives = std::pow(5.0L, static_cast<long double>(k));
    long double low = std::ceil(1e16L / fives);
    long double high = std::min(1e17L / fives, 16777216.0L);
    for (long double m = low; m < high && values.size() < 400000; m += 1) {
      if (std::fmod(m, 2.0L) == 0.0L) continue;
      values.push_back(std::ldexp(static_cast<float>(m), -k));
    }
  }
  ASSERT_GT(values.size(), 10000u);
  EXPECT_EQ(firstDisagreement(values), "");
}

TEST(NumberTextShortCut, AgreesOnTheValuesOfDataFiles) {
  // Decimals of up to four places as number fields hold them.
  std::vector<float> values;
  for (int scale : {1, 10, 100, 1000, 10000}) {
    for (int i = 0; i <= 1000000; i += scale == 1 ? 1 : 7) {
      values.push_back(static_cast<float>(static_cast<double>(i) / scale));
    }
  }
  EXPECT_EQ(firstDisagreement(values), "");
}

TEST(NumberTextShortCut, AgreesOnRandomFloats) {
  std::mt19937 random(7);
  std::vector<float> values;
  while (values.size() < 1000000) {
    float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    if (std::isfinite(value)) values.push_back(std::fabs(value));
  }
  EXPECT_EQ(firstDisagreement(values), "");
}

TEST(NumberTextShortCut, DISABLED_AgreesOnEveryFloat) {
  unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::string> found(threads);
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([t, threads, &found] {
      std::vector<float> values;
      for (std::uint64_t bits = t; bits < 0x80000000u; bits += threads) {
        values.push_back(
            std::bit_cast<float>(static_cast<std::uint32_t>(bits)));
        if (values.size() == 65536) {
          found[t] = firstDisagreement(values);
          if (!found[t].empty()) return;
          values.clear();
        }
      }
      found[t] = firstDisagreement(values);
    });
  }
  for (std::thread& thread : pool) thread.join();
  for (const std::string& disagreement : found) {
    EXPECT_EQ(disagreement, "");
  }
}

}  // namespace
}  // namespace tervix
