// The record loop on several threads, checked chunk by chunk against what
// the sequential run would have reached.
#include "driver/parallel_run.h"

#include <algorithm>
#include <new>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ascii.h"
#include "base/stop.h"
#include "base/worker_threads.h"
#include "datafile/field_reader.h"
#include "driver/chunk_hand_off.h"
#include "driver/record_loop.h"
#include "driver/run_memory.h"
#include "listing/listing_writer.h"
#include "platform/stretch_platform.h"
#include "records/listers.h"

namespace tervix {
namespace {

// A chunk's listing, or one listed again by the writer, may take this much
// memory; a longer one is listed again straight into the output.
constexpr std::size_t LISTING_CAP = MAX_CHUNK_BYTES;
// How many chunks the writer lists as one when records run on behind them.
constexpr std::size_t MAX_SPAN = 8;

constexpr FileHandle DATA = 0;
constexpr FileHandle LISTING = 1;

// What one listing of a stretch reads and writes: a stretch of the data
// file, and a listing kept in memory up to a cap.
class ChunkPlatform final : public StretchPlatform {
 public:
  // The data file from `start` to `end`, or to its end when there is none.
  ChunkPlatform(Platform& platform, FileHandle file, std::uint64_t start,
                std::optional<std::uint64_t> end, std::size_t listingCap)
      : StretchPlatform(platform, file, start, end), listingCap_(listingCap) {}
  // Bytes in memory, read to their end.
  ChunkPlatform(std::string_view bytes, std::size_t listingCap)
      : StretchPlatform(bytes), listingCap_(listingCap) {}

  // A listing that outgrows its cap leaves the stretch in trouble.
  WriteResult writeBytes(FileHandle, const char* bytes,
                         std::size_t size) override {
    if (size > listingCap_ - listing_.size()) {
      markTroubled();
      return {0, FailureKind::DISK_FULL};
    }
    listing_.append(bytes, size);
    return {size, std::nullopt};
  }

  std::string takeListing() { return std::move(listing_); }
  // Lists into memory a listing once held, emptied first.
  void listInto(std::string memory) {
    listing_ = std::move(memory);
    listing_.clear();
  }

 private:
  std::size_t listingCap_;
  std::string listing_;
};

// The one call of the record loop: every stretch, listed into memory or
// into the output, is listed by it.
void listWithRecordLoop(ListingRun& run) { listRecords(run); }

// Lists what `source` reads, from `start`, into memory.
ListedStretch listStretch(ChunkPlatform& source, const ListingContext& start,
                          const OptionSet& options) {
  ListedStretch stretch;
  std::optional<Failure> failure;
  bool closed = false;
  try {
    MemoryMayRunShort shortMemoryIsNoStop;
    stretch.context = start;
    stretch.left = start;
    FieldReader reader(source, DATA);
    ListingWriter writer(source, LISTING, OutputKind::FILE);
    ListingRun run{reader, writer, stretch.left, options};
    failure = stopOf([&] { listWithRecordLoop(run); });
    // What the writer still holds belongs to the listing; a listing that
    // outgrows its cap here is marked by the source.
    closed = !stopOf([&] { writer.close(); });
    stretch.listing = source.takeListing();
  } catch (const std::bad_alloc&) {
    // Memory that cannot be had leaves the stretch to the one thread.
    stretch.end = StretchEnd::UNSURE;
    return stretch;
  }
  if (!closed || source.troubled()) {
    stretch.end = StretchEnd::UNSURE;
  } else if (!failure) {
    stretch.end = StretchEnd::DATA_ENDED;
  } else if (source.reachedEnd()) {
    // The record loop's end test is the one request that can stop there
    // between records; any other had begun a record that runs on.
    stretch.end = failure->kind == StretchPlatform::WINDOW_END &&
                          failure->site == sites::RECORD_END_TEST
                      ? StretchEnd::AT_STRETCH_END
                      : StretchEnd::UNSURE;
  } else {
    stretch.end = StretchEnd::FAILED;
    stretch.failure = failure;
  }
  return stretch;
}

// The context `before` becomes when `lines` are read: the assumed start of
// a chunk.
ListingContext assumedContext(std::string_view lines,
                              const ListingContext& before) {
  if (lines.empty()) return before;
  static const OptionSet NO_WORDS("");
  ChunkPlatform source(lines, LISTING_CAP);
  return listStretch(source, before, NO_WORDS).left;
}

// What the threads of one parallel run share; only the hand-off changes.
struct SharedRun {
  Platform& platform;
  FileHandle dataFile;
  const OptionSet& options;
  const std::vector<std::uint64_t>& starts;
  const ListingContext& firstContext;
  ChunkHandOff& handOff;

  std::optional<std::uint64_t> endOf(std::size_t index) const {
    if (index + 1 < starts.size()) return starts[index + 1];
    return std::nullopt;
  }
};

// A worker: claims chunks in file order, passes on the context each starts
// from, and lists each into memory. It never writes to the output or the
// console and never ends the program.
void work(std::stop_token stop, const SharedRun& shared, char* look) {
  // A worker that finds no memory leaves its chunk to the one thread.
  MemoryMayRunShort shortMemoryIsNoStop;
  while (std::optional<std::size_t> claimed = shared.handOff.claim(stop)) {
    const std::size_t index = *claimed;
    std::optional<ListingContext> start;
    if (index == 0) {
      start = shared.firstContext;
    } else {
      // The context-leaving records of the chunk before, on top of the
      // context that chunk was assumed to start from.
      std::string lines;
      try {
        lines =
            contextLines(shared.platform, shared.dataFile,
                         shared.starts[index - 1], shared.starts[index], look);
      } catch (const std::bad_alloc&) {
        lines.clear();
      }
      std::optional<ListingContext> before =
          shared.handOff.startOf(index - 1, stop);
      if (!before) return;
      start = assumedContext(lines, *before);
    }
    shared.handOff.publishStart(index, *start);
    ChunkPlatform source(shared.platform, shared.dataFile, shared.starts[index],
                         shared.endOf(index), LISTING_CAP);
    source.listInto(shared.handOff.spareText());
    shared.handOff.finish(index, listStretch(source, *start, shared.options));
  }
}

// The rest of the data file from `from`, listed straight into the output on
// this thread: the sequential run itself, from the state it has there.
void listRestAlone(ListingRun& run, Platform& platform, FileHandle dataFile,
                   std::uint64_t from) {
  ChunkPlatform source(platform, dataFile, from, std::nullopt, 0);
  FieldReader reader(source, DATA);
  ListingRun rest{reader, run.writer, run.context, run.options};
  listWithRecordLoop(rest);
}

}  // namespace

bool listRecordsInParallel(ListingRun& run, Platform& platform,
                           FileHandle dataFile, const ParallelPlan& plan,
                           ParallelReport* report) {
  ParallelReport unused;
  ParallelReport& counts = report != nullptr ? *report : unused;
  if (plan.workers <= 1) return false;
  std::optional<std::uint64_t> size = platform.regularFileSize(dataFile);
  if (!size || *size == 0 || *size < plan.smallestFile) return false;
  const std::vector<std::uint64_t> starts =
      chunkStarts(platform, dataFile, *size, plan);
  if (starts.size() < 2) return false;

  const std::size_t count = starts.size();
  const std::size_t workerCount = std::min<std::size_t>(plan.workers, count);
  ChunkHandOff handOff(count, workerCount + 1);
  const ListingContext firstContext = run.context;
  const SharedRun shared{platform, dataFile,     run.options,
                         starts,   firstContext, handOff};
  WorkerThreads workers(workerCount, LOOK_PIECE);
  {
    // A thread that finds no memory to start leaves its chunks to others.
    MemoryMayRunShort shortMemoryIsNoStop;
    if (workers.start([&shared](std::stop_token stop, char* look) {
          work(stop, shared, look);
        }) == 0) {
      return false;
    }
  }
  counts.chunks = count;

  // The writer: takes the chunks in file order and writes each that starts
  // where the true run stands, listing any other again from there.
  std::size_t index = 0;
  while (index < count) {
    ListedStretch stretch = handOff.take(index);
    std::size_t span = 1;
    bool listedAgain = false;
    if ((stretch.end != StretchEnd::AT_STRETCH_END &&
         stretch.end != StretchEnd::DATA_ENDED) ||
        !sameContext(stretch.context, run.context)) {
      listedAgain = true;
      for (;;) {
        const std::size_t last = index + span - 1;
        ChunkPlatform source(platform, dataFile, starts[index],
                             shared.endOf(last), LISTING_CAP);
        stretch = listStretch(source, run.context, run.options);
        // A record that runs on behind the chunks may end in the next.
        if (stretch.end != StretchEnd::UNSURE || !source.reachedEnd() ||
            source.troubled() || last + 1 >= count || span == MAX_SPAN) {
          break;
        }
        ++span;
      }
      for (std::size_t merged = 1; merged < span; ++merged) {
        handOff.take(index + merged);
      }
    }
    ++(listedAgain ? counts.listedAgain : counts.accepted);
    switch (stretch.end) {
      case StretchEnd::AT_STRETCH_END:
        if (std::optional<Failure> failure =
                stopOf([&] { run.writer.writeText(stretch.listing); })) {
          workers.stop();
          stopWithFailure(*failure);
        }
        run.context = std::move(stretch.left);
        handOff.giveBack(std::move(stretch.listing));
        index += span;
        break;
      case StretchEnd::DATA_ENDED:
        workers.stop();
        run.writer.writeText(stretch.listing);
        run.context = std::move(stretch.left);
        return true;
      case StretchEnd::FAILED:
        // The sequential run stops here, behind the same listing.
        workers.stop();
        run.writer.writeText(stretch.listing);
        stopWithFailure(*stretch.failure);
      case StretchEnd::UNSURE:
        workers.stop();
        counts.finishedAlone = true;
        listRestAlone(run, platform, dataFile, starts[index]);
        return true;
    }
  }
  // The last chunk runs to the end of the file, so it ends the loop above.
  workers.stop();
  return true;
}

}  // namespace tervix
