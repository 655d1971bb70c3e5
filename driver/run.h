// A whole run of the program on a platform: start-up, the record loop, the
// end. Returns only by the platform's endProgram.
#ifndef TERVIX_DRIVER_RUN_H_
#define TERVIX_DRIVER_RUN_H_

#include <string_view>

namespace tervix {

class Platform;

// `commandTail` is the program's arguments joined by single blanks.
[[noreturn]] void runProgram(Platform& platform, std::string_view commandTail);

}  // namespace tervix

#endif  // TERVIX_DRIVER_RUN_H_
