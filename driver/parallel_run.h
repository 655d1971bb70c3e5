// The record loop on several threads. The data file is cut into chunks
// behind line ends; each worker lists a chunk into memory from the context
// that the records before it are assumed to leave, found by a bounded look
// back at them. The writer takes the chunks in file order and accepts one
// only when the chunk before it ended its last record exactly at its start
// and left the context it assumed; any other chunk, and any chunk that
// meets a failure, is listed again from the true state the one before left.
// So the listing, the console and the end of the run are those of the
// sequential run, byte for byte, whatever the data file holds.
#ifndef TERVIX_DRIVER_PARALLEL_RUN_H_
#define TERVIX_DRIVER_PARALLEL_RUN_H_

#include <cstddef>
#include <cstdint>

#include "datafile/chunk_plan.h"
#include "platform/platform.h"

namespace tervix {

struct ListingRun;

// What a parallel run did with its chunks.
struct ParallelReport {
  std::size_t chunks = 0;
  std::size_t accepted = 0;     // written as a worker listed them
  std::size_t listedAgain = 0;  // listed again by the writer
  bool finishedAlone = false;   // the rest listed on the one thread
};

// Lists the records of `dataFile` into `run.writer` as listRecords(run)
// would, on plan.workers threads, and returns true. Returns false having
// read and written nothing when the run belongs on one thread: a plan of
// one worker, a data file that is not a regular file or is smaller than
// plan.smallestFile, or no thread to be had. `run.reader` reads `dataFile`
// and has not read it yet; `run.writer` must write a file, not the printer.
// Stops as listRecords does: with the same failure, at the same record,
// with the same listing written before it. Fills `report` when given.
bool listRecordsInParallel(ListingRun& run, Platform& platform,
                           FileHandle dataFile, const ParallelPlan& plan,
                           ParallelReport* report = nullptr);

}  // namespace tervix

#endif  // TERVIX_DRIVER_PARALLEL_RUN_H_
