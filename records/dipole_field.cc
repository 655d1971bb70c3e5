// The pole and the dipole inclination, fast in double precision with the
// extended-precision steps as the fallback and the reference.
//
// Every named value of the pole is stored as a single, and each formula
// works on the stored values, so each step can be taken on its own: the
// double path computes a step from the same stored inputs as the extended
// one, and keeps its result only when every value within the step's error
// bound of it rounds to the same single (or, for the whole degrees and the
// tenths, has the same floor). The extended result lies within its own
// error of the true value, and the double result within its error of it;
// the bounds below cover both, so a kept result is the extended one.
//
// The bounds rest on the C library's sines, cosines, tangents and arc
// tangents being within LIBRARY_ULPS units in the last place of the true
// value of their argument, in double and in extended precision alike. Its
// own tables list at most a few units for each; the bounds allow many more.
// Arguments are exact in both precisions (a product of two singles has 48
// bits), so no error comes into a step from its inputs. An ulp of a result r
// is at most 2^-52 |r| in double and 2^-63 |r| in extended precision; a
// rounding of a double operation is at most 2^-53 relative.
#include "records/dipole_field.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "base/failure.h"
#include "datafile/number_value.h"
#include "listing/integer_conversion.h"
#include "records/angles.h"

namespace tervix {
namespace {

static_assert(std::numeric_limits<long double>::digits == 64,
              "the reference path needs a 64-bit significand");

constexpr double LIBRARY_ULPS = 64.0;
constexpr double DOUBLE_ULP = 0x1p-52;

// Stands in for a zero divisor; the single nearest to 1E-10.
constexpr float NEAR_ZERO_DIVISOR = 1e-10f;

// lambda = atan(tan(I) / 2). The tangent is off by K ulps relative, the
// halving is exact, and the arc tangent carries a relative error of its
// argument over with a factor of at most 1, since (1 + u^2) |atan u| >= |u|;
// it adds K ulps of its own. So 2K ulps in double and 2K extended ulps; the
// one more double ulp covers the extended error, the second-order terms and
// taking the size from the computed value.
constexpr double LAMBDA_BOUND = (2.0 * LIBRARY_ULPS + 1.0) * DOUBLE_ULP;

// x = cos lambda cos phi, y = cos lambda sin phi, z = sin lambda: two
// library values of K ulps and one product rounding, half an ulp; extended
// alike, with its ulps 2^11 times smaller.
constexpr double VECTOR_BOUND = (2.0 * LIBRARY_ULPS + 1.0) * DOUBLE_ULP;

// A rotation, c a + s b: each product is off by K ulps of the library value
// and half an ulp of its rounding, and the sum rounds by half an ulp of at
// most |c a| + |s b|. With cancellation the result can be much smaller than
// its terms, so the bound is taken on the sum of their magnitudes.
constexpr double ROTATION_BOUND = (LIBRARY_ULPS + 2.0) * DOUBLE_ULP;

// a = atan(z1 / h), beta = atan(|y2 / x2|): the quotient rounds by half an
// ulp, carried over by the arc tangent with a factor of at most 1, and the
// arc tangent adds K ulps.
constexpr double ARC_BOUND = (LIBRARY_ULPS + 1.0) * DOUBLE_ULP;

// The dipole: Y = atan(2 tan(latitude)) is off by 2K ulps as lambda is; the
// product with DEG_PER_RAD rounds by half an ulp, the sum with 0.5 by half
// an ulp of the sum; taken on the magnitudes of both.
constexpr double DIPOLE_BOUND = (2.0 * LIBRARY_ULPS + 1.0) * DOUBLE_ULP;

// The tenths of a degree need no bound: v * DEG_PER_RAD * 10 is exact in
// double as in extended precision (24 + 24 + 3 bits), only the addition of
// 0.5 rounds, and a rounded sum that is not a whole number has the floor of
// the exact sum in both precisions (a whole number is a double, so neither
// rounding can step over it without landing on it). The quotient k / 10
// then rounds to the same single from double as from extended precision
// for every |k| up to TENTHS_CHECKED (a test goes through all of them); the
// tenths of a pole never go beyond 3601.
constexpr double TENTHS_CHECKED = 1e6;

double wide(float value) { return static_cast<double>(value); }

float extendedTenths(float radians, FailureSite site) {
  long double value = radians;
  long double degPerRad = DEG_PER_RAD;
  long double tenths = wholePart(value * degPerRad * 10.0L + 0.5L);
  return toSingle(tenths / 10.0L, site);
}

float fastTenths(float radians, FailureSite site) {
  const double sum = wide(radians) * wide(DEG_PER_RAD) * 10.0 + 0.5;
  const double tenths = std::floor(sum);
  if (tenths == sum || std::fabs(tenths) > TENTHS_CHECKED) {
    return extendedTenths(radians, site);
  }
  return static_cast<float>(tenths / 10.0);
}

// The steps without a sine, cosine, tangent or arc tangent are cheap and
// are taken in extended precision on both paths.
float phiOf(float declination) {
  const long double pi = PI;
  const long double radPerDeg = RAD_PER_DEG;
  long double d = declination;
  return toSingle(3.0L * pi / 2.0L - d * radPerDeg, sites::POLE_PHI);
}

// theta from the site latitude, psi from its longitude.
float coAngleOf(float degrees, FailureSite site) {
  const long double pi = PI;
  const long double radPerDeg = RAD_PER_DEG;
  long double value = degrees;
  return toSingle(pi / 2.0L - value * radPerDeg, site);
}

float hOf(float x2, float y2) {
  long double wideX2 = x2;
  long double wideY2 = y2;
  float h =
      toSingle(std::sqrt(wideX2 * wideX2 + wideY2 * wideY2), sites::POLE_H);
  return h == 0.0f ? NEAR_ZERO_DIVISOR : h;
}

// The quadrant from the signs; a zero of either sign is neither.
float longitudeOf(float beta, float x2, float y2) {
  const long double pi = PI;
  long double wideBeta = beta;
  long double longitude = 0.0L;
  if (y2 > 0.0f && x2 < 0.0f) {
    longitude = pi - wideBeta;
  } else if (y2 < 0.0f && x2 < 0.0f) {
    longitude = pi + wideBeta;
  } else if (y2 < 0.0f && x2 > 0.0f) {
    longitude = 2.0L * pi - wideBeta;
  } else if (y2 > 0.0f && x2 > 0.0f) {
    longitude = wideBeta;
  } else {
    // y2 is zero: the pole lies on the meridian of x2's sign.
    longitude = x2 < 0.0f ? pi : 0.0L;
  }
  return toSingle(longitude, sites::POLE_LONGITUDE);
}

float extendedLambda(float inclination) {
  const long double radPerDeg = RAD_PER_DEG;
  long double i = inclination;
  return toSingle(
      std::atan(checkedTan(i * radPerDeg, sites::POLE_LAMBDA) * 0.5L),
      sites::POLE_LAMBDA);
}

float fastLambda(float inclination, double boundScale) {
  const double lambda =
      std::atan(std::tan(wide(inclination) * wide(RAD_PER_DEG)) * 0.5);
  if (!singleRoundingDecided(lambda,
                             boundScale * LAMBDA_BOUND * std::fabs(lambda))) {
    return extendedLambda(inclination);
  }
  return static_cast<float>(lambda);
}

struct Vector {
  float x;
  float y;
  float z;
};

Vector extendedVector(float lambda, float phi) {
  // Each pair of sine and cosine is taken where the first of the two was;
  // nothing between that and the second can stop the run.
  const SineAndCosine lambdaTrig = checkedSinCos(lambda, sites::POLE_X);
  const SineAndCosine phiTrig = checkedSinCos(phi, sites::POLE_X);
  return {toSingle(lambdaTrig.cosine * phiTrig.cosine, sites::POLE_X),
          toSingle(lambdaTrig.cosine * phiTrig.sine, sites::POLE_Y),
          toSingle(lambdaTrig.sine, sites::POLE_Z)};
}

Vector fastVector(float lambda, float phi, double boundScale) {
  double sinLambda = 0.0;
  double cosLambda = 0.0;
  double sinPhi = 0.0;
  double cosPhi = 0.0;
  ::sincos(wide(lambda), &sinLambda, &cosLambda);
  ::sincos(wide(phi), &sinPhi, &cosPhi);
  const double x = cosLambda * cosPhi;
  const double y = cosLambda * sinPhi;
  const double z = sinLambda;
  const double bound = boundScale * VECTOR_BOUND;
  if (!singleRoundingDecided(x, bound * std::fabs(x)) ||
      !singleRoundingDecided(y, bound * std::fabs(y)) ||
      !singleRoundingDecided(z, bound * std::fabs(z))) {
    return extendedVector(lambda, phi);
  }
  return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

// A turn by `angle`: (c a + s b, -s a + c b).
struct Turned {
  float first;
  float second;
};

struct RotationSites {
  FailureSite first;
  FailureSite second;
};

Turned extendedTurn(float angle, float a, float b, RotationSites at) {
  const SineAndCosine trig = checkedSinCos(angle, at.first);
  const long double cosine = trig.cosine;
  const long double sine = trig.sine;
  long double wideA = a;
  long double wideB = b;
  return {toSingle(cosine * wideA + sine * wideB, at.first),
          toSingle(-sine * wideA + cosine * wideB, at.second)};
}

Turned fastTurn(float angle, float a, float b, RotationSites at,
                double boundScale) {
  double sine = 0.0;
  double cosine = 0.0;
  ::sincos(wide(angle), &sine, &cosine);
  const double ca = cosine * wide(a);
  const double sb = sine * wide(b);
  const double sa = -sine * wide(a);
  const double cb = cosine * wide(b);
  const double first = ca + sb;
  const double second = sa + cb;
  const double bound = boundScale * ROTATION_BOUND;
  if (!singleRoundingDecided(first, bound * (std::fabs(ca) + std::fabs(sb))) ||
      !singleRoundingDecided(second, bound * (std::fabs(sa) + std::fabs(cb)))) {
    return extendedTurn(angle, a, b, at);
  }
  return {static_cast<float>(first), static_cast<float>(second)};
}

float extendedLatitudeAngle(float z1, float h) {
  long double wideZ1 = z1;
  long double wideH = h;
  return toSingle(std::atan(wideZ1 / wideH), sites::POLE_A);
}

float extendedBeta(float x2, float y2) {
  long double wideX2 = x2;
  long double wideY2 = y2;
  return toSingle(std::atan(std::fabs(wideY2 / wideX2)), sites::POLE_BETA);
}

// atan(numerator / denominator), its magnitude when `magnitude` is set.
bool fastArc(float numerator, float denominator, bool magnitude,
             double boundScale, float& stored) {
  double quotient = wide(numerator) / wide(denominator);
  if (magnitude) quotient = std::fabs(quotient);
  const double angle = std::atan(quotient);
  if (!singleRoundingDecided(angle,
                             boundScale * ARC_BOUND * std::fabs(angle))) {
    return false;
  }
  stored = static_cast<float>(angle);
  return true;
}

// The pole from its stored angles: every step on the path chosen.
template <bool FAST>
Pole poleFrom(float declination, float inclination, float siteLatitude,
              float siteLongitude, double boundScale) {
  const float phi = phiOf(declination);
  float lambda = 0.0f;
  if constexpr (FAST) {
    lambda = fastLambda(inclination, boundScale);
  } else {
    lambda = extendedLambda(inclination);
  }
  const Vector v =
      FAST ? fastVector(lambda, phi, boundScale) : extendedVector(lambda, phi);

  const float theta = coAngleOf(siteLatitude, sites::POLE_THETA);
  const float psi = coAngleOf(siteLongitude, sites::POLE_PSI);

  const RotationSites firstSites{sites::POLE_Y1, sites::POLE_Z1};
  const Turned first = FAST ? fastTurn(theta, v.y, v.z, firstSites, boundScale)
                            : extendedTurn(theta, v.y, v.z, firstSites);
  const float y1 = first.first;
  const float z1 = first.second;

  const RotationSites secondSites{sites::POLE_X2, sites::POLE_Y2};
  const Turned second = FAST ? fastTurn(psi, v.x, y1, secondSites, boundScale)
                             : extendedTurn(psi, v.x, y1, secondSites);
  float x2 = second.first;
  const float y2 = second.second;

  const float h = hOf(x2, y2);
  float a = 0.0f;
  if (!FAST || !fastArc(z1, h, false, boundScale, a)) {
    a = extendedLatitudeAngle(z1, h);
  }

  // Replaced only after h is taken, so only the longitude sees it.
  if (x2 == 0.0f) x2 = NEAR_ZERO_DIVISOR;
  float beta = 0.0f;
  if (!FAST || !fastArc(y2, x2, true, boundScale, beta)) {
    beta = extendedBeta(x2, y2);
  }
  const float longitudeRadians = longitudeOf(beta, x2, y2);

  if constexpr (FAST) {
    return {fastTenths(a, sites::POLE_LATITUDE_TENTHS),
            fastTenths(longitudeRadians, sites::POLE_LONGITUDE_TENTHS)};
  } else {
    return {extendedTenths(a, sites::POLE_LATITUDE_TENTHS),
            extendedTenths(longitudeRadians, sites::POLE_LONGITUDE_TENTHS)};
  }
}

}  // namespace

bool singleRoundingDecided(double value, double bound) {
  // Rounding is symmetric about zero, so the magnitude decides; a zero or a
  // value within the bound of zero leaves the sign open.
  const double magnitude = std::fabs(value);
  if (!(magnitude > bound)) return false;
  const float single = static_cast<float>(magnitude);
  const auto bits = std::bit_cast<std::uint32_t>(single);
  if (bits == 0 || bits >= 0x7F800000u) return false;
  // Halfway to each neighbour; 25 bits, so exact in double. A computed
  // difference above the bound means the exact one is above it too, the
  // bound being a double and rounding monotonic.
  const double below =
      (wide(std::bit_cast<float>(bits - 1)) + wide(single)) / 2.0;
  const double above =
      (wide(std::bit_cast<float>(bits + 1)) + wide(single)) / 2.0;
  return magnitude - below > bound && above - magnitude > bound;
}

bool floorDecided(double value, double bound) {
  const double whole = std::floor(value);
  return value - whole > bound && (whole + 1.0) - value > bound;
}

bool poleCannotStop(float declination, float inclination, float siteLatitude,
                    float siteLongitude) {
  return std::fabs(declination) <= ORDINARY_DEGREES &&
         std::fabs(inclination) <= ORDINARY_DEGREES &&
         std::fabs(siteLatitude) <= ORDINARY_DEGREES &&
         std::fabs(siteLongitude) <= ORDINARY_DEGREES;
}

Pole virtualPoleWithBounds(float declination, float inclination,
                           float siteLatitude, float siteLongitude,
                           double boundScale) {
  // Angles beyond the ordinary take the reference path with its checks.
  if (!poleCannotStop(declination, inclination, siteLatitude, siteLongitude)) {
    return virtualPoleExtended(declination, inclination, siteLatitude,
                               siteLongitude);
  }
  return poleFrom<true>(declination, inclination, siteLatitude, siteLongitude,
                        boundScale);
}

Pole virtualPole(float declination, float inclination, float siteLatitude,
                 float siteLongitude) {
  return virtualPoleWithBounds(declination, inclination, siteLatitude,
                               siteLongitude, 1.0);
}

Pole virtualPoleExtended(float declination, float inclination,
                         float siteLatitude, float siteLongitude) {
  return poleFrom<false>(declination, inclination, siteLatitude, siteLongitude,
                         1.0);
}

bool dipoleCannotStop(float siteLatitude) {
  return std::fabs(siteLatitude) <= ORDINARY_DEGREES;
}

float dipoleInclinationExtended(float siteLatitude) {
  long double latitude = siteLatitude;
  long double radians = latitude * static_cast<long double>(RAD_PER_DEG);
  long double tangent = checkedTan(radians, sites::SITE_DIPOLE_INCLINATION);
  long double inclination = std::atan(2.0L * tangent);
  long double degrees = inclination * static_cast<long double>(DEG_PER_RAD);
  return toSingle(std::floor(degrees + 0.5L), sites::SITE_DIPOLE_INCLINATION);
}

float dipoleInclinationWithBounds(float siteLatitude, double boundScale) {
  if (!dipoleCannotStop(siteLatitude)) {
    return dipoleInclinationExtended(siteLatitude);
  }
  const double radians = wide(siteLatitude) * wide(RAD_PER_DEG);
  const double degrees = std::atan(2.0 * std::tan(radians)) * wide(DEG_PER_RAD);
  const double sum = degrees + 0.5;
  if (!floorDecided(sum, boundScale * DIPOLE_BOUND *
                             (std::fabs(degrees) + std::fabs(sum)))) {
    return dipoleInclinationExtended(siteLatitude);
  }
  return static_cast<float>(std::floor(sum));
}

float dipoleInclination(float siteLatitude) {
  return dipoleInclinationWithBounds(siteLatitude, 1.0);
}

}  // namespace tervix
