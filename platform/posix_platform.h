// The platform of a POSIX system: files, the terminal, and the print spooler.
#ifndef TERVIX_PLATFORM_POSIX_PLATFORM_H_
#define TERVIX_PLATFORM_POSIX_PLATFORM_H_

#include <memory>

#include "platform/platform.h"

namespace tervix {

// Opens /dev/null as each of the standard input, output and error that is
// closed, decides at once whether a person is watching (standard input and
// output both terminals), and ignores SIGPIPE and SIGXFSZ so that a spooler
// that quits or a file-size limit come back as write failures.
std::unique_ptr<Platform> makePosixPlatform();

// Whether the standard output was closed when the platform was made: a
// program whose output is its report cannot write it there.
bool standardOutputClosedAtStart();

}  // namespace tervix

#endif  // TERVIX_PLATFORM_POSIX_PLATFORM_H_
