// The check on several threads, each chunk held to what the check on one
// thread reaches.
#include "check/parallel_check.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ordered_hand_off.h"
#include "base/worker_threads.h"
#include "platform/stretch_platform.h"

namespace tervix {
namespace {

// More threads would leave each chunk too little of the report budget,
// which is shared out among the chunks that may be out at once.
constexpr unsigned MAX_CHECK_WORKERS = 8;
// A chunk's report may be many times the chunk: a line of the file's name
// and about 100 bytes more for each record of 7 (`XYZ,1` and its line
// end). Chunks are cut so that such a report fits its share of the memory,
// and no smaller than this (each chunk costs a look back and two checks
// set up) nor larger.
constexpr std::size_t FLOOD_RECORD_BYTES = 7;
constexpr std::size_t FLOOD_LINE_BYTES = 100;
constexpr std::size_t SMALLEST_CHUNK = std::size_t{32} << 10;
constexpr std::size_t LARGEST_CHUNK = std::size_t{256} << 10;
constexpr std::uint64_t SMALLEST_FILE = std::uint64_t{1} << 20;

constexpr FileHandle DATA = 0;

thread_local bool checkingThread = false;

class DiscardFindings final : public FindingSink {
 public:
  void take(const Diagnostic&) override {}
};

// Passes every finding on and counts them.
class CountFindings final : public FindingSink {
 public:
  CountFindings(FindingSink& sink, std::uint64_t& taken)
      : sink_(sink), taken_(taken) {}
  void take(const Diagnostic& finding) override {
    ++taken_;
    sink_.take(finding);
  }

 private:
  FindingSink& sink_;
  std::uint64_t& taken_;
};

// Passes on the findings behind the first `skipped`.
class SkipFindings final : public FindingSink {
 public:
  SkipFindings(FindingSink& sink, std::uint64_t skipped)
      : sink_(sink), skipped_(skipped) {}
  void take(const Diagnostic& finding) override {
    if (skipped_ > 0) {
      --skipped_;
      return;
    }
    sink_.take(finding);
  }

 private:
  FindingSink& sink_;
  std::uint64_t skipped_;
};

void addCounts(RecordCounts& total, const RecordCounts& more) {
  for (std::size_t i = 0; i < total.records.size(); ++i) {
    total.records[i] += more.records[i];
  }
  total.foreignRecords += more.foreignRecords;
  total.lfLines += more.lfLines;
}

// What a chunk is assumed to start from.
struct ChunkStart {
  CheckCarry carry;
  std::uint64_t linesBefore = 0;
  // False when the lines before could not be counted.
  bool linesKnown = true;
};

struct CheckedChunk {
  ChunkStart start;
  StretchCheck check;
  std::optional<StretchReport> report;
};

using CheckHandOff = OrderedHandOff<ChunkStart, CheckedChunk>;

// The LFs of the data file from `from` to `to`, read into `piece`.
std::optional<std::uint64_t> lineEndsBetween(Platform& platform,
                                             FileHandle file,
                                             std::uint64_t from,
                                             std::uint64_t to, char* piece) {
  std::uint64_t lines = 0;
  while (from < to) {
    const auto size = static_cast<std::size_t>(
        std::min<std::uint64_t>(to - from, LOOK_PIECE));
    std::optional<std::size_t> count =
        readFully(platform, file, from, piece, size);
    if (!count || *count != size) return std::nullopt;
    lines += static_cast<std::uint64_t>(std::count(piece, piece + size, '\n'));
    from += size;
  }
  return lines;
}

// The facts of the true state that only grow from one record to the next
// (a command line tervix stopped under, a site seen, a line in LF alone):
// learned by the report as it takes the chunks, and added to what the
// chunks not yet started assume, so that a fact that no line of the
// context shows is assumed wrong by a few chunks only.
class KnownFacts {
 public:
  void learn(const CheckCarry& truth) {
    std::lock_guard lock(mutex_);
    known_.running = truth.running;
    known_.collectionRead = truth.collectionRead;
    known_.collectionMissingReported = truth.collectionMissingReported;
    known_.siteSeen = truth.siteSeen;
    known_.orientationSeen = truth.orientationSeen;
    known_.sampleSeen = truth.sampleSeen;
    known_.lfLineSeen = truth.lfLineSeen;
    known_.foreignSeparator = truth.foreignSeparator;
  }
  void addTo(CheckCarry& assumed) {
    std::lock_guard lock(mutex_);
    assumed.running &= known_.running;
    assumed.collectionRead |= known_.collectionRead;
    assumed.collectionMissingReported |= known_.collectionMissingReported;
    assumed.siteSeen |= known_.siteSeen;
    assumed.orientationSeen |= known_.orientationSeen;
    assumed.sampleSeen |= known_.sampleSeen;
    assumed.lfLineSeen |= known_.lfLineSeen;
    assumed.foreignSeparator |= known_.foreignSeparator;
  }

 private:
  std::mutex mutex_;
  CheckCarry known_;
};

// What the threads of one check share; only the hand-off and the known
// facts change.
struct SharedCheck {
  Platform& platform;
  FileHandle dataFile;
  const ReportWriter& report;
  const std::vector<std::uint64_t>& starts;
  std::size_t reportCap;
  CheckHandOff& handOff;
  KnownFacts& known;

  std::uint64_t endOf(std::size_t index) const {
    return index + 1 < starts.size() ? starts[index + 1] : UINT64_MAX;
  }
};

// What the look back at the chunk before chunk `index` finds: the records
// that leave the context, and the lines of that chunk, counted up to the
// last orientation record and behind it.
struct LookBack {
  std::string lines;
  std::optional<std::uint64_t> head;  // nothing when they cannot be counted
  std::optional<std::uint64_t> tail;
  bool orientationFound = false;
};

LookBack lookBack(const SharedCheck& shared, std::size_t index, char* look) {
  const std::uint64_t from = shared.starts[index - 1];
  const std::uint64_t to = shared.starts[index];
  std::optional<std::uint64_t> found[4];
  LookBack back;
  back.lines =
      contextLines(shared.platform, shared.dataFile, from, to, look, &found);
  const std::optional<std::uint64_t>& orientation =
      found[static_cast<int>(ContextKind::ORIENTATION)];
  back.orientationFound = orientation.has_value();
  const std::uint64_t split = orientation ? *orientation : to;
  back.head =
      lineEndsBetween(shared.platform, shared.dataFile, from, split, look);
  back.tail =
      lineEndsBetween(shared.platform, shared.dataFile, split, to, look);
  return back;
}

// The start of a chunk: what the chunk before it was assumed to start from,
// with the records the look back found checked on top of it, at `at`.
ChunkStart assumedStart(const ChunkStart& before, const LookBack& back,
                        std::uint64_t at) {
  ChunkStart start;
  start.carry = before.carry;
  if (!back.lines.empty()) {
    DiscardFindings discard;
    StretchPlatform bytes(back.lines);
    start.carry =
        checkStretch(bytes, DATA, discard, {at, 0, before.carry}, UINT64_MAX)
            .left;
  }
  start.linesKnown = before.linesKnown && back.head && back.tail;
  if (!start.linesKnown) return start;
  if (back.orientationFound) {
    start.carry.blockIdLine = before.linesBefore + *back.head + 1;
  }
  start.linesBefore = before.linesBefore + *back.head + *back.tail;
  return start;
}

// Checks chunk `index` into memory and hands it over; false when a stop
// was requested first. `published` is set once its start is passed on.
bool checkChunk(std::stop_token stop, const SharedCheck& shared,
                std::size_t index, char* look, bool& published) {
  CheckedChunk chunk;
  if (index > 0) {
    // Read before the wait: the start of the chunk before is what the
    // workers pass on from one to the next, and the wait is the one part
    // of a chunk's work that cannot overlap another's.
    const LookBack back = lookBack(shared, index, look);
    std::optional<ChunkStart> before = shared.handOff.startOf(index - 1, stop);
    if (!before) return false;
    chunk.start = assumedStart(*before, back, shared.starts[index]);
    shared.known.addTo(chunk.start.carry);
  }
  shared.handOff.publishStart(index, chunk.start);
  published = true;
  chunk.report.emplace(shared.report, shared.handOff.spareText(),
                       shared.reportCap);
  if (chunk.start.linesKnown) {
    StretchPlatform source(shared.platform, shared.dataFile,
                           shared.starts[index]);
    chunk.check = checkStretch(
        source, DATA, *chunk.report,
        {shared.starts[index], chunk.start.linesBefore, chunk.start.carry},
        shared.endOf(index));
  }
  shared.handOff.finish(index, std::move(chunk));
  return true;
}

// A worker: claims chunks in file order, passes on what each starts from,
// and checks each into memory. It never writes the report and never ends
// the program.
void work(std::stop_token stop, const SharedCheck& shared, char* look) {
  checkingThread = true;
  while (std::optional<std::size_t> claimed = shared.handOff.claim(stop)) {
    const std::size_t index = *claimed;
    bool published = false;
    try {
      if (!checkChunk(stop, shared, index, look, published)) return;
    } catch (const std::bad_alloc&) {
      // Memory that cannot be had: the chunk, and whatever waits on its
      // start, is left to the one thread. Neither hand-off allocates.
      CheckedChunk failed;
      failed.start.linesKnown = false;
      if (!published) shared.handOff.publishStart(index, failed.start);
      shared.handOff.finish(index, std::move(failed));
      return;
    }
  }
}

}  // namespace

bool onCheckingThread() { return checkingThread; }

std::size_t checkChunkBytes(unsigned workers, std::size_t nameLength,
                            std::size_t reportBudget) {
  // The share of each of the workers + 1 chunks that may be out at once,
  // less what it leaves free when nearly full.
  const std::size_t share = reportBudget / (workers + 1);
  const std::size_t room = share - std::min(STRETCH_REPORT_HEADROOM, share / 4);
  const std::size_t lineBytes = nameLength + FLOOD_LINE_BYTES;
  return std::clamp(room / lineBytes * FLOOD_RECORD_BYTES, SMALLEST_CHUNK,
                    LARGEST_CHUNK);
}

ParallelPlan checkPlan(Platform& platform) {
  ParallelPlan defaults;
  defaults.smallestFile = SMALLEST_FILE;
  ParallelPlan plan = parallelPlan(platform, defaults);
  plan.workers = std::min(plan.workers, MAX_CHECK_WORKERS);
  // Chosen by the check, for the report's name, unless a test chose it.
  if (!platform.environmentValue("TERVIX_CHUNK_BYTES")) plan.chunkBytes = 0;
  // A chunk that starts inside a line starts no check.
  plan.chunksAnywhere = false;
  return plan;
}

std::optional<RecordCounts> checkFileInParallel(Platform& platform,
                                                FileHandle file,
                                                ReportWriter& report,
                                                const ParallelPlan& plan,
                                                ParallelCheckReport* counts,
                                                std::size_t reportBudget) {
  ParallelCheckReport unused;
  ParallelCheckReport& done = counts != nullptr ? *counts : unused;
  if (plan.workers <= 1) return std::nullopt;
  std::optional<std::uint64_t> size = platform.regularFileSize(file);
  if (!size || *size == 0 || *size < plan.smallestFile) return std::nullopt;
  ParallelPlan cut = plan;
  if (cut.chunkBytes == 0) {
    cut.chunkBytes =
        checkChunkBytes(plan.workers, report.name().size(), reportBudget);
  }
  const std::vector<std::uint64_t> starts =
      chunkStarts(platform, file, *size, cut);
  if (starts.size() < 2) return std::nullopt;

  const std::size_t count = starts.size();
  const std::size_t workerCount = std::min<std::size_t>(plan.workers, count);
  const std::size_t window = workerCount + 1;
  std::uint64_t taken = 0;  // findings given to the report
  {
    CheckHandOff handOff(count, window);
    KnownFacts known;
    const SharedCheck shared{
        platform, file, report, starts, reportBudget / window, handOff, known};
    WorkerThreads workers(workerCount, LOOK_PIECE);
    if (workers.start([&shared](std::stop_token stop, char* look) {
          work(stop, shared, look);
        }) == 0) {
      return std::nullopt;
    }
    done.chunks = count;

    // Takes the chunks in file order; each that starts from the true state is
    // reported as it is, any other is checked again here from that state.
    RecordCounts total;
    CheckCarry carry;
    for (std::size_t index = 0; index < count; ++index) {
      CheckedChunk chunk = handOff.take(index);
      const bool fits =
          chunk.start.linesKnown && chunk.check.end != CheckEnd::UNSURE &&
          !chunk.report->overflowed() && sameCarry(chunk.start.carry, carry);
      StretchCheck check;
      std::uint64_t from = starts[index];
      std::uint64_t linesBefore = chunk.start.linesBefore;
      if (fits) {
        ++done.accepted;
        report.takeStretch(*chunk.report);
        taken += chunk.report->taken();
        check = std::move(chunk.check);
        handOff.giveBack(chunk.report->releaseMemory());
        if (check.end == CheckEnd::AT_STRETCH_END &&
            check.endedAt != shared.endOf(index)) {
          // The chunk's report filled up before its end: the rest of it is
          // checked here.
          ++done.finishedHere;
          addCounts(total, check.counts);
          from = check.endedAt;
          linesBefore = check.linesBefore;
          carry = std::move(check.left);
          check.end = CheckEnd::UNSURE;
        }
      } else if (!chunk.start.linesKnown) {
        break;
      } else {
        ++done.checkedAgain;
      }
      if (check.end == CheckEnd::UNSURE) {
        // A record that runs on behind the chunk is checked on to the end of
        // the file.
        CountFindings into(report, taken);
        StretchPlatform source(platform, file, from);
        check = checkStretch(source, DATA, into, {from, linesBefore, carry},
                             shared.endOf(index), /*runsOn=*/true);
        if (check.end == CheckEnd::UNSURE) break;
      }
      addCounts(total, check.counts);
      if (check.end == CheckEnd::FINISHED) return total;
      carry = std::move(check.left);
      known.learn(carry);
    }
  }
  // Only the findings already reported are certain: the check of the whole
  // file from its start gives the rest, once the threads have ended and the
  // memory of their chunks is given back.
  platform.releaseFreedMemory();
  done.fromTheStart = true;
  SkipFindings rest(report, taken);
  StretchPlatform source(platform, file, 0);
  return checkFile(source, DATA, rest);
}

}  // namespace tervix
