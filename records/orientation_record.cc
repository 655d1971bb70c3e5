// The orientation lister: BLO, BPB, CIL and BPC records. The sun and
// magnetic compass readings are reconciled into one azimuth, and the line
// shows it in the two azimuth conventions of the record's group.
#include <cmath>
#include <cstdint>
#include <string_view>

#include "base/failure.h"
#include "datafile/field_reader.h"
#include "datafile/number_value.h"
#include "listing/integer_conversion.h"
#include "listing/listing_writer.h"
#include "listing/number_text.h"
#include "listing/text_pieces.h"
#include "records/angles.h"
#include "records/listers.h"
#include "records/record_source.h"

namespace tervix {
namespace {

constexpr long double AGREEMENT_LIMIT = 6.0L;
constexpr long double WRAP_LIMIT = 354.0L;
constexpr long double HALF_CIRCLE = 180.0L;
constexpr long double FULL_CIRCLE = 360.0L;
constexpr std::int32_t FULL_CIRCLE_DEGREES = 360;
constexpr long double NOON_HOUR = 12.0L;

// floor(...) + shift as a long integer, reduced by 360 with the sign of the
// dividend, stored as a single.
float reducedDegrees(long double wholeDegrees, long double shift,
                     FailureSite site) {
  std::int32_t degrees = toInt32(wholeDegrees + shift, site);
  return toSingle(longRemainder(degrees, FULL_CIRCLE_DEGREES, site), site);
}

struct Reconciled {
  float azimuth;
  AzimuthRule rule;
};

Reconciled orientationAzimuth(float sunAzimuth, float magneticAzimuth,
                              float readingTime) {
  long double sun = sunAzimuth;
  long double magnetic = magneticAzimuth;
  long double difference = std::fabs(sun - magnetic);
  // Two absent readings differ by 0 and so agree, giving 279: the absence
  // test guards only the agreement across north.
  bool agree = difference <= AGREEMENT_LIMIT ||
               (difference >= WRAP_LIMIT && sunAzimuth != ABSENT_READING &&
                magneticAzimuth != ABSENT_READING);
  if (agree) {
    bool acrossNorth = difference > HALF_CIRCLE;
    long double sum =
        acrossNorth ? (FULL_CIRCLE + sun) + magnetic : sun + magnetic;
    return {reducedDegrees(std::floor(sum / 2.0L + 0.5L), FULL_CIRCLE,
                           sites::ORIENTATION_AGREED_AZIMUTH),
            acrossNorth ? AzimuthRule::MEAN_ACROSS_NORTH : AzimuthRule::MEAN};
  }
  // A disagreeing reading is not reduced: 359.5 and more give 360.
  Reconciled reconciled{
      roundedHalfUp(sunAzimuth, sites::ORIENTATION_SUN_AZIMUTH),
      AzimuthRule::SUN};
  // Near noon the sun compass is unreliable, so the magnetic reading wins.
  bool nearNoon =
      std::floor(0.5L + static_cast<long double>(readingTime)) == NOON_HOUR;
  if ((sunAzimuth == ABSENT_READING || nearNoon) &&
      magneticAzimuth != ABSENT_READING) {
    reconciled.azimuth =
        roundedHalfUp(magneticAzimuth, sites::ORIENTATION_MAGNETIC_AZIMUTH);
    reconciled.rule = sunAzimuth == ABSENT_READING
                          ? AzimuthRule::MAGNETIC_FOR_MISSING_SUN
                          : AzimuthRule::MAGNETIC_NEAR_NOON;
  }
  return reconciled;
}

}  // namespace

template <bool TRACED>
OrientationRecord readOrientationRecord(BasicRecordSource<TRACED>& source,
                                        std::string_view tag) {
  OrientationRecord record;
  record.blockGroup = tag == "BLO" || tag == "BPB";
  record.cylinderGroup = tag == "CIL" || tag == "BPC";

  source.context().setBlockId(source.text(sites::ORIENTATION_BLOCK_ID));
  source.number(sites::ORIENTATION_UNUSED_FIRST);
  record.readingHour = source.number(sites::ORIENTATION_HOUR);
  record.readingMinute = source.number(sites::ORIENTATION_MINUTE);
  source.number(sites::ORIENTATION_UNUSED_SECOND);

  long double minute = record.readingMinute;
  long double hour = record.readingHour;
  record.readingTime =
      toSingle(minute / 60.0L + hour, sites::ORIENTATION_READING_TIME);

  record.sunAzimuth = source.number(sites::ORIENTATION_SUN);
  record.magneticAzimuth = source.number(sites::ORIENTATION_MAGNETIC);
  record.orientationAngle = source.number(sites::ORIENTATION_ANGLE);

  Reconciled reconciled = orientationAzimuth(
      record.sunAzimuth, record.magneticAzimuth, record.readingTime);
  record.azimuth = reconciled.azimuth;
  record.rule = reconciled.rule;
  return record;
}

void writeOrientationRecord(ListingRun& run, const OrientationRecord& record) {
  const ListingContext& context = run.context;
  bool blockGroup = record.blockGroup;
  if (!(blockGroup && run.options.given(OptionWord::BLO)) &&
      !(record.cylinderGroup && run.options.given(OptionWord::CIL))) {
    return;
  }
  float azimuth = record.azimuth;
  float orientationAngle = record.orientationAngle;
  float sunAzimuth = record.sunAzimuth;
  float magneticAzimuth = record.magneticAzimuth;

  // Each item is computed just before it is written, so a conversion that
  // stops the run leaves the items before it in the listing.
  ListingWriter& writer = run.writer;
  writer.writeText(blockGroup ? "\"BLO\" \"" : "\"CIL\" \"");
  writer.writeText(context.blockId());
  writer.writeText("\" \"MOL,MSEP\" ");
  // Blocks are listed with the "MOL,MSEP" azimuth a quarter turn back,
  // cylinders with the "DIG,CRIO,SI" azimuth a quarter turn on.
  writer.writeCompact(
      blockGroup ? reducedDegrees(azimuth, 270.0L,
                                  sites::ORIENTATION_FIRST_SHIFTED_AZIMUTH)
                 : azimuth);
  writer.writeText(",");
  writer.writeCompact(
      roundedHalfUp(orientationAngle, sites::ORIENTATION_FIRST_ROUNDED_ANGLE));
  writer.writeText(" \"DIG,CRIO,SI\" ");
  writer.writeCompact(
      blockGroup ? azimuth
                 : reducedDegrees(azimuth, 90.0L,
                                  sites::ORIENTATION_SECOND_SHIFTED_AZIMUTH));
  writer.writeText(",");
  writer.writeCompact(
      roundedHalfUp(orientationAngle, sites::ORIENTATION_SECOND_ROUNDED_ANGLE));
  writer.writeText(BLANK);

  if (sunAzimuth != ABSENT_READING && magneticAzimuth != ABSENT_READING) {
    writer.writeText("\"MAG\" ");
    writer.writeCompact(
        roundedHalfUp(magneticAzimuth, sites::ORIENTATION_LISTED_MAGNETIC));
    writer.writeText(" \"SOL\" ");
    writer.writeCompact(
        roundedHalfUp(sunAzimuth, sites::ORIENTATION_LISTED_SUN));
    writer.writeText(BLANK);
    writer.writeCompact(record.readingHour);
    writer.writeText(",");
    // The minute as two places: 5 is written 05 (the last two characters
    // of 105), 7.5 as .5.
    float minutePlaces =
        toSingle(static_cast<long double>(record.readingMinute) + 100.0L,
                 sites::ORIENTATION_LISTED_MINUTE);
    ShortText minuteText = compactNumber(minutePlaces);
    std::string_view places = minuteText.view();
    if (places.size() > 2) places.remove_prefix(places.size() - 2);
    writer.writeText(places);
  }
  writer.endLine();
}

template OrientationRecord readOrientationRecord(RecordSource& source,
                                                 std::string_view tag);
template OrientationRecord readOrientationRecord(TracedRecordSource& source,
                                                 std::string_view tag);

}  // namespace tervix
