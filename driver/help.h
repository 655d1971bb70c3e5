// The answer to --help and -h.
#ifndef TERVIX_DRIVER_HELP_H_
#define TERVIX_DRIVER_HELP_H_

#include <string_view>

namespace tervix {

// What tervix does, its synopsis, each option word with what it lists, the
// rules that surprise one line each, the exit status and where to read more.
// Its lines end in LF alone and fit a terminal of 80 columns: the text is
// read on a screen, through a pager or grep, and never printed.
std::string_view helpText();

}  // namespace tervix

#endif  // TERVIX_DRIVER_HELP_H_
