// The memory of a run: tried at the start, and a reserve for the stop.
#include "driver/run_memory.h"

#include <cstddef>
#include <new>
#include <utility>

namespace tervix {
namespace {

// The data file's block with its stop maps, the longest text field and the
// listing's block come to about 200 KiB; the rest is room to spare.
constexpr std::size_t RUN_MEMORY = std::size_t{512} << 10;
// Held through the run and given back when memory runs out, so that the
// stop has room for its report.
constexpr std::size_t RESERVE = std::size_t{64} << 10;

char* reserve = nullptr;
thread_local bool mayRunShort = false;

void outOfMemory() {
  // The standard form of a handler that can free nothing: the request fails.
  if (mayRunShort) throw std::bad_alloc();
  if (reserve == nullptr) {
    // The stop itself found no memory: the request fails as it would have.
    std::set_new_handler(nullptr);
    return;
  }
  delete[] std::exchange(reserve, nullptr);
  stopWithFailure(FailureKind::OUT_OF_STRING_SPACE, sites::RUN_MEMORY);
}

}  // namespace

MemoryMayRunShort::MemoryMayRunShort()
    : previous_(std::exchange(mayRunShort, true)) {}

MemoryMayRunShort::~MemoryMayRunShort() { mayRunShort = previous_; }

void reserveRunMemory() {
  // A program that runs several times in one process keeps one reserve.
  if (reserve == nullptr) reserve = new (std::nothrow) char[RESERVE];
  if (reserve == nullptr) {
    stopWithFailure(FailureKind::OUT_OF_STRING_SPACE, sites::RUN_MEMORY);
  }
  // Given back at once: the blocks that the run asks for next take its
  // place.
  char* trial = new (std::nothrow) char[RUN_MEMORY];
  if (trial == nullptr) {
    delete[] std::exchange(reserve, nullptr);
    stopWithFailure(FailureKind::OUT_OF_STRING_SPACE, sites::RUN_MEMORY);
  }
  delete[] trial;
  std::set_new_handler(outOfMemory);
}

}  // namespace tervix
