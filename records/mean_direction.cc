// Mean direction records: the MEDIA line with the direction as read and the
// POLO line with its virtual geomagnetic pole at the current site.
#include <string>
#include <string_view>

#include "base/failure.h"
#include "datafile/field_reader.h"
#include "datafile/number_value.h"
#include "listing/listing_writer.h"
#include "listing/text_pieces.h"
#include "records/dipole_field.h"
#include "records/listers.h"
#include "records/listing_context.h"
#include "records/record_source.h"

namespace tervix {
namespace {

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

}  // namespace

// The read part. The pole is computed when it is listed, and whenever its
// angles are large enough that it might stop the run: a failing angle stops
// a run that lists no pole too. Otherwise it is left at zero.
template <bool TRACED>
MeanDirectionRecord readMeanDirectionRecord(BasicRecordSource<TRACED>& source,
                                            bool poleShown) {
  MeanDirectionRecord record;
  record.declination = source.number(sites::MEAN_DECLINATION);
  record.inclination = source.number(sites::MEAN_INCLINATION);
  record.mad = source.number(sites::MEAN_MAD);
  record.trailingText.assign(source.text(sites::MEAN_TEXT));

  const ListingContext& site = source.context();
  if (poleShown || !poleCannotStop(record.declination, record.inclination,
                                   site.siteLatitude, site.siteLongitude)) {
    record.pole = virtualPole(record.declination, record.inclination,
                              site.siteLatitude, site.siteLongitude);
  }
  return record;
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

template MeanDirectionRecord readMeanDirectionRecord(RecordSource& source,
                                                     bool poleShown);
template MeanDirectionRecord readMeanDirectionRecord(TracedRecordSource& source,
                                                     bool poleShown);

}  // namespace tervix
