// The tervix program: lists a palaeomagnetic data file.
#include <memory>
#include <string>

#include "driver/run.h"
#include "platform/posix_platform.h"

int main(int argc, char** argv) {
  // The command tail is the arguments joined by single blanks.
  std::string commandTail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandTail += ' ';
    commandTail += argv[i];
  }
  std::unique_ptr<tervix::Platform> platform = tervix::makePosixPlatform();
  tervix::runProgram(*platform, commandTail);
}
