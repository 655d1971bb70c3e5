// The usage line and the --help text of tervix-check.
#ifndef TERVIX_CHECK_HELP_H_
#define TERVIX_CHECK_HELP_H_

#include <string>
#include <string_view>

namespace tervix {

constexpr std::string_view USAGE =
    "Usage: tervix-check [--quiet] [--strict] [--ignore NAME,...] "
    "[--only NAME,...] [--max-findings N] DATAFILE";

// What the program does, its output and exit status, and each diagnostic
// with its explanation, an example data file and what the check says of it.
std::string helpText();

}  // namespace tervix

#endif  // TERVIX_CHECK_HELP_H_
