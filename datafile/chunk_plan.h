// How a data file is cut for a run on several threads: how many threads,
// where each chunk starts (behind a line end), and the last records before
// a chunk that leave the context it starts from, found by a bounded look
// back. Nothing here is certain: a run that uses it checks each chunk
// against what the run on one thread reaches.
#ifndef TERVIX_DATAFILE_CHUNK_PLAN_H_
#define TERVIX_DATAFILE_CHUNK_PLAN_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace tervix {

// The most a chunk may hold before it is moved to the next line end.
constexpr std::size_t MAX_CHUNK_BYTES = std::size_t{4} << 20;
// The look back reads the chunk before a piece of this size at a time.
constexpr std::size_t LOOK_PIECE = std::size_t{1} << 16;

struct ParallelPlan {
  // Threads; a plan of one runs on the one thread.
  unsigned workers = 1;
  // The chunk size before it is moved to the next line end.
  std::size_t chunkBytes = std::size_t{1} << 20;
  // Smaller data files are read on the one thread.
  std::uint64_t smallestFile = std::uint64_t{4} << 20;
  // Chunks start anywhere, not only behind a line end (for tests: the
  // result is the same, only slower).
  bool chunksAnywhere = false;
};

// The plan the environment asks for, from `defaults`: TERVIX_JOBS threads
// when it holds a positive number, else as many as the cores the program
// may run on. For tests, TERVIX_CHUNK_BYTES sets the chunk size and cuts
// files of any size, and TERVIX_CHUNK_SPLIT=ANY lets chunks start anywhere.
ParallelPlan parallelPlan(Platform& platform, ParallelPlan defaults = {});

// Reads `size` bytes at `offset`, fewer at the end of the file; nothing when
// the file cannot be read.
std::optional<std::size_t> readFully(Platform& platform, FileHandle file,
                                     std::uint64_t offset, char* buffer,
                                     std::size_t size);

// The chunks' starts in a file of `size` bytes: the first at 0, each other
// behind the first CR LF at or after a multiple of the chunk size (or at the
// multiple itself when chunks start anywhere). A multiple with no line end
// soon after it starts no chunk.
std::vector<std::uint64_t> chunkStarts(Platform& platform, FileHandle file,
                                       std::uint64_t size,
                                       const ParallelPlan& plan);

// The kinds of records that leave the context, in the order of `found`.
enum class ContextKind { COLLECTION, SITE, ORIENTATION, SAMPLE };

// The last line of each context kind in the data file from `from` to `to`,
// in file order, each with a line end; read backwards a piece at a time
// into `piece` (LOOK_PIECE bytes) until each kind is found. A line longer
// than a piece is passed over. When given, `found` holds where each kind's
// line starts in the file.
std::string contextLines(Platform& platform, FileHandle file,
                         std::uint64_t from, std::uint64_t to, char* piece,
                         std::optional<std::uint64_t> (*found)[4] = nullptr);

}  // namespace tervix

#endif  // TERVIX_DATAFILE_CHUNK_PLAN_H_
