// What the workers of a parallel run hand the writer: each chunk's listing,
// in memory, and the context it started from and left.
#ifndef TERVIX_DRIVER_CHUNK_HAND_OFF_H_
#define TERVIX_DRIVER_CHUNK_HAND_OFF_H_

#include <cstddef>
#include <optional>
#include <string>

#include "base/failure.h"
#include "base/ordered_hand_off.h"
#include "records/listing_context.h"

namespace tervix {

// How the listing of a stretch of the data file ended.
enum class StretchEnd {
  // The record loop asked for the first byte behind the stretch: every
  // record of it was read whole, and the next record starts right there.
  AT_STRETCH_END,
  // The data ended inside the stretch (the file's end or an end-of-file
  // byte), as it ends for the whole run.
  DATA_ENDED,
  // A failure of the data or of the conversions, as the whole run meets it.
  FAILED,
  // Nothing certain: a record ran on behind the stretch, the listing did
  // not fit its memory, or the file could not be read as it was measured.
  UNSURE,
};

// A stretch listed into memory.
struct ListedStretch {
  StretchEnd end = StretchEnd::UNSURE;
  std::string listing;             // every byte the listers wrote
  ListingContext context;          // the context the stretch started from
  ListingContext left;             // the context its records left
  std::optional<Failure> failure;  // for FAILED
};

// The hand-off of a parallel run: contexts passed on, listings taken.
using ChunkHandOff = OrderedHandOff<ListingContext, ListedStretch>;

}  // namespace tervix

#endif  // TERVIX_DRIVER_CHUNK_HAND_OFF_H_
