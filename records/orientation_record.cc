// The orientation lister: BLO, BPB, CIL and BPC records. The sun and
// magnetic compass readings are reconciled into one azimuth, and the line
// shows it in the two azimuth conventions of the record's group.
#include <cmath>
#include <cstdint>
#include <string_view>

#include "datafile/field_reader.h"
#include "datafile/number_value.h"
#include "driver/failure.h"
#include "listing/integer_conversion.h"
#include "listing/listing_writer.h"
#include "listing/number_text.h"
#include "listing/text_pieces.h"
#include "records/listers.h"

namespace tervix {
namespace {

// An azimuth that was not taken; only exactly this value counts.
constexpr float ABSENT_READING = 999.0f;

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

float roundedHalfUp(float value, FailureSite site) {
  return toSingle(std::floor(0.5L + static_cast<long double>(value)), site);
}

float orientationAzimuth(float sunAzimuth, float magneticAzimuth,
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
    long double sum = difference <= HALF_CIRCLE
                          ? sun + magnetic
                          : (FULL_CIRCLE + sun) + magnetic;
    return reducedDegrees(std::floor(sum / 2.0L + 0.5L), FULL_CIRCLE,
                          sites::ORIENTATION_AGREED_AZIMUTH);
  }
  // A disagreeing reading is not reduced: 359.5 and more give 360.
  float azimuth = roundedHalfUp(sunAzimuth, sites::ORIENTATION_SUN_AZIMUTH);
  // Near noon the sun compass is unreliable, so the magnetic reading wins.
  bool nearNoon =
      std::floor(0.5L + static_cast<long double>(readingTime)) == NOON_HOUR;
  if ((sunAzimuth == ABSENT_READING || nearNoon) &&
      magneticAzimuth != ABSENT_READING) {
    azimuth =
        roundedHalfUp(magneticAzimuth, sites::ORIENTATION_MAGNETIC_AZIMUTH);
  }
  return azimuth;
}

}  // namespace

void listOrientationRecord(ListingRun& run, std::string_view tag) {
  FieldReader& reader = run.reader;
  ListingContext& context = run.context;

  context.blockId = reader.readTextField(sites::ORIENTATION_BLOCK_ID);
  reader.readNumberField(sites::ORIENTATION_UNUSED_FIRST);
  float readingHour = reader.readNumberField(sites::ORIENTATION_HOUR);
  float readingMinute = reader.readNumberField(sites::ORIENTATION_MINUTE);
  reader.readNumberField(sites::ORIENTATION_UNUSED_SECOND);

  long double minute = readingMinute;
  long double hour = readingHour;
  float readingTime =
      toSingle(minute / 60.0L + hour, sites::ORIENTATION_READING_TIME);

  float sunAzimuth = reader.readNumberField(sites::ORIENTATION_SUN);
  float magneticAzimuth = reader.readNumberField(sites::ORIENTATION_MAGNETIC);
  float orientationAngle = reader.readNumberField(sites::ORIENTATION_ANGLE);

  float azimuth = orientationAzimuth(sunAzimuth, magneticAzimuth, readingTime);

  bool blockGroup = tag == "BLO" || tag == "BPB";
  bool cylinderGroup = tag == "CIL" || tag == "BPC";
  if (!(blockGroup && run.options.given(OptionWord::BLO)) &&
      !(cylinderGroup && run.options.given(OptionWord::CIL))) {
    return;
  }

  // Each item is computed just before it is written, so a conversion that
  // stops the run leaves the items before it in the listing.
  ListingWriter& writer = run.writer;
  writer.writeText(QUOTE);
  writer.writeText(blockGroup ? "BLO" : "CIL");
  writer.writeText(QUOTE_BLANK_QUOTE);
  writer.writeText(context.blockId);
  writer.writeText(QUOTE_BLANK_QUOTE);
  writer.writeText("MOL,MSEP");
  writer.writeText(QUOTE_BLANK);
  // Blocks are listed with the "MOL,MSEP" azimuth a quarter turn back,
  // cylinders with the "DIG,CRIO,SI" azimuth a quarter turn on.
  writer.writeCompact(
      blockGroup ? reducedDegrees(azimuth, 270.0L,
                                  sites::ORIENTATION_FIRST_SHIFTED_AZIMUTH)
                 : azimuth);
  writer.writeText(",");
  writer.writeCompact(
      roundedHalfUp(orientationAngle, sites::ORIENTATION_FIRST_ROUNDED_ANGLE));
  writer.writeText(BLANK);
  writer.writeText(QUOTE);
  writer.writeText("DIG,CRIO,SI");
  writer.writeText(QUOTE_BLANK);
  writer.writeCompact(
      blockGroup ? azimuth
                 : reducedDegrees(azimuth, 90.0L,
                                  sites::ORIENTATION_SECOND_SHIFTED_AZIMUTH));
  writer.writeText(",");
  writer.writeCompact(
      roundedHalfUp(orientationAngle, sites::ORIENTATION_SECOND_ROUNDED_ANGLE));
  writer.writeText(BLANK);

  if (sunAzimuth != ABSENT_READING && magneticAzimuth != ABSENT_READING) {
    writer.writeText(QUOTE);
    writer.writeText("MAG");
    writer.writeText(QUOTE_BLANK);
    writer.writeCompact(
        roundedHalfUp(magneticAzimuth, sites::ORIENTATION_LISTED_MAGNETIC));
    writer.writeText(BLANK);
    writer.writeText(QUOTE);
    writer.writeText("SOL");
    writer.writeText(QUOTE_BLANK);
    writer.writeCompact(
        roundedHalfUp(sunAzimuth, sites::ORIENTATION_LISTED_SUN));
    writer.writeText(BLANK);
    writer.writeCompact(readingHour);
    writer.writeText(",");
    // The minute as two places: 5 is written 05 (the last two characters
    // of 105), 7.5 as .5.
    float minutePlaces =
        toSingle(static_cast<long double>(readingMinute) + 100.0L,
                 sites::ORIENTATION_LISTED_MINUTE);
    ShortText minuteText = compactNumber(minutePlaces);
    std::string_view places = minuteText.view();
    if (places.size() > 2) places.remove_prefix(places.size() - 2);
    writer.writeText(places);
  }
  writer.endLine();
}

}  // namespace tervix
