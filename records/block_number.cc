// The block number and the sample label of the measurement lines.
#include "records/block_number.h"

#include "datafile/number_value.h"
#include "listing/listing_writer.h"
#include "records/listing_context.h"

namespace tervix {

float blockNumber(std::string_view blockId, FailureSite site) {
  long double value = numberValue(blockId, site);
  return toSingle(value, site);
}

void writeSampleLabel(ListingWriter& writer, const ListingContext& context,
                      FailureSite site) {
  writer.writeCompact(blockNumber(context.blockId, site));
  writer.writeText("-");
  writer.writeText(context.sampleId);
}

}  // namespace tervix
