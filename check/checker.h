// Reads a data file as tervix does, through the same record readers, and
// finds what would make its listing differ from what its writer meant.
#ifndef TERVIX_CHECK_CHECKER_H_
#define TERVIX_CHECK_CHECKER_H_

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "check/diagnostics.h"
#include "platform/platform.h"

namespace tervix {

// The record tags the summary counts, in its order.
constexpr std::array<std::string_view, 12> KNOWN_TAGS = {
    "COL", "SIT", "BLO", "BPB", "CIL", "BPC",
    "MED", "AMO", "LAV", "SUS", "ANI", "DIR"};

struct CheckResult {
  // By offset; findings at one offset in the order they were made.
  std::vector<Diagnostic> diagnostics;
  // Records read, by KNOWN_TAGS, and those with an unknown tag. A record
  // that the end of the file cut short counts.
  std::array<std::size_t, KNOWN_TAGS.size()> records{};
  std::size_t foreignRecords = 0;
};

// Checks the data file open as `file` on `platform`, reading it as tervix
// reads it; closes it.
CheckResult checkFile(Platform& platform, FileHandle file);

// Checks the data file's bytes, held in memory.
CheckResult checkData(std::string_view data);

}  // namespace tervix

#endif  // TERVIX_CHECK_CHECKER_H_
