// The angle constants' exact bits, the argument limit of the trigonometric
// functions, and the sine and cosine pair against each alone.
#include "records/angles.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/memory_platform.h"
#include "tests/stop_capture.h"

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
  std::optional<Failure> failure = stopOf([&] { f(x, SITE); });
  return failure ? failureReport(*failure) : std::string();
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
  const TrigFunction sineOfPair = [](long double x, FailureSite site) {
    return checkedSinCos(x, site).sine;
  };
  EXPECT_EQ(consoleAfter(sineOfPair, LIMIT), "");
  EXPECT_EQ(consoleAfter(sineOfPair, -LIMIT), "");
  EXPECT_EQ(consoleAfter(sineOfPair, ABOVE), illegal);
  EXPECT_EQ(consoleAfter(sineOfPair, -ABOVE), illegal);
}

// The first float argument at which the pair differs from the sine and the
// cosine alone, bit for bit, as a message; "" when there is none.
std::string firstPairDisagreement(const std::vector<float>& arguments) {
  for (float argument : arguments) {
    const long double x = argument;
    const SineAndCosine pair = checkedSinCos(x, SITE);
    const long double sine = checkedSin(x, SITE);
    const long double cosine = checkedCos(x, SITE);
    if (std::memcmp(&pair.sine, &sine, 10) != 0 ||
        std::memcmp(&pair.cosine, &cosine, 10) != 0) {
      return "bits " + std::to_string(std::bit_cast<std::uint32_t>(argument));
    }
  }
  return "";
}

TEST(Angles, SineAndCosineTogetherAreTheSameAsAlone) {
  // The pole's arguments are stored singles: angles of a few turns, and
  // anything up to the limit from wild values; every quarter turn, where
  // the reduction changes quadrant, with its neighbours.
  std::mt19937_64 random(31);
  std::vector<float> arguments;
  for (int i = 0; i < 300000; ++i) {
    arguments.push_back(static_cast<float>(
        std::uniform_real_distribution<double>(-30.0, 30.0)(random)));
    const auto bits = static_cast<std::uint32_t>(random());
    const float wild = std::bit_cast<float>(bits);
    if (std::isfinite(wild) && std::fabs(wild) <= 2147483648.0f) {
      arguments.push_back(wild);
    }
  }
  for (int quarter = -400; quarter <= 400; ++quarter) {
    float at = static_cast<float>(quarter * 1.57079632679489661923L);
    for (int step = 0; step < 64; ++step) {
      arguments.push_back(at);
      arguments.push_back(-at);
      at = std::nextafter(at, std::numeric_limits<float>::infinity());
    }
  }
  EXPECT_EQ(firstPairDisagreement(arguments), "");
}

// Every single from 0 up to the limit, both signs: minutes of work.
TEST(Angles, DISABLED_SineAndCosineTogetherAreTheSameAsAloneEverywhere) {
  const std::uint32_t end = std::bit_cast<std::uint32_t>(2147483648.0f) + 1;
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::string> found(threads);
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([t, threads, end, &found] {
      std::vector<float> arguments;
      for (std::uint32_t bits = t; bits < end; bits += threads) {
        const float argument = std::bit_cast<float>(bits);
        arguments.push_back(argument);
        arguments.push_back(-argument);
        if (arguments.size() >= 65536) {
          found[t] = firstPairDisagreement(arguments);
          if (!found[t].empty()) return;
          arguments.clear();
        }
      }
      found[t] = firstPairDisagreement(arguments);
    });
  }
  for (std::thread& thread : pool) thread.join();
  for (const std::string& disagreement : found) EXPECT_EQ(disagreement, "");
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
