// Direction records: a direction of the current sample, listed under DIR.
#include <string>

#include "base/failure.h"
#include "datafile/field_reader.h"
#include "listing/listing_writer.h"
#include "listing/text_pieces.h"
#include "records/block_number.h"
#include "records/listers.h"
#include "records/listing_context.h"
#include "records/record_source.h"

namespace tervix {

// Takes the four fields of a direction in file order and later writes its DIR line from the values
// kept. Reading does not depend on the option word, so an unlisted record is still consumed and
// the next one starts at its own first field.
template <bool TRACED>
DirectionRecord readDirectionRecord(BasicRecordSource<TRACED>& source) {
  DirectionRecord record;
  record.declination = source.number(sites::DIR_DECLINATION);
  record.inclination = source.number(sites::DIR_INCLINATION);
  record.mad = source.listedNumber(sites::DIR_MAD);
  record.trailingText.assign(source.text(sites::DIR_TEXT));
  return record;
}

void writeDirectionRecord(ListingRun& run, const DirectionRecord& record) {
  if (!run.options.given(OptionWord::DIR)) return;

  ListingWriter& writer = run.writer;
  writer.writeText("\"DIR\" \"");
  // Forming the block number can stop the run, as 1E39 does with an overflow. The opening text is
  // written by then and stays in the listing, so the order of these calls shows in the output.
  writeSampleLabel(writer, run.context, sites::DIR_BLOCK_NUMBER);
  writer.writeText(QUOTE_BLANK);
  writer.writeCompact(record.declination);
  writer.writeText(",");
  writer.writeCompact(record.inclination);
  writer.writeText(" \"MAD\" ");
  writer.writeCompact(record.mad);
  writer.writeText(BLANK_QUOTE);
  writer.writeText(record.trailingText);
  writer.writeText(QUOTE);
  writer.endLine();
}

template DirectionRecord readDirectionRecord(RecordSource& source);
template DirectionRecord readDirectionRecord(TracedRecordSource& source);

}  // namespace tervix
