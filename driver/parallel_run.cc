// The record loop on several threads, checked chunk by chunk against what
// the sequential run would have reached.
#include "driver/parallel_run.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "base/ascii.h"
#include "base/stop.h"
#include "datafile/field_reader.h"
#include "driver/chunk_hand_off.h"
#include "driver/record_loop.h"
#include "driver/run_memory.h"
#include "listing/listing_writer.h"
#include "records/listers.h"

namespace tervix {
namespace {

constexpr unsigned MAX_WORKERS = 64;
// A chunk's listing, or one listed again by the writer, may take this much
// memory; a longer one is listed again straight into the output.
constexpr std::size_t LISTING_CAP = std::size_t{4} << 20;
// How far behind a nominal chunk start a line end is looked for.
constexpr std::size_t LINE_END_SEARCH = std::size_t{1} << 16;
// What is read first of that search.
constexpr std::size_t FIRST_SEARCH = 512;
// The look back at the chunk before one, for the context it starts from,
// goes back over that whole chunk, a piece at a time.
constexpr std::size_t LOOK_PIECE = std::size_t{1} << 16;
// How many chunks the writer lists as one when records run on behind them.
constexpr std::size_t MAX_SPAN = 8;

// Reading at the end of a window fails with this; the listing that asked
// is then known to have stopped there.
constexpr FailureKind WINDOW_END = FailureKind::DEVICE_IO_ERROR;
constexpr FileHandle DATA = 0;
constexpr FileHandle LISTING = 1;

// What one listing of a stretch reads and writes: a window of the data file,
// read by positional reads (or bytes in memory), and a listing kept in
// memory up to a cap.
class ChunkPlatform final : public Platform {
 public:
  // The data file from `start` to `end`, or to its end when there is none.
  ChunkPlatform(Platform& platform, FileHandle file, std::uint64_t start,
                std::optional<std::uint64_t> end, std::size_t listingCap)
      : platform_(&platform),
        file_(file),
        offset_(start),
        end_(end),
        listingCap_(listingCap) {}
  // Bytes in memory, read to their end.
  ChunkPlatform(std::string_view bytes, std::size_t listingCap)
      : bytes_(bytes), listingCap_(listingCap) {}

  ReadResult readBytes(FileHandle, char* buffer, std::size_t size) override {
    if (platform_ == nullptr) {
      std::size_t count = std::min(size, bytes_.size());
      std::memcpy(buffer, bytes_.data(), count);
      bytes_.remove_prefix(count);
      return {count, std::nullopt};
    }
    if (end_ && offset_ >= *end_) {
      reachedEnd_ = true;
      return {0, WINDOW_END};
    }
    std::size_t wanted = size;
    if (end_)
      wanted = static_cast<std::size_t>(
          std::min<std::uint64_t>(wanted, *end_ - offset_));
    ReadResult read = platform_->readBytesAt(file_, offset_, buffer, wanted);
    if (read.failure || (read.count == 0 && end_)) {
      // Unreadable, or shorter than it was measured: nothing certain.
      troubled_ = true;
      return {0, WINDOW_END};
    }
    offset_ += read.count;
    return read;
  }

  WriteResult writeBytes(FileHandle, const char* bytes,
                         std::size_t size) override {
    if (size > listingCap_ - listing_.size()) {
      troubled_ = true;
      return {0, FailureKind::DISK_FULL};
    }
    listing_.append(bytes, size);
    return {size, std::nullopt};
  }

  std::optional<FailureKind> close(FileHandle) override { return std::nullopt; }

  // True once the listing asked for the first byte behind the window.
  bool reachedEnd() const { return reachedEnd_; }
  // True when the window could not be read as measured, or the listing
  // outgrew its cap.
  bool troubled() const { return troubled_; }
  std::string takeListing() { return std::move(listing_); }
  // Lists into memory a listing once held, emptied first.
  void listInto(std::string memory) {
    listing_ = std::move(memory);
    listing_.clear();
  }

  // A listing opens, prints and ends nothing.
  OpenResult openForReading(std::string_view) override { return refused(); }
  OpenResult openForWriting(std::string_view, FileHandle) override {
    return refused();
  }
  OpenResult openPrinter() override { return refused(); }
  void writeConsole(std::string_view) override {}
  bool isConsoleWatched() override { return false; }
  void waitForKey() override {}
  [[noreturn]] void endProgram(int) override { std::abort(); }

 private:
  static OpenResult refused() {
    return {.failure = FailureKind::DEVICE_UNAVAILABLE};
  }

  Platform* platform_ = nullptr;
  FileHandle file_ = -1;
  std::uint64_t offset_ = 0;
  std::optional<std::uint64_t> end_;
  std::string_view bytes_;
  std::size_t listingCap_;
  std::string listing_;
  bool reachedEnd_ = false;
  bool troubled_ = false;
};

// The one call of the record loop: every stretch, listed into memory or
// into the output, is listed by it.
void listWithRecordLoop(ListingRun& run) { listRecords(run); }

bool sameContext(const ListingContext& a, const ListingContext& b) {
  // Bit for bit: a zero's sign shows in the listing.
  return a.collectionCode == b.collectionCode &&
         std::bit_cast<std::uint32_t>(a.siteNumber) ==
             std::bit_cast<std::uint32_t>(b.siteNumber) &&
         std::bit_cast<std::uint32_t>(a.siteLatitude) ==
             std::bit_cast<std::uint32_t>(b.siteLatitude) &&
         std::bit_cast<std::uint32_t>(a.siteLongitude) ==
             std::bit_cast<std::uint32_t>(b.siteLongitude) &&
         a.blockId() == b.blockId() && a.sampleId() == b.sampleId();
}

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
    stretch.end =
        failure->kind == WINDOW_END && failure->site == sites::RECORD_END_TEST
            ? StretchEnd::AT_STRETCH_END
            : StretchEnd::UNSURE;
  } else {
    stretch.end = StretchEnd::FAILED;
    stretch.failure = failure;
  }
  return stretch;
}

// Reads `size` bytes at `offset`, fewer at the end of the file; nothing when
// the file cannot be read.
std::optional<std::size_t> readFully(Platform& platform, FileHandle file,
                                     std::uint64_t offset, char* buffer,
                                     std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    ReadResult read =
        platform.readBytesAt(file, offset + done, buffer + done, size - done);
    if (read.failure) return std::nullopt;
    if (read.count == 0) break;
    done += read.count;
  }
  return done;
}

// The first position at or after `nominal` behind a CR LF in `bytes`, which
// lie in the file from `from`.
std::optional<std::uint64_t> lineStartBehind(std::string_view bytes,
                                             std::uint64_t from,
                                             std::uint64_t nominal) {
  for (std::size_t i = 1; i < bytes.size(); ++i) {
    const std::uint64_t behind = from + i + 1;
    if (bytes[i - 1] == '\r' && bytes[i] == '\n' && behind >= nominal) {
      return behind;
    }
  }
  return std::nullopt;
}

// The chunks' starts: the first at 0, each other behind the first CR LF at
// or after a multiple of the chunk size (or at the multiple itself when
// chunks start anywhere). A multiple with no line end soon after it starts
// no chunk.
std::vector<std::uint64_t> chunkStarts(Platform& platform, FileHandle file,
                                       std::uint64_t size,
                                       const ParallelPlan& plan) {
  std::vector<std::uint64_t> starts{0};
  const std::size_t chunk = std::max<std::size_t>(plan.chunkBytes, 1);
  const std::size_t search = std::min(LINE_END_SEARCH, chunk) + 2;
  std::vector<char> bytes(search);
  for (std::uint64_t nominal = chunk; nominal < size; nominal += chunk) {
    if (nominal <= starts.back()) continue;
    if (plan.chunksAnywhere) {
      starts.push_back(nominal);
      continue;
    }
    const std::uint64_t from = nominal - std::min<std::uint64_t>(nominal, 2);
    // A line end is most often a few bytes on: a short read finds it, and
    // only a longer line costs the whole search. The first line end of the
    // short read is the first of the whole search.
    std::optional<std::uint64_t> lineStart;
    bool readable = true;
    for (std::size_t wanted : {std::min(FIRST_SEARCH, search), search}) {
      std::optional<std::size_t> count =
          readFully(platform, file, from, bytes.data(), wanted);
      if (!count) {
        readable = false;
        break;
      }
      lineStart = lineStartBehind(std::string_view(bytes.data(), *count), from,
                                  nominal);
      if (lineStart || *count < wanted) break;
    }
    if (!readable) break;
    if (lineStart && *lineStart < size) starts.push_back(*lineStart);
  }
  return starts;
}

// The tags whose records leave the context: COL, SIT, the orientations,
// AMO; -1 for any other line. Leading blanks are passed over, as the
// record's first field passes them.
int contextKind(std::string_view line) {
  std::size_t at = 0;
  while (at < line.size() && line[at] == ' ') ++at;
  if (line.size() - at < 3) return -1;
  const char tag[3] = {asciiUpper(line[at]), asciiUpper(line[at + 1]),
                       asciiUpper(line[at + 2])};
  const std::string_view t(tag, 3);
  if (t == "COL") return 0;
  if (t == "SIT") return 1;
  if (t == "BLO" || t == "BPB" || t == "CIL" || t == "BPC") return 2;
  if (t == "AMO") return 3;
  return -1;
}

// The start of the last whole line of `bytes` that is a COL record, found
// from its "O"; a line cut by the start of `bytes` counts only when
// `atLineStart`.
std::optional<std::size_t> lastCollectionLine(std::string_view bytes,
                                              bool atLineStart) {
  std::optional<std::size_t> last;
  for (char o : {'O', 'o'}) {
    const char* data = bytes.data();
    for (const char* at = data;
         (at = static_cast<const char*>(std::memchr(
              at, o, static_cast<std::size_t>(data + bytes.size() - at)))) !=
         nullptr;
         ++at) {
      const std::size_t position = static_cast<std::size_t>(at - data);
      if (position == 0) continue;
      // Most hits are the O of another word (AMO): only one between a C
      // and an L, in either case, can begin a COL tag.
      if (position + 1 >= bytes.size() || (data[position - 1] | 0x20) != 'c' ||
          (data[position + 1] | 0x20) != 'l') {
        continue;
      }
      const std::size_t before = bytes.rfind('\n', position);
      if (before == std::string_view::npos && !atLineStart) continue;
      const std::size_t start =
          before == std::string_view::npos ? 0 : before + 1;
      if (contextKind(bytes.substr(start)) == 0 && (!last || start > *last)) {
        last = start;
      }
    }
  }
  return last;
}

// The last line of each context kind in the data file from `from` to `to`,
// in file order, each with a line end; read backwards a piece at a time
// into `piece` (LOOK_PIECE bytes) until each kind is found. A line longer
// than a piece is passed over. Nothing certain comes of it: it is only
// what the chunk at `to` is assumed to start from.
std::string contextLines(Platform& platform, FileHandle file,
                         std::uint64_t from, std::uint64_t to, char* piece) {
  struct Found {
    std::uint64_t start = 0;
    std::string line;
    bool found = false;
  };
  Found kinds[4];
  int missing = 4;
  std::vector<std::size_t> lineStarts;
  std::uint64_t end = to;
  while (end > from && missing > 0) {
    const std::uint64_t pieceStart =
        end - std::min<std::uint64_t>(end - from, LOOK_PIECE);
    const std::size_t size = static_cast<std::size_t>(end - pieceStart);
    std::optional<std::size_t> count =
        readFully(platform, file, pieceStart, piece, size);
    if (!count || *count != size) break;
    const std::string_view bytes(piece, size);
    if (missing == 1 && !kinds[0].found) {
      // Only the collection is missing, most often for the whole chunk:
      // its "O" is rare in the data, so the lines are looked at only
      // around one.
      if (std::optional<std::size_t> start =
              lastCollectionLine(bytes, pieceStart == from)) {
        std::size_t lineEnd = bytes.find('\n', *start);
        lineEnd = lineEnd == std::string_view::npos ? size : lineEnd + 1;
        kinds[0] = {pieceStart + *start,
                    std::string(bytes.substr(*start, lineEnd - *start)), true};
        break;
      }
      const std::size_t first = bytes.find('\n');
      end = pieceStart + (first == std::string_view::npos || pieceStart == from
                              ? 0
                              : first + 1);
      if (pieceStart == from) break;
      continue;
    }
    // The starts of the piece's lines, found forwards (memchr is quick),
    // then taken from the last.
    lineStarts.clear();
    if (pieceStart == from) lineStarts.push_back(0);
    for (const char* at = piece;
         (at = static_cast<const char*>(std::memchr(
              at, '\n', static_cast<std::size_t>(piece + size - 1 - at)))) !=
         nullptr;
         ++at) {
      lineStarts.push_back(static_cast<std::size_t>(at + 1 - piece));
    }
    std::size_t lineEnd = size;
    while (!lineStarts.empty() && missing > 0) {
      const std::size_t start = lineStarts.back();
      lineStarts.pop_back();
      int kind = contextKind(bytes.substr(start, lineEnd - start));
      if (kind >= 0 && !kinds[kind].found) {
        kinds[kind] = {pieceStart + start,
                       std::string(bytes.substr(start, lineEnd - start)), true};
        --missing;
      }
      lineEnd = start;
    }
    // The line cut by the piece's start is read whole with the next piece;
    // one longer than a piece is passed over.
    end = pieceStart + (lineEnd == size ? 0 : lineEnd);
  }
  std::sort(std::begin(kinds), std::end(kinds),
            [](const Found& a, const Found& b) { return a.start < b.start; });
  std::string lines;
  for (const Found& kind : kinds) {
    if (!kind.found) continue;
    lines += kind.line;
    if (!lines.ends_with("\r\n")) lines += "\r\n";
  }
  return lines;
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
    source.listInto(shared.handOff.spareListing());
    shared.handOff.finish(index, listStretch(source, *start, shared.options));
  }
}

// The listing threads, stopped and joined before the writer stops the run
// or goes on alone.
class Workers {
 public:
  explicit Workers(std::size_t count) : looks_(count) {}
  ~Workers() { stop(); }

  // Starts up to `count` workers, as many as threads and memory allow.
  std::size_t start(const SharedRun& shared) {
    MemoryMayRunShort shortMemoryIsNoStop;
    for (std::unique_ptr<char[]>& look : looks_) {
      look.reset(new (std::nothrow) char[LOOK_PIECE]);
      if (!look) break;
      try {
        threads_.emplace_back(work, std::cref(shared), look.get());
      } catch (const std::system_error&) {
        break;  // a thread that cannot be had: the run goes on with fewer
      }
    }
    return threads_.size();
  }

  void stop() {
    for (std::jthread& thread : threads_) thread.request_stop();
    threads_.clear();
  }

 private:
  std::vector<std::unique_ptr<char[]>> looks_;
  std::vector<std::jthread> threads_;
};

// The rest of the data file from `from`, listed straight into the output on
// this thread: the sequential run itself, from the state it has there.
void listRestAlone(ListingRun& run, Platform& platform, FileHandle dataFile,
                   std::uint64_t from) {
  ChunkPlatform source(platform, dataFile, from, std::nullopt, 0);
  FieldReader reader(source, DATA);
  ListingRun rest{reader, run.writer, run.context, run.options};
  listWithRecordLoop(rest);
}

// The address sanitizer keeps megabytes of its own for every thread, more
// than the memory bound of a run allows; its builds list on one thread
// unless TERVIX_JOBS asks for more (as the tests of the parallel run do).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZER_KEEPS_THREAD_MEMORY = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool SANITIZER_KEEPS_THREAD_MEMORY = true;
#else
constexpr bool SANITIZER_KEEPS_THREAD_MEMORY = false;
#endif
#else
constexpr bool SANITIZER_KEEPS_THREAD_MEMORY = false;
#endif

std::optional<std::uint64_t> positiveNumber(
    const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  std::uint64_t value = 0;
  const char* end = text->data() + text->size();
  auto [next, error] = std::from_chars(text->data(), end, value);
  if (error != std::errc() || next != end || value == 0) return std::nullopt;
  return value;
}

}  // namespace

ParallelPlan parallelPlan(Platform& platform) {
  ParallelPlan plan;
  std::uint64_t workers =
      SANITIZER_KEEPS_THREAD_MEMORY ? 1 : platform.availableCores();
  if (std::optional<std::uint64_t> jobs =
          positiveNumber(platform.environmentValue("TERVIX_JOBS"))) {
    workers = *jobs;
  }
  plan.workers =
      static_cast<unsigned>(std::clamp<std::uint64_t>(workers, 1, MAX_WORKERS));
  if (std::optional<std::uint64_t> chunk =
          positiveNumber(platform.environmentValue("TERVIX_CHUNK_BYTES"))) {
    plan.chunkBytes =
        static_cast<std::size_t>(std::min<std::uint64_t>(*chunk, LISTING_CAP));
    plan.smallestFile = 0;
  }
  plan.chunksAnywhere = platform.environmentValue("TERVIX_CHUNK_SPLIT") ==
                        std::optional<std::string>("ANY");
  return plan;
}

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
  Workers workers(workerCount);
  if (workers.start(shared) == 0) return false;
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
