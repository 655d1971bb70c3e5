// The projections and statistics of the plots against worked values.
#include "plot/geometry.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace tervix {
namespace {

// Checks the plot geometry against values worked out by hand, mostly as tables of cases run
// through one function each. SCOPED_TRACE names the failing row by one of its inputs. Results are
// narrowed to double because EXPECT_NEAR compares doubles, with tolerances widened where a formula
// magnifies rounding. Each test builds its own input, so they can run in any order.
struct RadiusCase {
  long double inclination;
  long double radius;
};

TEST(EqualArea, RadiusIsRootTwoTimesSineOfHalfTheAngleFromVertical) {
  // sqrt(2) sin 45 = 1, sqrt(2) sin 30, sqrt(2) sin 15, 0.
  const RadiusCase CASES[] = {{0.0L, 1.0L},
                              {30.0L, 0.70710678118654752L},
                              {60.0L, 0.36602540378443865L},
                              {90.0L, 0.0L},
                              {-30.0L, 0.70710678118654752L},
                              {-90.0L, 0.0L}};
  // The rows for -30 and -90 expect the radii of 30 and 90, which holds only while the sign of the
  // inclination is dropped.
  for (const RadiusCase& c : CASES) {
    SCOPED_TRACE(static_cast<double>(c.inclination));
    EXPECT_NEAR(static_cast<double>(equalAreaRadius(c.inclination)),
                static_cast<double>(c.radius), 1e-15);
  }
}

TEST(EqualArea, DeclinationRunsClockwiseFromNorthAtTheTop) {
  struct PointCase {
    Direction direction;
    long double x;
    long double y;
  };
  // The quarter turns fix the sense of rotation: east must land on the right and south below the
  // centre. The row at 270 points upwards yet is drawn at the folded radius, and the vertical one
  // lands on the centre whatever its declination.
  const PointCase CASES[] = {{{0.0L, 0.0L}, 0.0L, 1.0L},
                             {{90.0L, 0.0L}, 1.0L, 0.0L},
                             {{180.0L, 30.0L}, 0.0L, -0.70710678118654752L},
                             {{270.0L, -30.0L}, -0.70710678118654752L, 0.0L},
                             {{45.0L, 90.0L}, 0.0L, 0.0L}};
  for (const PointCase& c : CASES) {
    SCOPED_TRACE(static_cast<double>(c.direction.declination));
    PlotPoint p = equalAreaPoint(c.direction);
    EXPECT_NEAR(static_cast<double>(p.x), static_cast<double>(c.x), 1e-15);
    EXPECT_NEAR(static_cast<double>(p.y), static_cast<double>(c.y), 1e-15);
  }
  // Zero is the boundary and belongs to the lower hemisphere; -0.1 is already upper.
  EXPECT_TRUE(isLowerHemisphere({10.0L, 0.0L}));
  EXPECT_TRUE(isLowerHemisphere({10.0L, 45.0L}));
  EXPECT_FALSE(isLowerHemisphere({10.0L, -0.1L}));
}

TEST(Zijderveld, ComponentsOfKnownVectors) {
  struct ComponentCase {
    Direction direction;
    long double intensity;
    Vector3 expected;
  };
  const ComponentCase CASES[] = {
      {{0.0L, 0.0L}, 2.0L, {2.0L, 0.0L, 0.0L}},
      {{90.0L, 0.0L}, 3.0L, {0.0L, 3.0L, 0.0L}},
      {{123.0L, 90.0L}, 1.5L, {0.0L, 0.0L, 1.5L}},
      // Reversed and upwards: south and up.
      {{180.0L, -30.0L}, 2.0L, {-1.7320508075688772935L, 0.0L, -1.0L}},
      {{270.0L, 60.0L}, 4.0L, {0.0L, -2.0L, 3.4641016151377545870L}},
  };
  for (const ComponentCase& c : CASES) {
    SCOPED_TRACE(static_cast<double>(c.direction.declination));
    Vector3 v = components(c.direction, c.intensity);
    EXPECT_NEAR(static_cast<double>(v.north),
                static_cast<double>(c.expected.north), 1e-15);
    EXPECT_NEAR(static_cast<double>(v.east),
                static_cast<double>(c.expected.east), 1e-15);
    EXPECT_NEAR(static_cast<double>(v.down),
                static_cast<double>(c.expected.down), 1e-15);
  }
}

TEST(Fisher, ThreeHorizontalDirectionsTenDegreesApart) {
  // R = 1 + 2 cos 10 = 2.9696155060; k = 2 / (3 - R) = 65.823048;
  // cos a95 = 1 - (3 - R) / R (sqrt(20) - 1), a95 = 15.318141 degrees.
  const std::vector<Direction> directions = {
      {350.0L, 0.0L}, {0.0L, 0.0L}, {10.0L, 0.0L}};
  std::optional<FisherStatistics> f = fisherStatistics(directions);
  // ASSERT rather than EXPECT, because the lines after it dereference the optional.
  ASSERT_TRUE(f.has_value());
  EXPECT_EQ(f->n, 3u);
  EXPECT_NEAR(static_cast<double>(f->r), 2.9696155060244163, 1e-12);
  EXPECT_NEAR(static_cast<double>(f->k), 65.82304782193025, 1e-9);
  ASSERT_TRUE(f->alpha95.has_value());
  EXPECT_NEAR(static_cast<double>(*f->alpha95), 15.318141487002453, 1e-9);
  // The mean lies on north, where rounding may put its declination just above 0 or just below 360.
  // Measuring the angle to north accepts both; comparing declinations would not.
  EXPECT_NEAR(static_cast<double>(angleBetween(f->mean, {0.0L, 0.0L})), 0.0,
              1e-12);
}

TEST(Fisher, FourDirectionsOfATypicalSite) {
  // The declinations lie on both sides of north. Averaging the numbers would give 380 / 4 = 95,
  // while summing vectors gives about 5.1.
  const std::vector<Direction> directions = {
      {10.0L, 40.0L}, {20.0L, 50.0L}, {0.0L, 45.0L}, {350.0L, 50.0L}};
  std::optional<FisherStatistics> f = fisherStatistics(directions);
  ASSERT_TRUE(f.has_value());
  EXPECT_NEAR(static_cast<double>(f->r), 3.95553356740075, 1e-12);
  // The tolerance is wider than for R because k = 3 / (4 - R) divides by about 0.0445, which
  // magnifies a small error in R.
  EXPECT_NEAR(static_cast<double>(f->k), 67.46662200310159, 1e-8);
  EXPECT_NEAR(static_cast<double>(*f->alpha95), 11.267032052296521, 1e-9);
  EXPECT_NEAR(static_cast<double>(f->mean.declination), 5.1086304060200005,
              1e-10);
  EXPECT_NEAR(static_cast<double>(f->mean.inclination), 46.76876435045875,
              1e-10);
}

TEST(Fisher, IdenticalDirectionsHaveInfinitePrecisionAndNoCone) {
  const std::vector<Direction> directions(5, Direction{45.0L, 30.0L});
  std::optional<FisherStatistics> f = fisherStatistics(directions);
  ASSERT_TRUE(f.has_value());
  // Compared exactly, since the infinite k below depends on R being equal to N: a sum even
  // slightly short of 5 would give a large but finite k.
  EXPECT_EQ(f->r, 5.0L);
  EXPECT_TRUE(std::isinf(f->k));
  ASSERT_TRUE(f->alpha95.has_value());
  // With N - R = 0 the cosine is exactly 1, and acos of 1 is exactly 0.
  EXPECT_EQ(*f->alpha95, 0.0L);
  EXPECT_NEAR(static_cast<double>(f->mean.declination), 45.0, 1e-12);
  EXPECT_NEAR(static_cast<double>(f->mean.inclination), 30.0, 1e-12);
}

TEST(Fisher, TooFewOrOppositeDirectionsGiveNoStatistics) {
  // Sizes 0 and 1 are both refused by the count, before any vector is summed.
  EXPECT_FALSE(fisherStatistics(std::vector<Direction>{}).has_value());
  EXPECT_FALSE(
      fisherStatistics(std::vector<Direction>{{10.0L, 20.0L}}).has_value());
  // Opposite directions sum to nothing: no mean.
  EXPECT_FALSE(
      fisherStatistics(std::vector<Direction>{{0.0L, 30.0L}, {180.0L, -30.0L}})
          .has_value());
  // Two directions 120 degrees apart: R = 1, and the cone would be wider
  // than the sphere.
  std::optional<FisherStatistics> wide =
      fisherStatistics(std::vector<Direction>{{0.0L, 0.0L}, {120.0L, 0.0L}});
  // Unlike the cases above, the statistics exist here, with k = (2 - 1) / (2 - 1) = 1; only the
  // cone is missing.
  ASSERT_TRUE(wide.has_value());
  EXPECT_NEAR(static_cast<double>(wide->r), 1.0, 1e-15);
  EXPECT_FALSE(wide->alpha95.has_value());
}

TEST(Directions, AnglesAntipodesAndSmallCircles) {
  EXPECT_NEAR(static_cast<double>(angleBetween({0.0L, 0.0L}, {90.0L, 0.0L})),
              90.0, 1e-12);
  // Covers the small-angle end, where the cosine differs from 1 by only about 1.5e-10.
  EXPECT_NEAR(static_cast<double>(angleBetween({0.0L, 0.0L}, {0.001L, 0.0L})),
              0.001, 1e-12);
  EXPECT_NEAR(static_cast<double>(
                  angleBetween({30.0L, 40.0L}, antipode({30.0L, 40.0L}))),
              180.0, 1e-9);
  // 200 + 180 = 380 has to wrap to 20. The inclination is only negated, so it can be compared
  // exactly.
  Direction anti = antipode({200.0L, -35.0L});
  EXPECT_NEAR(static_cast<double>(anti.declination), 20.0, 1e-15);
  EXPECT_EQ(anti.inclination, 35.0L);
  // The zero vector and the NaN component reach different halves of directionOf's test, and both
  // must come back empty.
  EXPECT_FALSE(directionOf({0.0L, 0.0L, 0.0L}).has_value());
  EXPECT_FALSE(
      directionOf({std::numeric_limits<long double>::quiet_NaN(), 1.0L, 0.0L})
          .has_value());

  const Direction centre{300.0L, 70.0L};
  std::vector<Direction> circle = smallCircle(centre, 12.5L, 36);
  // smallCircle leaves out points without a direction, so the full count shows that none was lost.
  ASSERT_EQ(circle.size(), 36u);
  for (const Direction& d : circle) {
    // Every point must keep the radius from the centre, measured by angleBetween and thus
    // independent of how the circle was built.
    EXPECT_NEAR(static_cast<double>(angleBetween(centre, d)), 12.5, 1e-9);
  }
}

TEST(PoleMap, PolarEqualAreaProjection) {
  struct PoleCase {
    PolePosition pole;
    bool north;
    long double x;
    long double y;
  };
  // Radii follow from the angle to the map's own pole: 45 N on the north map and 45 S on the south
  // map both give sqrt(2) sin 22.5 = 0.5412. At the pole itself the radius is 0 and the longitude
  // has no effect. Latitude -30 on the north map is 120 degrees away, so sqrt(2) sin 60 = 1.2247
  // falls outside the rim.
  const PoleCase CASES[] = {
      {{90.0L, 123.0L}, true, 0.0L, 0.0L},
      // Longitude 0 at the bottom of the north map, 90 E to the right.
      {{0.0L, 0.0L}, true, 0.0L, -1.0L},
      {{0.0L, 90.0L}, true, 1.0L, 0.0L},
      {{45.0L, 180.0L}, true, 0.0L, 0.54119610014619698L},
      {{60.0L, 270.0L}, true, -0.36602540378443865L, 0.0L},
      // The south map: longitude 0 at the top, 90 E to the right.
      {{-90.0L, 10.0L}, false, 0.0L, 0.0L},
      {{0.0L, 0.0L}, false, 0.0L, 1.0L},
      {{-45.0L, 90.0L}, false, 0.54119610014619698L, 0.0L},
      // A pole of the other hemisphere lies beyond the rim.
      {{-30.0L, 0.0L}, true, 0.0L, -1.2247448713915890L},
  };
  for (const PoleCase& c : CASES) {
    SCOPED_TRACE(static_cast<double>(c.pole.latitude));
    PlotPoint p = polarPoint(c.pole, c.north);
    EXPECT_NEAR(static_cast<double>(p.x), static_cast<double>(c.x), 1e-15);
    EXPECT_NEAR(static_cast<double>(p.y), static_cast<double>(c.y), 1e-15);
  }
}

}  // namespace
}  // namespace tervix
