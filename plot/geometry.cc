// Directions, projections and Fisher statistics for the plots.
#include "plot/geometry.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace tervix {
namespace {

// Turns declination and inclination into Cartesian unit vectors, does the vector work there and
// converts back, so that averages and circles cross north without special cases. directionOf makes
// the way back and may come back empty; smallCircle then skips the point and fisherStatistics
// gives up. The net and pole projections work straight from the angles. The functions share no
// state and may be called in any order.
static_assert(std::numeric_limits<long double>::digits == 64,
              "plot geometry is computed with a 64-bit significand");

constexpr long double PI_L = std::numbers::pi_v<long double>;
constexpr long double RAD = PI_L / 180.0L;
// Fisher's confidence level: p = 0.05, so 1/p = 20.
constexpr long double INVERSE_P = 20.0L;

}  // namespace

Vector3 unitVector(Direction direction) {
  long double d = direction.declination * RAD;
  long double i = direction.inclination * RAD;
  return {std::cos(i) * std::cos(d), std::cos(i) * std::sin(d), std::sin(i)};
}

std::optional<Direction> directionOf(Vector3 v) {
  // hypot cannot overflow on its intermediate squares, so large finite components still get a
  // direction.
  long double horizontal = std::hypot(v.north, v.east);
  if (!std::isfinite(horizontal) || !std::isfinite(v.down) ||
      (horizontal == 0.0L && v.down == 0.0L)) {
    return std::nullopt;
  }
  long double declination = std::atan2(v.east, v.north) / RAD;
  // atan2 gives -180 to 180; due west comes out as -90 and becomes 270.
  if (declination < 0.0L) declination += 360.0L;
  return Direction{declination, std::atan2(v.down, horizontal) / RAD};
}

long double angleBetween(Direction a, Direction b) {
  Vector3 u = unitVector(a);
  Vector3 v = unitVector(b);
  // atan2 of the cross and dot products keeps small angles exact, where
  // acos of the dot product would lose them.
  long double cn = u.east * v.down - u.down * v.east;
  long double ce = u.down * v.north - u.north * v.down;
  long double cd = u.north * v.east - u.east * v.north;
  long double dot = u.north * v.north + u.east * v.east + u.down * v.down;
  // The cross product's length is never negative, which keeps the result within 0 to 180. At a
  // right angle it is 1 and the dot product 0, giving 90.
  return std::atan2(std::sqrt(cn * cn + ce * ce + cd * cd), dot) / RAD;
}

Direction antipode(Direction direction) {
  long double declination = direction.declination + 180.0L;
  // One subtraction is enough for declinations from 0 up to 360: 200 becomes 380, then 20.
  if (declination >= 360.0L) declination -= 360.0L;
  return {declination, -direction.inclination};
}

bool isLowerHemisphere(Direction direction) {
  return direction.inclination >= 0.0L;
}

long double equalAreaRadius(long double inclination) {
  return std::sqrt(2.0L) *
         std::sin((90.0L - std::fabs(inclination)) * RAD / 2.0L);
}

PlotPoint equalAreaPoint(Direction direction) {
  long double r = equalAreaRadius(direction.inclination);
  long double d = direction.declination * RAD;
  return {r * std::sin(d), r * std::cos(d)};
}

std::vector<Direction> smallCircle(Direction centre, long double radius,
                                   std::size_t count) {
  // Two unit vectors square to the centre and to each other span the
  // circle's plane.
  Vector3 c = unitVector(centre);
  // Taking 90 from the inclination tilts the centre a quarter turn in its own vertical plane: 70
  // becomes -20 at the same declination. A result below -90 does no harm, as unitVector only takes
  // sines and cosines.
  Vector3 a = unitVector({centre.declination, centre.inclination - 90.0L});
  Vector3 b{c.east * a.down - c.down * a.east,
            c.down * a.north - c.north * a.down,
            c.north * a.east - c.east * a.north};
  long double cosR = std::cos(radius * RAD);
  long double sinR = std::sin(radius * RAD);
  std::vector<Direction> circle;
  circle.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    // Dividing by count leaves out the closing point, which would repeat the first; 36 points
    // stand 10 degrees apart.
    long double t = 2.0L * PI_L * static_cast<long double>(i) /
                    static_cast<long double>(count);
    long double ca = sinR * std::cos(t);
    long double cb = sinR * std::sin(t);
    Vector3 v{cosR * c.north + ca * a.north + cb * b.north,
              cosR * c.east + ca * a.east + cb * b.east,
              cosR * c.down + ca * a.down + cb * b.down};
    if (std::optional<Direction> d = directionOf(v)) circle.push_back(*d);
  }
  return circle;
}

Vector3 components(Direction direction, long double intensity) {
  Vector3 u = unitVector(direction);
  return {u.north * intensity, u.east * intensity, u.down * intensity};
}

std::optional<FisherStatistics> fisherStatistics(
    std::span<const Direction> directions) {
  // One direction would make N - 1 zero, and the exponent below divides by it.
  if (directions.size() < 2) return std::nullopt;
  Vector3 sum;
  for (const Direction& direction : directions) {
    Vector3 u = unitVector(direction);
    sum.north += u.north;
    sum.east += u.east;
    sum.down += u.down;
  }
  long double n = static_cast<long double>(directions.size());
  long double r = std::sqrt(sum.north * sum.north + sum.east * sum.east +
                            sum.down * sum.down);
  // Directions that cancel leave a sum of rounding errors, whose direction
  // means nothing.
  constexpr long double VANISHING = 1e-12L;
  std::optional<Direction> mean = directionOf(sum);
  // The limit grows with N, as the rounding error of the sum does: for two directions it is 2e-12.
  if (!mean || !std::isfinite(r) || r <= n * VANISHING) return std::nullopt;
  FisherStatistics statistics;
  statistics.n = directions.size();
  // Rounding can make the sum of identical unit vectors a hair longer than N.
  if (r > n) r = n;
  statistics.r = r;
  statistics.mean = *mean;
  statistics.k = r == n ? std::numeric_limits<long double>::infinity()
                        : (n - 1.0L) / (n - r);
  long double cosine =
      1.0L - (n - r) / r * (std::pow(INVERSE_P, 1.0L / (n - 1.0L)) - 1.0L);
  // Below -1 acos would yield NaN, so alpha95 stays empty. Two directions 120 degrees apart have R
  // = 1 and a cosine of 1 - 1 * (20 - 1) = -18.
  if (cosine >= -1.0L) {
    statistics.alpha95 = std::acos(cosine > 1.0L ? 1.0L : cosine) / RAD;
  }
  return statistics;
}

PlotPoint polarPoint(PolePosition pole, bool north) {
  // Measured from the pole at the map's centre: latitude -30 on the north map gives 120, hence
  // radius 1.2247.
  long double colatitude =
      north ? 90.0L - pole.latitude : 90.0L + pole.latitude;
  long double r = std::sqrt(2.0L) * std::sin(colatitude * RAD / 2.0L);
  long double lon = pole.longitude * RAD;
  return north ? PlotPoint{r * std::sin(lon), -r * std::cos(lon)}
               : PlotPoint{r * std::sin(lon), r * std::cos(lon)};
}

}  // namespace tervix
