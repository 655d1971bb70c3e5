// The one shared point of a parallel run: workers claim the chunks of the
// data file in file order, pass each chunk's starting context on to the
// next, and hand their listings over; the writer takes them in file order.
#ifndef TERVIX_DRIVER_CHUNK_HAND_OFF_H_
#define TERVIX_DRIVER_CHUNK_HAND_OFF_H_

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "base/failure.h"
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

class ChunkHandOff {
 public:
  // `count` chunks; at most `window` of them claimed and not yet taken.
  ChunkHandOff(std::size_t count, std::size_t window);

  // The next chunk to list, in file order; waits while `window` chunks
  // are out. Nothing once every chunk is claimed or a stop is requested.
  std::optional<std::size_t> claim(std::stop_token stop);

  // The context chunk `index` is assumed to start from: published by the
  // worker of that chunk, awaited by the worker of the next. Nothing when
  // a stop is requested first.
  void publishStart(std::size_t index, const ListingContext& context);
  std::optional<ListingContext> startOf(std::size_t index,
                                        std::stop_token stop);

  // Hands over the listing of chunk `index`.
  void finish(std::size_t index, ListedStretch stretch);
  // The listing of chunk `index`, awaited; chunks are taken in file order,
  // each once, and taking one lets the workers claim another.
  ListedStretch take(std::size_t index);

  // Listing memory handed back by the writer once written, for the next
  // chunk to list into: memory already touched, so that a chunk's listing
  // neither grows afresh nor faults its pages in again. At most `window`
  // are kept; an empty string when none is spare.
  std::string spareListing();
  void giveBack(std::string listing);

 private:
  std::mutex mutex_;
  std::condition_variable_any changed_;
  std::size_t window_;
  std::size_t claimed_ = 0;  // chunks below this are claimed
  std::size_t taken_ = 0;    // chunks below this are taken
  std::vector<std::optional<ListingContext>> starts_;
  std::vector<std::optional<ListedStretch>> done_;
  std::vector<std::string> spares_;  // reserved for `window` at the start
};

}  // namespace tervix

#endif  // TERVIX_DRIVER_CHUNK_HAND_OFF_H_
