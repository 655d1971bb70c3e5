// The rules by which tervix names a file: which names it refuses before the
// system is asked, and how it spells a name for this system. tervix and
// tervix-check open their files by these rules alike.
#ifndef TERVIX_RECORDS_FILE_NAMES_H_
#define TERVIX_RECORDS_FILE_NAMES_H_

#include <optional>
#include <string>
#include <string_view>

#include "base/failure.h"

namespace tervix {

// The failure that opening a file of this name gives before the system is
// asked: an empty name, a forbidden character, a drive letter.
std::optional<FailureKind> fileNameFault(std::string_view name);

// The name as this system spells it: a backslash separates directories.
std::string systemFileName(std::string_view name);

}  // namespace tervix

#endif  // TERVIX_RECORDS_FILE_NAMES_H_
