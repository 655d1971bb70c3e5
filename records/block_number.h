// The sample label that the sample, step-zero and direction lines share: the
// number the current block identifier begins with, "-", and the current
// sample identifier.
#ifndef TERVIX_RECORDS_BLOCK_NUMBER_H_
#define TERVIX_RECORDS_BLOCK_NUMBER_H_

#include <string_view>

#include "base/failure.h"

namespace tervix {

class ListingWriter;
struct ListingContext;

// The number that `blockId` begins with, rounded to single precision; a
// cylinder's letter behind it is dropped and a text with no number gives 0.
// Stops as numberValue and toSingle do (OVERFLOW beyond the single range).
float blockNumber(std::string_view blockId, FailureSite site);

// Writes compactNumber of the block number, "-" and `sampleId`. The block
// number is formed here, so one out of range stops the line at this point.
void writeSampleLabel(ListingWriter& writer, const ListingContext& context,
                      FailureSite site);

}  // namespace tervix

#endif  // TERVIX_RECORDS_BLOCK_NUMBER_H_
