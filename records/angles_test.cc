// The angle constants' exact bits and the argument limit of the
// trigonometric functions.
#include "records/angles.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>

#include "platform/memory_platform.h"

namespace tervix {
namespace {

TEST(Angles, ConstantsHaveTheirSinglePrecisionBits) {
  EXPECT_EQ(std::bit_cast<std::uint32_t>(PI), 0x40490FDBu);
  // From the single PI, not from the true pi (which would give 42652EE1).
  EXPECT_EQ(std::bit_cast<std::uint32_t>(DEG_PER_RAD), 0x42652EE0u);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(RAD_PER_DEG), 0x3C8EFA35u);
}

using TrigFunction = long double (*)(long double, FailureSite);

constexpr FailureSite SITE{0x4200, 0x00F0};
constexpr long double LIMIT = 2147483648.0L;

// Runs `f` at `x` on a memory platform; the console text of the stop, or
// the empty text when it returned.
std::string consoleAfter(TrigFunction f, long double x) {
  MemoryPlatform platform;
  setFailurePlatform(&platform);
  setFailureFiles(nullptr, nullptr);
  try {
    f(x, SITE);
  } catch (const ProgramEnded&) {
  }
  setFailurePlatform(nullptr);
  return platform.console;
}

TEST(Angles, ArgumentsUpTo2147483648AreAllowed) {
  const TrigFunction FUNCTIONS[] = {checkedSin, checkedCos, checkedTan};
  const long double ABOVE =
      std::nextafter(LIMIT, std::numeric_limits<long double>::infinity());
  const std::string illegal =
      "\r\nIllegal function call in module TERVIX   at address 4200:00F0\r\n";
  for (TrigFunction f : FUNCTIONS) {
    SCOPED_TRACE(f == checkedSin ? "sin" : f == checkedCos ? "cos" : "tan");
    EXPECT_EQ(consoleAfter(f, LIMIT), "");
    EXPECT_EQ(consoleAfter(f, -LIMIT), "");
    EXPECT_EQ(consoleAfter(f, ABOVE), illegal);
    EXPECT_EQ(consoleAfter(f, -ABOVE), illegal);
  }
}

TEST(Angles, ValuesKeepExtendedPrecision) {
  // Digits far beyond a double's, so a function computed in double
  // precision misses by hundreds of units in the last place.
  struct Case {
    TrigFunction f;
    long double expected;
  };
  const Case CASES[] = {
      {checkedSin, 0.479425538604203000273287935215571388L},
      {checkedCos, 0.877582561890372716116281582603829651L},
      {checkedTan, 0.546302489843790513255179465780285383L},
  };
  for (const Case& c : CASES) {
    long double got = c.f(0.5L, SITE);
    long double ulp = std::nextafter(c.expected, 1.0L) - c.expected;
    EXPECT_LE(std::fabs(got - c.expected), 2.0L * ulp);
  }
}

}  // namespace
}  // namespace tervix
