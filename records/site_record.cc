// The site lister: a SIT record's coordinates become signed decimal degrees
// in the ListingContext, and its line shows them as read with the dipole
// inclination at the site.
#include <cmath>
#include <string>
#include <string_view>

#include "base/failure.h"
#include "datafile/field_reader.h"
#include "datafile/number_value.h"
#include "listing/listing_writer.h"
#include "listing/text_pieces.h"
#include "records/angles.h"
#include "records/dipole_field.h"
#include "records/listers.h"
#include "records/record_source.h"

namespace tervix {
namespace {

// The degrees of a coordinate are scanned byte by byte up to a comma, so the
// sign stays visible even for minus zero. Only blanks in front are dropped;
// a comma that starts the text does not end it, and line ends inside it are
// kept.
template <bool TRACED>
std::string scanDegreeText(BasicRecordSource<TRACED>& source,
                           FailureSite site) {
  source.note(RequestKind::DEGREE_TEXT, site);
  FieldReader& reader = source.reader();
  char c = reader.readChar(site);
  while (c == ' ') c = reader.readChar(site);
  std::string text(1, c);
  do {
    if (text.size() == MAX_TEXT_LENGTH) {
      stopWithFailure(FailureKind::OUT_OF_STRING_SPACE, site);
    }
    text += reader.readChar(site);
  } while (text.back() != ',');
  return text;
}

// The sign comes from the text's first byte alone, not from its number.
float coordinate(std::string_view degreeText, float minutes, float seconds,
                 FailureSite degreesSite, FailureSite storeSite) {
  long double degrees = std::fabs(numberValue(degreeText, degreesSite));
  long double sum = degrees + static_cast<long double>(minutes) / 60.0L;
  sum = sum + static_cast<long double>(seconds) / 3600.0L;
  float stored = toSingle(sum, storeSite);
  return degreeText.front() == '-' ? -stored : stored;
}

}  // namespace

// The read part. The dipole inclination is computed when the line is
// listed, and whenever the latitude is large enough that it might stop the
// run: a wild latitude stops an unlisted record too. Otherwise it is left at
// zero.
template <bool TRACED>
SiteRecord readSiteRecord(BasicRecordSource<TRACED>& source, bool dipoleShown) {
  ListingContext& context = source.context();
  SiteRecord record;

  record.siteNumber = source.number(sites::SITE_NUMBER);
  context.siteNumber = record.siteNumber;
  record.tripleFirst = source.number(sites::SITE_TRIPLE_FIRST);
  record.tripleSecond = source.number(sites::SITE_TRIPLE_SECOND);
  record.tripleThird = source.number(sites::SITE_TRIPLE_THIRD);

  record.latitudeText = scanDegreeText(source, sites::SITE_LATITUDE_DEGREES);
  record.latitudeMinutes = source.number(sites::SITE_LATITUDE_MINUTES);
  record.latitudeSeconds = source.number(sites::SITE_LATITUDE_SECONDS);
  record.latitude = coordinate(
      record.latitudeText, record.latitudeMinutes, record.latitudeSeconds,
      sites::SITE_LATITUDE_DEGREES, sites::SITE_LATITUDE);
  context.siteLatitude = record.latitude;

  record.longitudeText = scanDegreeText(source, sites::SITE_LONGITUDE_DEGREES);
  record.longitudeMinutes = source.number(sites::SITE_LONGITUDE_MINUTES);
  record.longitudeSeconds = source.number(sites::SITE_LONGITUDE_SECONDS);
  record.longitude = coordinate(
      record.longitudeText, record.longitudeMinutes, record.longitudeSeconds,
      sites::SITE_LONGITUDE_DEGREES, sites::SITE_LONGITUDE);
  context.siteLongitude = record.longitude;

  record.currentFirst = source.number(sites::SITE_CURRENT_FIRST);
  record.currentSecond = source.number(sites::SITE_CURRENT_SECOND);

  if (dipoleShown || !dipoleCannotStop(record.latitude)) {
    record.dipoleInclination = dipoleInclination(record.latitude);
  }
  return record;
}

void writeSiteRecord(ListingRun& run, const SiteRecord& record) {
  if (!run.options.given(OptionWord::SIT)) return;

  ListingWriter& writer = run.writer;
  writer.writeText("\"SIT\"");
  writer.writeNumber(record.siteNumber);
  writer.writeCompact(record.tripleFirst);
  writer.writeText(",");
  writer.writeCompact(record.tripleSecond);
  writer.writeText(",");
  writer.writeCompact(record.tripleThird);
  writer.writeText(" \"COORD\" ");
  writer.writeText(record.latitudeText);
  writer.writeCompact(record.latitudeMinutes);
  writer.writeText(",");
  writer.writeCompact(record.latitudeSeconds);
  writer.writeText(BLANK);
  writer.writeText(record.longitudeText);
  writer.writeCompact(record.longitudeMinutes);
  writer.writeText(",");
  writer.writeCompact(record.longitudeSeconds);
  writer.writeText(" \"ATUAL\" ");
  writer.writeCompact(
      roundedHalfUp(record.currentFirst, sites::SITE_CURRENT_FIRST_ROUNDED));
  writer.writeText(",");
  writer.writeCompact(
      roundedHalfUp(record.currentSecond, sites::SITE_CURRENT_SECOND_ROUNDED));
  writer.writeText(" \"DIPOL\" 0,");
  writer.writeCompact(record.dipoleInclination);
  writer.endLine();
}

template SiteRecord readSiteRecord(RecordSource& source, bool dipoleShown);
template SiteRecord readSiteRecord(TracedRecordSource& source,
                                   bool dipoleShown);

}  // namespace tervix
