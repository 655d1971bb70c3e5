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
  ListingContext::SampleLabelMemo& memo = context.sampleLabelMemo;
  if (memo.blockVersion != context.blockVersion() ||
      memo.sampleVersion != context.sampleVersion()) {
    if (memo.blockVersion != context.blockVersion()) {
      // Formed here, not when the block is read: a block number out of
      // range stops the first line that shows it, at this point of that
      // line, with nothing of the label written.
      memo.blockNumber = compactNumber(blockNumber(context.blockId(), site));
      memo.blockVersion = context.blockVersion();
    }
    memo.label.assign(memo.blockNumber.view());
    memo.label += '-';
    memo.label += context.sampleId();
    memo.sampleVersion = context.sampleVersion();
  }
  writer.writeText(memo.label);
}

}  // namespace tervix
