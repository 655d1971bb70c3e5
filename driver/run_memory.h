// The memory a run needs, asked for before any file is touched.
#ifndef TERVIX_DRIVER_RUN_MEMORY_H_
#define TERVIX_DRIVER_RUN_MEMORY_H_

#include "base/failure.h"

namespace tervix {

// Makes sure that the blocks and texts of a run fit into the memory; stops
// with OUT_OF_STRING_SPACE at sites::RUN_MEMORY when they do not. From then
// on a request for memory that fails stops the run the same way, instead of
// ending the program without a message.
void reserveRunMemory();

// For its lifetime, memory that cannot be had on this thread is reported to
// the code that asked for it as the standard library reports it (a null
// pointer from a nothrow new, std::bad_alloc otherwise), not as a stop: the
// parallel run's buffers, threads and workers can do without it, and the
// run then goes on on one thread. The reserve is left alone meanwhile.
class MemoryMayRunShort {
 public:
  MemoryMayRunShort();
  MemoryMayRunShort(const MemoryMayRunShort&) = delete;
  MemoryMayRunShort& operator=(const MemoryMayRunShort&) = delete;
  ~MemoryMayRunShort();

 private:
  bool previous_;
};

}  // namespace tervix

#endif  // TERVIX_DRIVER_RUN_MEMORY_H_
