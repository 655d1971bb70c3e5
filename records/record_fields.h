// The fields of each record kind as its read part leaves them, with the
// values derived from them. A read part reads every field of its record
// through the RecordSource in the record's order, computes what the record
// derives, and updates the ListingContext; it writes nothing. The listers
// and the checker both read records this way.
#ifndef TERVIX_RECORDS_RECORD_FIELDS_H_
#define TERVIX_RECORDS_RECORD_FIELDS_H_

#include <string>
#include <string_view>

namespace tervix {

template <bool TRACED>
class BasicRecordSource;

// COL. The code goes to collectionCode.
struct CollectionRecord {
  float number = 0.0f;  // read and not used
  std::string title;
};

// SIT. The site number and the signed coordinates also go to the context.
struct SiteRecord {
  float siteNumber = 0.0f;
  float tripleFirst = 0.0f;
  float tripleSecond = 0.0f;
  float tripleThird = 0.0f;
  // The degree texts as scanned: from their first byte that is not a blank
  // up to and including the comma that ends them.
  std::string latitudeText;
  float latitudeMinutes = 0.0f;
  float latitudeSeconds = 0.0f;
  std::string longitudeText;
  float longitudeMinutes = 0.0f;
  float longitudeSeconds = 0.0f;
  float currentFirst = 0.0f;
  float currentSecond = 0.0f;
  float latitude = 0.0f;           // signed decimal degrees
  float longitude = 0.0f;          // signed decimal degrees
  float dipoleInclination = 0.0f;  // whole degrees
};

// Which rule gave an orientation record its azimuth.
enum class AzimuthRule {
  MEAN,                      // the readings agree: their mean
  MEAN_ACROSS_NORTH,         // they agree on either side of north
  SUN,                       // they disagree: the sun reading
  MAGNETIC_NEAR_NOON,        // they disagree near noon: the magnetic one
  MAGNETIC_FOR_MISSING_SUN,  // the sun reading is 999: the magnetic one
};

// The azimuth that marks a compass reading as not taken.
constexpr float ABSENT_READING = 999.0f;

// BLO, BPB, CIL and BPC. The identifier goes to blockId.
struct OrientationRecord {
  bool blockGroup = false;     // BLO or BPB
  bool cylinderGroup = false;  // CIL or BPC
  float readingHour = 0.0f;
  float readingMinute = 0.0f;
  float readingTime = 0.0f;  // hours
  float sunAzimuth = 0.0f;
  float magneticAzimuth = 0.0f;
  float orientationAngle = 0.0f;
  float azimuth = 0.0f;  // reconciled, whole degrees
  AzimuthRule rule = AzimuthRule::MEAN;
};

// A virtual geomagnetic pole, degrees in whole tenths.
struct Pole {
  float latitude = 0.0f;
  float longitude = 0.0f;
};

// MED: a site's mean direction and its pole at the current site.
struct MeanDirectionRecord {
  float declination = 0.0f;
  float inclination = 0.0f;
  float mad = 0.0f;
  std::string trailingText;
  Pole pole;
};

// AMO. The identifier goes to sampleId.
struct SampleRecord {
  float sampleNumber = 0.0f;
  float templateValue = 0.0f;
  std::string susText;
  std::string magText;
  float magFirst = 0.0f;
  float magSecond = 0.0f;
  std::string aniText;
  float aniFirst = 0.0f;
  float aniSecond = 0.0f;
};

// LAV.
struct MeasurementRecord {
  std::string stepText;
  float declination = 0.0f;
  float inclination = 0.0f;
  float intensity = 0.0f;
  bool stepIsZero = false;  // the number value of the step text is 0
};

// SUS.
struct SusceptibilityRecord {
  std::string stepText;
  float susceptibility = 0.0f;
  bool stepIsZero = false;
};

// One axis of an anisotropy: "first,second third" on the listing.
struct Axis {
  float first = 0.0f;
  float second = 0.0f;
  float third = 0.0f;
};

// ANI.
struct AnisotropyRecord {
  std::string stepText;
  Axis maximum;
  Axis intermediate;
  Axis minimum;
  bool stepIsZero = false;
};

// DIR.
struct DirectionRecord {
  float declination = 0.0f;
  float inclination = 0.0f;
  float mad = 0.0f;
  std::string trailingText;
};

// The read parts; each is called right behind the record's tag field. They
// stop as the FieldReader does on the fields they read, and as their
// computations do (an arithmetic failure of a wild value). Each is defined
// for the listing's source and for the checker's traced one.
template <bool TRACED>
CollectionRecord readCollectionRecord(BasicRecordSource<TRACED>& source);
// The site's dipole inclination and the mean's pole are computed when
// `shown` (the listing shows them, or the checker asks) or when their
// angles might stop the run; else they are left at zero.
template <bool TRACED>
SiteRecord readSiteRecord(BasicRecordSource<TRACED>& source,
                          bool dipoleShown = true);
// `tag` is the record's three-character tag, upper-cased ("BLO", "BPB", ...).
template <bool TRACED>
OrientationRecord readOrientationRecord(BasicRecordSource<TRACED>& source,
                                        std::string_view tag);
template <bool TRACED>
MeanDirectionRecord readMeanDirectionRecord(BasicRecordSource<TRACED>& source,
                                            bool poleShown = true);
template <bool TRACED>
SampleRecord readSampleRecord(BasicRecordSource<TRACED>& source);
// The step-zero kinds take whether the listing shows their values at all
// (its option word was given). The listing's source then keeps nothing of a
// record it will not list, and leaves its values unconverted, where that
// cannot change where the run stops; the checker's source keeps everything.
template <bool TRACED>
MeasurementRecord readMeasurementRecord(BasicRecordSource<TRACED>& source,
                                        bool valuesShown = true);
template <bool TRACED>
SusceptibilityRecord readSusceptibilityRecord(BasicRecordSource<TRACED>& source,
                                              bool valuesShown = true);
template <bool TRACED>
AnisotropyRecord readAnisotropyRecord(BasicRecordSource<TRACED>& source,
                                      bool valuesShown = true);
template <bool TRACED>
DirectionRecord readDirectionRecord(BasicRecordSource<TRACED>& source);

}  // namespace tervix

#endif  // TERVIX_RECORDS_RECORD_FIELDS_H_
