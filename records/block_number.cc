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
  ListingContext::BlockNumberMemo& memo = context.blockNumberMemo;
  if (!memo.known || memo.identifier != context.blockId) {
    // Formed here, not when the block is read: a block number out of range
    // stops the first line that shows it, at this point of that line.
    memo.text = compactNumber(blockNumber(context.blockId, site));
    memo.identifier = context.blockId;
    memo.known = true;
  }
  writer.writeText(memo.text.view());
  writer.writeText("-");
  writer.writeText(context.sampleId);
}

}  // namespace tervix
