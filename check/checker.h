// Reads a data file as tervix does, through the same record readers, and
// finds what would make its listing differ from what its writer meant.
#ifndef TERVIX_CHECK_CHECKER_H_
#define TERVIX_CHECK_CHECKER_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "check/diagnostics.h"
#include "platform/platform.h"

namespace tervix {

// The record tags the summary counts, in its order.
constexpr std::array<std::string_view, 12> KNOWN_TAGS = {
    "COL", "SIT", "BLO", "BPB", "CIL", "BPC",
    "MED", "AMO", "LAV", "SUS", "ANI", "DIR"};

// What the summary counts besides the findings.
struct RecordCounts {
  // Records read, by KNOWN_TAGS, and those with an unknown tag. A record
  // that the end of the file cut short counts.
  std::array<std::uint64_t, KNOWN_TAGS.size()> records{};
  std::uint64_t foreignRecords = 0;
  // Lines that end in LF alone.
  std::uint64_t lfLines = 0;
};

// Takes each finding as the checker makes it, in the order of their offsets.
// The finding is the checker's again once take returns.
class FindingSink {
 public:
  virtual void take(const Diagnostic& finding) = 0;

 protected:
  ~FindingSink() = default;
};

// Checks the data file open as `file` on `platform`, reading it as tervix
// reads it, in blocks; closes it. Memory stays bounded whatever the file
// holds: only the bytes of the current record are kept.
RecordCounts checkFile(Platform& platform, FileHandle file, FindingSink& sink);

struct CheckResult {
  // By offset; findings at one offset in the order they were made.
  std::vector<Diagnostic> diagnostics;
  RecordCounts counts;
};

// Checks the data file's bytes, held in memory, and collects the findings.
CheckResult checkData(std::string_view data);

}  // namespace tervix

#endif  // TERVIX_CHECK_CHECKER_H_
