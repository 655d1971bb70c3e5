// Direction records: a direction of the current sample, listed under DIR.
#include <string>

#include "datafile/field_reader.h"
#include "driver/failure.h"
#include "listing/listing_writer.h"
#include "listing/text_pieces.h"
#include "records/block_number.h"
#include "records/listers.h"
#include "records/listing_context.h"

namespace tervix {

void listDirectionRecord(ListingRun& run) {
  float declination = run.reader.readNumberField(sites::DIR_DECLINATION);
  float inclination = run.reader.readNumberField(sites::DIR_INCLINATION);
  float mad = run.reader.readNumberField(sites::DIR_MAD);
  std::string trailingText(run.reader.readTextField(sites::DIR_TEXT));

  if (!run.options.given(OptionWord::DIR)) return;

  ListingWriter& writer = run.writer;
  writer.writeText(QUOTE);
  writer.writeText("DIR");
  writer.writeText(QUOTE_BLANK_QUOTE);
  writeSampleLabel(writer, run.context, sites::DIR_BLOCK_NUMBER);
  writer.writeText(QUOTE_BLANK);
  writer.writeCompact(declination);
  writer.writeText(",");
  writer.writeCompact(inclination);
  writer.writeText(BLANK_QUOTE);
  writer.writeText("MAD");
  writer.writeText(QUOTE_BLANK);
  writer.writeCompact(mad);
  writer.writeText(BLANK_QUOTE);
  writer.writeText(trailingText);
  writer.writeText(QUOTE);
  writer.endLine();
}

}  // namespace tervix
