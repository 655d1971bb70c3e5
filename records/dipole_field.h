// The geocentric axial dipole: the virtual geomagnetic pole of a mean
// direction at a site, and the field's inclination at a site's latitude.
// Both are computed in double precision, and each stored single or floor
// that the double result does not decide is computed again in extended
// precision, so that the results are those of extended precision bit for
// bit.
#ifndef TERVIX_RECORDS_DIPOLE_FIELD_H_
#define TERVIX_RECORDS_DIPOLE_FIELD_H_

#include "records/record_fields.h"

namespace tervix {

// Angles of this size or less, in degrees, keep every argument of the sines,
// cosines and tangents below far inside their limit: 1E8 degrees are about
// 1.75E6 radians, and the stored angles add less than two turns to that.
constexpr float ORDINARY_DEGREES = 1e8f;

// Whether the pole of these angles cannot stop the run: all four are
// ordinary. When false it may or may not stop.
bool poleCannotStop(float declination, float inclination, float siteLatitude,
                    float siteLongitude);

// The pole in whole tenths of a degree, latitude -90 to 90 and longitude 0
// to 360. Stops with ILLEGAL_FUNCTION_CALL at the pole's sites when an angle
// is past the trigonometric limit.
Pole virtualPole(float declination, float inclination, float siteLatitude,
                 float siteLongitude);

// The same with every step in extended precision: the reference.
Pole virtualPoleExtended(float declination, float inclination,
                         float siteLatitude, float siteLongitude);

// The same as virtualPole with every error bound multiplied by
// `boundScale`, so that tests can send more steps down the extended path.
Pole virtualPoleWithBounds(float declination, float inclination,
                           float siteLatitude, float siteLongitude,
                           double boundScale);

// Whether the dipole inclination at this latitude cannot stop the run: it is
// ordinary.
bool dipoleCannotStop(float siteLatitude);

// floor(atan(2 tan(latitude)) in degrees + 0.5): the inclination of the
// dipole field in whole degrees, halves going up. Stops with
// ILLEGAL_FUNCTION_CALL for a latitude past the tangent's limit.
float dipoleInclination(float siteLatitude);
float dipoleInclinationExtended(float siteLatitude);
float dipoleInclinationWithBounds(float siteLatitude, double boundScale);

// The two decisions of the double path. Whether every real number within
// `bound` of `value` rounds to the same single, of the same sign, as
// `value`; and whether every one has the same floor. False for a zero, a
// tie and an infinite single.
bool singleRoundingDecided(double value, double bound);
bool floorDecided(double value, double bound);

}  // namespace tervix

#endif  // TERVIX_RECORDS_DIPOLE_FIELD_H_
