// The geometry and statistics of the plots: unit vectors of directions, the
// equal-area net, the components of the orthogonal vector diagram, Fisher
// statistics and the polar projection of poles. Angles are degrees.
#ifndef TERVIX_PLOT_GEOMETRY_H_
#define TERVIX_PLOT_GEOMETRY_H_

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace tervix {

// A direction: declination clockwise from north, inclination positive down.
struct Direction {
  long double declination = 0.0L;
  long double inclination = 0.0L;
};

// North, east and down components.
struct Vector3 {
  long double north = 0.0L;
  long double east = 0.0L;
  long double down = 0.0L;
};

// A point of a plot, in units of the net's radius: x to the right, y up.
struct PlotPoint {
  long double x = 0.0L;
  long double y = 0.0L;
};

Vector3 unitVector(Direction direction);

// The direction of a vector; empty for the zero vector or one that is not
// finite.
std::optional<Direction> directionOf(Vector3 vector);

// The angle between two directions, 0 to 180.
long double angleBetween(Direction a, Direction b);

// The antipode: declination turned by 180, inclination negated.
Direction antipode(Direction direction);

// True when the direction points into the lower hemisphere (inclination 0
// counts as lower, as it is drawn on the rim).
bool isLowerHemisphere(Direction direction);

// Distance from the centre of the equal-area (Schmidt) net, in units of its
// radius: sqrt(2) * sin((90 - |I|) / 2); 1 on the rim, 0 at the centre.
long double equalAreaRadius(long double inclination);

// Where the direction lies on the net, north at the top, declination
// clockwise; both hemispheres are folded onto the one net.
PlotPoint equalAreaPoint(Direction direction);

// `count` directions evenly around the small circle of angular `radius`
// about `centre`, starting from the side towards the top of the net.
std::vector<Direction> smallCircle(Direction centre, long double radius,
                                   std::size_t count);

// The components of a step's remanence of `intensity` in `direction`.
Vector3 components(Direction direction, long double intensity);

// Fisher statistics of N unit vectors: R the length of their sum,
// k = (N - 1) / (N - R) (infinite when the directions coincide) and the
// 95 percent cone: cos(alpha95) = 1 - (N - R) / R * (20^(1/(N-1)) - 1).
struct FisherStatistics {
  std::size_t n = 0;
  long double r = 0.0L;
  long double k = 0.0L;
  // Empty when the cone is wider than the sphere (too few, too scattered).
  std::optional<long double> alpha95;
  Direction mean;
};

// Empty for fewer than two directions or a sum of length 0.
std::optional<FisherStatistics> fisherStatistics(
    std::span<const Direction> directions);

// A virtual geomagnetic pole, degrees.
struct PolePosition {
  long double latitude = 0.0L;
  long double longitude = 0.0L;
};

// The equal-area polar projection of the hemisphere around the north pole
// (`north`) or the south pole, equator at radius 1: radius
// sqrt(2) * sin(colatitude / 2). Looking down on the pole, longitude 0 at
// the bottom of the north map and at the top of the south map, 90 E to the
// right in both. A pole of the other hemisphere lies beyond the rim.
PlotPoint polarPoint(PolePosition pole, bool north);

}  // namespace tervix

#endif  // TERVIX_PLOT_GEOMETRY_H_
