// The check on several threads. The data file is cut into chunks behind
// line ends, as tervix's parallel run cuts it; each worker checks a chunk
// from what the records before it are assumed to leave (found by a bounded
// look back at them) and keeps the chunk's report lines in memory. The
// report takes the chunks in file order, and takes a chunk's lines as they
// are only when the chunk before it ended its last record exactly at its
// start and left what it assumed; any other chunk is checked again from
// the true state. So the report is that of the check on one thread, byte
// for byte, whatever the data file holds.
#ifndef TERVIX_CHECK_PARALLEL_CHECK_H_
#define TERVIX_CHECK_PARALLEL_CHECK_H_

#include <cstddef>
#include <optional>

#include "check/checker.h"
#include "check/report.h"
#include "datafile/chunk_plan.h"
#include "platform/platform.h"

namespace tervix {

// True on a thread that checks chunks: there, memory that cannot be had
// is a failed request (std::bad_alloc), which leaves the chunk to the one
// thread, not a reason to end the check.
bool onCheckingThread();

// The plan the environment asks for (TERVIX_JOBS and the test variables, as
// for tervix), in threads that keep the check's memory bounded; a chunk
// size of 0 leaves it to checkFileInParallel.
ParallelPlan checkPlan(Platform& platform);

// What a check on several threads did with its chunks.
struct ParallelCheckReport {
  std::size_t chunks = 0;
  std::size_t accepted = 0;      // reported as a worker checked them
  std::size_t checkedAgain = 0;  // checked again into the report
  std::size_t finishedHere = 0;  // a worker's report filled up before its
                                 // end: the rest checked into the report
  bool fromTheStart = false;     // checked again from the file's start
};

// Checks the data file `file` as checkFile does, into `report`, on
// plan.workers threads, and gives the counts. Nothing, having read and
// reported nothing, when the check belongs on one thread: a plan of one,
// a file that is not a regular file or is smaller than plan.smallestFile,
// or no thread to be had. Leaves `file` open. Fills `counts` when given.
// The chunks' report lines held in memory take at most `reportBudget`
// bytes all together; a chunk whose share is too small is checked again.
constexpr std::size_t REPORT_BUDGET = std::size_t{5} << 20;

// The chunk size a check on `workers` threads cuts for a report named with
// `nameLength` bytes: the report of a flood of short records, a finding on
// each, fits a chunk's share of `reportBudget`.
std::size_t checkChunkBytes(unsigned workers, std::size_t nameLength,
                            std::size_t reportBudget = REPORT_BUDGET);

std::optional<RecordCounts> checkFileInParallel(
    Platform& platform, FileHandle file, ReportWriter& report,
    const ParallelPlan& plan, ParallelCheckReport* counts = nullptr,
    std::size_t reportBudget = REPORT_BUDGET);

}  // namespace tervix

#endif  // TERVIX_CHECK_PARALLEL_CHECK_H_
