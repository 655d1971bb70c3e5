// Drives a whole run inside the test process on the memory platform.
#ifndef TERVIX_TESTS_RUN_IN_MEMORY_H_
#define TERVIX_TESTS_RUN_IN_MEMORY_H_

#include <string>
#include <string_view>

#include "platform/memory_platform.h"

namespace tervix {

struct RunOutcome {
  int status = -1;      // the exit status
  std::string console;  // everything written on the console
  std::string listing;  // the output file's bytes, or the printed bytes
};

// Runs `commandTail` with the data file "DADOS.DAT" holding `data`; the
// listing is read back from the first word of the tail (or the printer). In
// the test program the same run is repeated through the built tervix on
// real files, and the test fails when the two runs differ in any byte.
RunOutcome runInMemory(std::string_view commandTail, std::string_view data);

// The same on a platform the caller has prepared; `through` is the platform
// the run uses (a wrapper with faults in front of `platform`, say).
RunOutcome runOn(MemoryPlatform& platform, std::string_view commandTail);
RunOutcome runOn(MemoryPlatform& platform, std::string_view commandTail,
                 Platform& through);

// A fuzz input of the whole-run targets: its first line gives the option
// words (bytes 33 to 126 of its first 64, blanks dropped), the rest is the
// data file. The output and data names are fixed, so that every input lists
// into a file.
struct FuzzRun {
  std::string commandTail;
  std::string_view data;
};
FuzzRun fuzzRunOf(std::string_view input);

// The console bytes of a failure report: the message and its address as
// "SSSS:OOOO", between the line ends the report has.
std::string reportText(std::string_view message, std::string_view address);

// The bytes with CR and LF shown as \r and \n, for readable test failures.
std::string visible(std::string_view bytes);

}  // namespace tervix

#endif  // TERVIX_TESTS_RUN_IN_MEMORY_H_
