// The conversions round without the library's nearbyint and floor where the
// extended format allows; over halves, their neighbours, random values of
// every size and the edges of the short cut they must give the library's
// results, floor's sign of zero included.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

#include "listing/integer_conversion.h"

namespace tervix {
namespace {

constexpr FailureSite SITE{0x4200, 0x00F1};

// The 80 bits of an extended value, so that zeros of both signs differ.
bool sameBits(long double a, long double b) {
  unsigned char x[10];
  unsigned char y[10];
  std::memcpy(x, &a, 10);
  std::memcpy(y, &b, 10);
  return std::memcmp(x, y, 10) == 0;
}

std::vector<long double> testValues() {
  std::vector<long double> values = {0.0L, -0.0L, 0.5L, -0.5L};
  // Halves and whole numbers with their nearest neighbours.
  for (long double k = -70000.0L; k <= 70000.0L; k += 1.0L) {
    for (long double v : {k, k + 0.5L}) {
      values.push_back(v);
      values.push_back(std::nextafter(v, -INFINITY));
      values.push_back(std::nextafter(v, INFINITY));
    }
  }
  // Around the edges of 32 bits and of the short cut at 2^63.
  for (int power : {31, 52, 53, 62, 63, 64, 70}) {
    long double edge = std::ldexp(1.0L, power);
    for (long double v : {edge, -edge, edge - 0.5L, -edge + 0.5L}) {
      values.push_back(v);
      values.push_back(std::nextafter(v, -INFINITY));
      values.push_back(std::nextafter(v, INFINITY));
    }
  }
  // Random values of every size, and small ones with many fraction bits.
  std::mt19937_64 random(23);
  std::uniform_real_distribution<long double> unit(-1.0L, 1.0L);
  for (int i = 0; i < 300000; ++i) {
    int power = static_cast<int>(random() % 140) - 70;
    values.push_back(std::ldexp(unit(random), power));
  }
  return values;
}

TEST(IntegerConversionShortCut, WholePartIsFloor) {
  for (long double value : testValues()) {
    ASSERT_TRUE(sameBits(wholePart(value), std::floor(value)))
        << static_cast<double>(value);
  }
  EXPECT_TRUE(
      std::isnan(wholePart(std::numeric_limits<long double>::quiet_NaN())));
  EXPECT_EQ(wholePart(INFINITY), INFINITY);
  EXPECT_EQ(wholePart(-INFINITY), -INFINITY);
}

TEST(IntegerConversionShortCut, RoundsAsNearbyint) {
  for (long double value : testValues()) {
    long double expected = std::nearbyint(value);
    if (expected >= -2147483648.0L && expected <= 2147483647.0L) {
      ASSERT_EQ(toInt32(value, SITE), static_cast<std::int32_t>(expected))
          << static_cast<double>(value);
    }
    if (expected >= -32768.0L && expected <= 32767.0L) {
      ASSERT_EQ(toInt16(value, SITE), static_cast<std::int16_t>(expected))
          << static_cast<double>(value);
    }
  }
}

}  // namespace
}  // namespace tervix
