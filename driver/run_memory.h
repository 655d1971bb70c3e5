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

}  // namespace tervix

#endif  // TERVIX_DRIVER_RUN_MEMORY_H_
