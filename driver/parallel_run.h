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

#include "platform/platform.h"

namespace tervix {

struct ListingRun;

struct ParallelPlan {
  // Listing threads; a plan of one lists on the one thread.
  unsigned workers = 1;
  // The chunk size before it is moved to the next line end.
  std::size_t chunkBytes = std::size_t{1} << 20;
  // Smaller data files are listed on the one thread.
  std::uint64_t smallestFile = std::uint64_t{4} << 20;
  // Chunks start anywhere, not only behind a line end (for tests: the
  // result is the same, only slower).
  bool chunksAnywhere = false;
};

// The plan the environment asks for: TERVIX_JOBS listing threads when it
// holds a positive number, else as many as the cores the program may run
// on. For tests, TERVIX_CHUNK_BYTES sets the chunk size and lists files of
// any size in chunks, and TERVIX_CHUNK_SPLIT=ANY lets chunks start anywhere.
ParallelPlan parallelPlan(Platform& platform);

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
