// The pole and the dipole inclination of the double path held against the
// extended-precision reference bit for bit, and the two decisions that send
// a step back to the reference.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "records/angles.h"
#include "records/dipole_field.h"

namespace tervix {
namespace {

// The two decision functions are tried on hand-picked values, the fast results on worked tables,
// and then on large sets of angles made from an index. Each case of those sets goes through a
// disagreement function, which computes the fast and the reference result and returns an empty
// string when their bits agree, or the angles when they differ. onThreads spreads the indices over
// threads and gathers the strings that are not empty, so a test passes on an empty list. A case
// must depend on its index alone, because the threads take the indices in no fixed order.
constexpr double INFINITE = std::numeric_limits<double>::infinity();

// One question to a decision function: may a result `value`, known to within `bound`, be kept
// without going back to extended precision?
struct DecisionCase {
  const char* what;
  double value;
  double bound;
  bool decided;
};

TEST(DipoleField, SingleRoundingDecidedAwayFromHalfwayPoints) {
  // Around 1 the singles are 2^-23 apart above and 2^-24 below, so the
  // halfway points are 1 + 2^-24 and 1 - 2^-25.
  const DecisionCase CASES[] = {
      {"a single itself", 1.0, 0x1p-40, true},
      {"a bound reaching the halfway point above", 1.0, 0x1p-24, false},
      {"a bound reaching the nearer halfway point below", 1.0, 0x1p-25, false},
      {"just inside the bound below", 1.0, 0x1.fffffp-26, true},
      {"the halfway point itself, a tie", 1.0 + 0x1p-24, 0.0, false},
      {"beside the halfway point, bound too wide", 1.0 + 0x1p-24 + 0x1p-50,
       0x1p-50, false},
      {"beside the halfway point, bound narrower", 1.0 + 0x1p-24 + 0x1p-50,
       0x1p-51, true},
      {"negative values alike", -(1.0 + 0x1p-24 + 0x1p-50), 0x1p-51, true},
      {"negative, bound too wide", -(1.0 + 0x1p-24 + 0x1p-50), 0x1p-50, false},
      {"zero: its sign is open", 0.0, 0.0, false},
      {"minus zero", -0.0, 0.0, false},
      {"a bound that reaches zero", 1e-30, 2e-30, false},
      {"rounds to zero", 1e-50, 1e-60, false},
      {"a subnormal single", 0x1p-140, 0x1p-160, true},
      {"past the singles", 1e39, 1.0, false},
  };
  for (const DecisionCase& c : CASES) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(singleRoundingDecided(c.value, c.bound), c.decided);
  }
}

TEST(DipoleField, FloorDecidedAwayFromWholeNumbers) {
  // Reaching a whole number counts as undecided even from above, where the floor would not change
  // yet: 41 + 2^-40 less a bound of 2^-40 is exactly 41, and false is expected. With half that
  // bound the lowest value is 41 + 2^-41, and the floor 41 is decided.
  const DecisionCase CASES[] = {
      {"well inside", 41.5, 1e-9, true},
      {"a whole number", 41.0, 0.0, false},
      {"just above a whole number", 41.0 + 0x1p-40, 0x1p-41, true},
      {"just above, bound too wide", 41.0 + 0x1p-40, 0x1p-40, false},
      {"just below the next", 42.0 - 0x1p-40, 0x1p-41, true},
      {"just below, bound too wide", 42.0 - 0x1p-40, 0x1p-39, false},
      {"negative", -40.5, 1e-9, true},
      {"just above a negative whole number", -41.0 + 0x1p-40, 0x1p-40, false},
  };
  for (const DecisionCase& c : CASES) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(floorDecided(c.value, c.bound), c.decided);
  }
}

// The double path's tenths hand k / 10 over as a single straight from
// double precision; it must be the single of the extended quotient for every
// k it takes.
TEST(DipoleField, TenthsRoundAlikeFromDoubleAndExtended) {
  int differing = 0;
  // The quotients run from -100000.0 to 100000.0 in tenths. Differences are counted, so a failure
  // gives one number instead of up to two million messages.
  for (int k = -1000000; k <= 1000000; ++k) {
    const float fromDouble = static_cast<float>(k / 10.0);
    const float fromExtended =
        static_cast<float>(static_cast<long double>(k) / 10.0L);
    if (std::bit_cast<std::uint32_t>(fromDouble) !=
        std::bit_cast<std::uint32_t>(fromExtended)) {
      ++differing;
    }
  }
  EXPECT_EQ(differing, 0);
}

// Latitude in the upper 32 bits, longitude in the lower. Comparing bits tells 0 from -0, which ==
// on floats does not. The latitude is widened before the shift, since shifting a 32-bit value by
// 32 is undefined.
std::uint64_t bitsOf(const Pole& pole) {
  return std::uint64_t{std::bit_cast<std::uint32_t>(pole.latitude)} << 32 |
         std::bit_cast<std::uint32_t>(pole.longitude);
}

// The angles stand in the order of virtualPole's parameters; the tables and randomDirection fill
// them by position.
struct Direction {
  float declination;
  float inclination;
  float siteLatitude;
  float siteLongitude;
};

// The text is never empty, as poleDisagreement needs: there an empty string means agreement.
std::string shown(const Direction& d) {
  return std::to_string(d.declination) + " " + std::to_string(d.inclination) +
         " at " + std::to_string(d.siteLatitude) + " " +
         std::to_string(d.siteLongitude);
}

struct PoleTableCase {
  Direction direction;
  Pole pole;
};

// The worked poles and those of the listing tests: the fast path gives the
// listed values and the reference's bits.
TEST(DipoleField, PolesOfTheTableMatchTheReference) {
  const PoleTableCase CASES[] = {
      {{350.0f, -40.0f, -23.5f, -46.6f}, {80.8f, 226.0f}},
      {{10.0f, 45.0f, 45.0f, 10.0f}, {69.9f, 163.1f}},
      {{180.0f, -30.0f, -20.0f, 130.0f}, {-53.9f, 310.0f}},
      {{90.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 90.0f}},
      {{0.0f, 30.0f, 10.0f, 359.98f}, {83.9f, 360.0f}},
      {{0.0f, 30.0f, -23.5f, -46.6f}, {50.4f, 313.4f}},
      {{0.0f, 90.0f, 45.0f, 10.0f}, {45.0f, 10.0f}},
      {{123.0f, 90.0f, 45.0f, 10.0f}, {45.0f, 10.0f}},
      {{0.0f, -90.0f, 45.0f, 10.0f}, {-45.0f, 190.0f}},
      {{77.0f, -90.0f, 45.0f, 10.0f}, {-45.0f, 190.0f}},
      {{0.0f, 0.0f, -30.0f, -60.0f}, {60.0f, 300.0f}},
      {{180.0f, 0.0f, -30.0f, -60.0f}, {-60.0f, 120.0f}},
      {{191.0f, 58.0f, -80.0f, -170.0f}, {-48.4f, 23.0f}},
      {{300.0f, -65.0f, -40.0f, 120.0f}, {47.0f, 0.0f}},
  };
  for (const PoleTableCase& c : CASES) {
    const Direction& d = c.direction;
    SCOPED_TRACE(shown(d));
    const Pole fast = virtualPole(d.declination, d.inclination, d.siteLatitude,
                                  d.siteLongitude);
    const Pole reference = virtualPoleExtended(d.declination, d.inclination,
                                               d.siteLatitude, d.siteLongitude);
    // == takes 0 and -0 as equal, so a listed 0.0f does not fix the sign of a zero; the comparison
    // of bits below does.
    EXPECT_EQ(fast.latitude, c.pole.latitude);
    EXPECT_EQ(fast.longitude, c.pole.longitude);
    EXPECT_EQ(bitsOf(fast), bitsOf(reference));
  }
}

TEST(DipoleField, InclinationsOfTheTableMatchTheReference) {
  struct Case {
    float latitude;
    float inclination;
  };
  // Halves go up for both signs, so the results are not always mirror images in the making: 45
  // degrees gives atan(2) = 63.43, plus 0.5 is 63.93, floor 63; -45 gives -63.43 + 0.5 = -62.93,
  // floor -63. For -0.5 the sum is just above -0.5 and its floor is -1.
  const Case CASES[] = {
      {0.0f, 0.0f},   {10.0f, 19.0f},   {30.0f, 49.0f},
      {45.0f, 63.0f}, {-45.0f, -63.0f}, {60.0f, 74.0f},
      {90.0f, 90.0f}, {-90.0f, -90.0f}, {-0.5f, -1.0f},
      {0.5f, 1.0f},   {-0.0f, 0.0f},    {-0x1.781112p+4f, -41.0f},
  };
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.latitude);
    const float fast = dipoleInclination(c.latitude);
    EXPECT_EQ(fast, c.inclination);
    EXPECT_EQ(
        std::bit_cast<std::uint32_t>(fast),
        std::bit_cast<std::uint32_t>(dipoleInclinationExtended(c.latitude)));
  }
}

// Runs `check` over [0, count) on a few threads; the first index each
// thread found failing, or none.
std::vector<std::string> onThreads(
    std::uint64_t count,
    const std::function<std::string(std::uint64_t)>& check) {
  // hardware_concurrency may return 0 when the count is unknown; the lower limit keeps at least
  // one thread, without which no index would be checked and the test would pass.
  const unsigned threads =
      std::clamp(std::thread::hardware_concurrency(), 1u, 6u);
  std::vector<std::string> found(threads);
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    // `t` is captured by value because the loop changes it while threads run. `check` is shared
    // and called from several threads at once, so it must not change shared state. Each thread
    // writes only its own element of `found`, so no lock is needed.
    pool.emplace_back([t, threads, count, &check, &found] {
      // Thread t takes t, t + threads, t + 2 * threads and so on: with 6 threads, thread 1 checks
      // 1, 7, 13. Together they cover each index once. A thread stops at its first failure.
      for (std::uint64_t i = t; i < count; i += threads) {
        std::string failure = check(i);
        if (!failure.empty()) {
          found[t] = failure;
          return;
        }
      }
    });
  }
  // The joins must come before `found` is read, and before it goes out of scope, since the threads
  // write to it by reference.
  for (std::thread& thread : pool) thread.join();
  std::vector<std::string> failures;
  for (const std::string& failure : found) {
    if (!failure.empty()) failures.push_back(failure);
  }
  return failures;
}

// The angles of the i-th case of a random set: whole degrees, degrees with
// one or two decimals (as data files hold them), and any single in the
// usual ranges; every tenth case puts one angle at a special value or a few
// singles beside it.
Direction randomDirection(std::uint64_t seed, std::uint64_t i) {
  // A new generator for each index makes the case the same whichever thread runs it. The product
  // wraps modulo 2^64, which is well defined for unsigned numbers, and different seeds give the
  // tests different sets.
  std::mt19937_64 random(seed * 0x9E3779B97F4A7C15ull + i);
  auto uniform = [&random](double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
  };
  // The rounding is done in double and the result then made a single: for 12.345 the four kinds
  // give 12, 12.3, a value rounded to hundredths, and the nearest single.
  auto angle = [&](double low, double high) {
    const double value = uniform(low, high);
    switch (random() % 4) {
      case 0:
        return static_cast<float>(std::nearbyint(value));
      case 1:
        return static_cast<float>(std::nearbyint(value * 10.0) / 10.0);
      case 2:
        return static_cast<float>(std::nearbyint(value * 100.0) / 100.0);
      default:
        return static_cast<float>(value);
    }
  };
  // The braces fix the order of the four draws from left to right. As arguments of a function call
  // they could be drawn in any order, and the same index could give another direction.
  Direction d{angle(-360.0, 720.0), angle(-90.0, 90.0), angle(-90.0, 90.0),
              angle(-360.0, 360.0)};
  if (i % 10 == 0) {
    constexpr float SPECIAL[] = {0.0f,    -0.0f,  90.0f,  -90.0f, 180.0f,
                                 -180.0f, 270.0f, 360.0f, 45.0f,  1e-30f};
    float value = SPECIAL[random() % 10];
    // From -4 to 4: the sign picks the direction and 0 leaves the special value itself.
    const int steps = static_cast<int>(random() % 9) - 4;
    for (int s = 0; s < std::abs(steps); ++s) {
      // Both arguments are floats, so each step goes to the neighbouring single. From either zero
      // the first step reaches the smallest subnormal of that sign.
      value = std::nextafter(value, steps < 0 ? -INFINITY : INFINITY);
    }
    switch (random() % 4) {
      case 0:
        d.declination = value;
        break;
      case 1:
        d.inclination = value;
        break;
      case 2:
        d.siteLatitude = value;
        break;
      default:
        d.siteLongitude = value;
        break;
    }
  }
  return d;
}

// At scale 1 virtualPole itself is called, so that the function the listing uses is the one
// tested, not only its variant with bounds.
std::string poleDisagreement(const Direction& d, double boundScale) {
  const Pole fast =
      boundScale == 1.0
          ? virtualPole(d.declination, d.inclination, d.siteLatitude,
                        d.siteLongitude)
          : virtualPoleWithBounds(d.declination, d.inclination, d.siteLatitude,
                                  d.siteLongitude, boundScale);
  const Pole reference = virtualPoleExtended(d.declination, d.inclination,
                                             d.siteLatitude, d.siteLongitude);
  return bitsOf(fast) == bitsOf(reference) ? std::string() : shown(d);
}

TEST(DipoleField, PoleAgreesWithTheReferenceOnTwoMillionDirections) {
  const auto failures = onThreads(2'000'000, [](std::uint64_t i) {
    return poleDisagreement(randomDirection(1, i), 1.0);
  });
  EXPECT_EQ(failures, std::vector<std::string>{});
}

// Wider bounds send more steps to the reference, up to every step: the
// mixed paths must agree too.
TEST(DipoleField, PoleAgreesWithTheReferenceWhenStepsFallBack) {
  const double SCALES[] = {0x1p12, 0x1p18, 0x1p21, 0x1p24, INFINITE};
  for (double scale : SCALES) {
    SCOPED_TRACE(scale);
    const auto failures = onThreads(100'000, [scale](std::uint64_t i) {
      return poleDisagreement(randomDirection(2, i), scale);
    });
    EXPECT_EQ(failures, std::vector<std::string>{});
  }
}

// Each latitude lies within a few singles of one whose dipole inclination
// is a whole degree and a half, where the floor is closest to changing.
float latitudeNearHalfDegree(std::uint64_t i) {
  // The inclinations run from -88.5 to 89.5 degrees, and the formula is solved backwards for the
  // latitude, tan(latitude) = tan(inclination) / 2. For a remainder of 134 the inclination is 45.5
  // and the latitude about 26.967; adding 0.5 then gives about 46, right where the floor changes
  // from 45 to 46.
  const long double inclination =
      (static_cast<long double>(i % 179) - 89.0L + 0.5L) *
      static_cast<long double>(RAD_PER_DEG);
  float latitude = static_cast<float>(std::atan(std::tan(inclination) / 2.0L) /
                                      static_cast<long double>(RAD_PER_DEG));
  // From -32 to 32 singles, moving on by one after each full round of the 179 inclinations, so the
  // pairs repeat after 179 * 65 = 11635 indices.
  const int steps = static_cast<int>(i / 179 % 65) - 32;
  for (int s = 0; s < std::abs(steps); ++s) {
    latitude = std::nextafter(latitude, steps < 0 ? -INFINITY : INFINITY);
  }
  return latitude;
}

std::string dipoleDisagreement(float latitude, double boundScale) {
  const float fast = boundScale == 1.0
                         ? dipoleInclination(latitude)
                         : dipoleInclinationWithBounds(latitude, boundScale);
  const float reference = dipoleInclinationExtended(latitude);
  return std::bit_cast<std::uint32_t>(fast) ==
                 std::bit_cast<std::uint32_t>(reference)
             ? std::string()
             : std::to_string(latitude);
}

TEST(DipoleField, InclinationAgreesWithTheReferenceOnTwoMillionLatitudes) {
  const auto failures = onThreads(2'000'000, [](std::uint64_t i) {
    std::mt19937_64 random(i);
    float latitude = 0.0f;
    switch (i % 3) {
      case 0:
        latitude = static_cast<float>(
            std::uniform_real_distribution<double>(-90.0, 90.0)(random));
        break;
      case 1:
        latitude = latitudeNearHalfDegree(i / 3);
        break;
      default:
        // Random bits spread over the exponents, so very small latitudes come up as often as large
        // ones, unlike in the even spread of the first case.
        latitude = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        // NaN, the infinities and sizes above 1E9 become 0, as an angle past the tangent's limit
        // would stop the run. 1E9 is ten times ORDINARY_DEGREES, so some latitudes beyond the
        // ordinary ones are still tried.
        if (!std::isfinite(latitude) || std::fabs(latitude) > 1e9f) {
          latitude = 0.0f;
        }
        break;
    }
    std::string failure = dipoleDisagreement(latitude, 1.0);
    // The same latitude again with bounds 2^30 times as wide, but only after agreement, so that
    // the first failure is kept.
    if (failure.empty()) failure = dipoleDisagreement(latitude, 0x1p30);
    return failure;
  });
  EXPECT_EQ(failures, std::vector<std::string>{});
}

// Hundreds of millions of directions: several minutes of work.
TEST(DipoleField, DISABLED_PoleAgreesWithTheReferenceOnManyMillionDirections) {
  // GoogleTest skips names that begin with DISABLED_ unless it is told to run disabled tests too.
  const auto failures = onThreads(200'000'000, [](std::uint64_t i) {
    return poleDisagreement(randomDirection(3, i), 1.0);
  });
  EXPECT_EQ(failures, std::vector<std::string>{});
}

// Every ordinary single latitude, both signs: minutes of work.
TEST(DipoleField, DISABLED_InclinationAgreesWithTheReferenceEverywhere) {
  // The bits of singles from 0 upwards, read as integers, rise with their values, so counting from
  // 0 to the bits of 1E8 visits each single in between, about 1.29 thousand million. The 1 added
  // takes in 1E8 itself.
  const std::uint64_t end = std::bit_cast<std::uint32_t>(ORDINARY_DEGREES) + 1;
  const auto failures = onThreads(end, [](std::uint64_t bits) {
    const float latitude =
        std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    std::string failure = dipoleDisagreement(latitude, 1.0);
    // Patterns with the sign bit set lie outside the count, so the negative latitudes, -0 among
    // them, are reached by negation.
    if (failure.empty()) failure = dipoleDisagreement(-latitude, 1.0);
    return failure;
  });
  EXPECT_EQ(failures, std::vector<std::string>{});
}

}  // namespace
}  // namespace tervix
