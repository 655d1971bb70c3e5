// Mean direction records: the MEDIA line with the direction as read and the
// POLO line with its virtual geomagnetic pole at the current site.
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "datafile/field_reader.h"
#include "datafile/number_value.h"
#include "base/failure.h"
#include "listing/integer_conversion.h"
#include "listing/listing_writer.h"
#include "listing/text_pieces.h"
#include "records/angles.h"
#include "records/listers.h"
#include "records/listing_context.h"
#include "records/record_source.h"

namespace tervix {
namespace {

static_assert(std::numeric_limits<long double>::digits == 64,
              "the pole is computed with a 64-bit significand");

// Stands in for a zero divisor; the single nearest to 1E-10.
constexpr float NEAR_ZERO_DIVISOR = 1e-10f;

// Radians to degrees in whole tenths, halves going up. The product and the
// sum stay in extended precision until the floor.
float tenthsOfDegree(float radians, FailureSite site) {
  long double value = radians;
  long double degPerRad = DEG_PER_RAD;
  long double tenths = wholePart(value * degPerRad * 10.0L + 0.5L);
  return toSingle(tenths / 10.0L, site);
}

// The pole of the geocentric axial dipole: the direction as a unit vector in
// the frame of the site, turned by the site's colatitude and co-longitude.
// Every named value is stored as a single, and each formula works on the
// stored values; the listed tenths depend on those roundings. The constants
// are the single-precision ones: with a more precise pi an inclination of 90
// would put the tangent past a quarter turn and the pole at the antipode.
Pole computePole(float declination, float inclination, float siteLatitude,
                 float siteLongitude) {
  const long double pi = PI;
  const long double radPerDeg = RAD_PER_DEG;
  long double d = declination;
  long double i = inclination;
  long double lat = siteLatitude;
  long double lon = siteLongitude;

  float phi = toSingle(3.0L * pi / 2.0L - d * radPerDeg, sites::POLE_PHI);
  float lambda =
      toSingle(std::atan(checkedTan(i * radPerDeg, sites::POLE_LAMBDA) * 0.5L),
               sites::POLE_LAMBDA);

  // Each pair of sine and cosine is taken where the first of the two was;
  // nothing between that and the second can stop the run.
  const SineAndCosine lambdaTrig = checkedSinCos(lambda, sites::POLE_X);
  const SineAndCosine phiTrig = checkedSinCos(phi, sites::POLE_X);
  float x = toSingle(lambdaTrig.cosine * phiTrig.cosine, sites::POLE_X);
  float y = toSingle(lambdaTrig.cosine * phiTrig.sine, sites::POLE_Y);
  float z = toSingle(lambdaTrig.sine, sites::POLE_Z);

  float theta = toSingle(pi / 2.0L - lat * radPerDeg, sites::POLE_THETA);
  float psi = toSingle(pi / 2.0L - lon * radPerDeg, sites::POLE_PSI);

  const SineAndCosine thetaTrig = checkedSinCos(theta, sites::POLE_Y1);
  const long double cosTheta = thetaTrig.cosine;
  const long double sinTheta = thetaTrig.sine;
  long double wideY = y;
  long double wideZ = z;
  float y1 = toSingle(cosTheta * wideY + sinTheta * wideZ, sites::POLE_Y1);
  float z1 = toSingle(-sinTheta * wideY + cosTheta * wideZ, sites::POLE_Z1);

  const SineAndCosine psiTrig = checkedSinCos(psi, sites::POLE_X2);
  const long double cosPsi = psiTrig.cosine;
  const long double sinPsi = psiTrig.sine;
  long double wideX = x;
  long double wideY1 = y1;
  float x2 = toSingle(cosPsi * wideX + sinPsi * wideY1, sites::POLE_X2);
  float y2 = toSingle(-sinPsi * wideX + cosPsi * wideY1, sites::POLE_Y2);

  long double wideX2 = x2;
  long double wideY2 = y2;
  float h =
      toSingle(std::sqrt(wideX2 * wideX2 + wideY2 * wideY2), sites::POLE_H);
  if (h == 0.0f) h = NEAR_ZERO_DIVISOR;
  long double wideZ1 = z1;
  long double wideH = h;
  float a = toSingle(std::atan(wideZ1 / wideH), sites::POLE_A);

  // Replaced only after h is taken, so only the longitude sees it.
  if (x2 == 0.0f) x2 = NEAR_ZERO_DIVISOR;
  wideX2 = x2;
  float beta =
      toSingle(std::atan(std::fabs(wideY2 / wideX2)), sites::POLE_BETA);
  long double wideBeta = beta;

  // The quadrant from the signs; a zero of either sign is neither.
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
  float longitudeRadians = toSingle(longitude, sites::POLE_LONGITUDE);

  return {tenthsOfDegree(a, sites::POLE_LATITUDE_TENTHS),
          tenthsOfDegree(longitudeRadians, sites::POLE_LONGITUDE_TENTHS)};
}

// Degrees of this size or less keep every argument of the pole's sines,
// cosines and tangent far inside their limit: 1E8 degrees are about 1.75E6
// radians, and the stored angles add less than two turns to that. A record
// whose angles and site are all this small cannot stop the run in its pole.
constexpr float ORDINARY_DEGREES = 1e8f;

bool poleCannotStop(float declination, float inclination, float siteLatitude,
                    float siteLongitude) {
  return std::fabs(declination) <= ORDINARY_DEGREES &&
         std::fabs(inclination) <= ORDINARY_DEGREES &&
         std::fabs(siteLatitude) <= ORDINARY_DEGREES &&
         std::fabs(siteLongitude) <= ORDINARY_DEGREES;
}

// The MEDIA and POLO lines differ only in their quoted label and their two
// angles.
void writeDirectionLine(ListingWriter& writer, std::string_view quotedLabel,
                        float siteNumber, float first, float second, float mad,
                        std::string_view trailingText) {
  writer.writeText(quotedLabel);
  writer.writeNumber(siteNumber);
  writer.writeCompact(first);
  writer.writeText(",");
  writer.writeCompact(second);
  writer.writeText(" \"MAD\" ");
  writer.writeCompact(mad);
  writer.writeText(BLANK_QUOTE);
  writer.writeText(trailingText);
  writer.writeText(QUOTE);
  writer.endLine();
}

// The read part. The pole is computed when it is listed, and whenever its
// angles are large enough that it might stop the run: a failing angle stops
// a run that lists no pole too. Otherwise it is left at zero.
template <bool TRACED>
MeanDirectionRecord readMeanDirection(BasicRecordSource<TRACED>& source,
                                      bool poleShown) {
  MeanDirectionRecord record;
  record.declination = source.number(sites::MEAN_DECLINATION);
  record.inclination = source.number(sites::MEAN_INCLINATION);
  record.mad = source.number(sites::MEAN_MAD);
  record.trailingText.assign(source.text(sites::MEAN_TEXT));

  const ListingContext& site = source.context();
  if (poleShown || !poleCannotStop(record.declination, record.inclination,
                                   site.siteLatitude, site.siteLongitude)) {
    record.pole = computePole(record.declination, record.inclination,
                              site.siteLatitude, site.siteLongitude);
  }
  return record;
}

}  // namespace

// The checker sees every pole.
template <bool TRACED>
MeanDirectionRecord readMeanDirectionRecord(BasicRecordSource<TRACED>& source) {
  return readMeanDirection(source, true);
}

void writeMeanDirectionRecord(ListingRun& run,
                              const MeanDirectionRecord& record) {
  float siteNumber = run.context.siteNumber;
  if (run.options.given(OptionWord::MED)) {
    writeDirectionLine(run.writer, "\"MEDIA\"", siteNumber, record.declination,
                       record.inclination, record.mad, record.trailingText);
  }
  if (run.options.given(OptionWord::POL)) {
    writeDirectionLine(run.writer, "\"POLO\"", siteNumber, record.pole.latitude,
                       record.pole.longitude, record.mad, record.trailingText);
  }
}

void listMeanDirectionRecord(ListingRun& run) {
  RecordSource source(run.reader, run.context);
  // Only the POLO line shows the pole; the MEDIA line shows the direction
  // as read.
  writeMeanDirectionRecord(
      run, readMeanDirection(source, run.options.given(OptionWord::POL)));
}

template MeanDirectionRecord readMeanDirectionRecord(RecordSource& source);
template MeanDirectionRecord readMeanDirectionRecord(
    TracedRecordSource& source);

}  // namespace tervix
