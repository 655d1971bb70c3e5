// Reads a data file as tervix does, through the same record readers, and
// finds what would make its listing differ from what its writer meant.
#ifndef TERVIX_CHECK_CHECKER_H_
#define TERVIX_CHECK_CHECKER_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check/diagnostics.h"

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

// Checks the data file's bytes. Uses the failure path of the program while
// it runs, and leaves it unset.
CheckResult checkData(std::string_view data);

// The line and column (from 1, in bytes) of each offset of a text; lines
// end at LF.
class TextPositions {
 public:
  explicit TextPositions(std::string_view text);
  struct Position {
    std::uint64_t line;
    std::uint64_t column;
  };
  Position at(std::uint64_t offset) const;

 private:
  std::vector<std::uint64_t> lineStarts_;
};

// What tervix-check prints for a checked file named `name`: one line per
// finding, NAME:LINE:COL: SEVERITY: MESSAGE [NAME-OF-DIAGNOSTIC], then two
// summary lines; with `quiet`, the error lines alone.
std::string formatReport(std::string_view name, std::string_view data,
                         const CheckResult& result, bool quiet);

// 1 when there is an error, else 0.
int checkStatus(const CheckResult& result);

}  // namespace tervix

#endif  // TERVIX_CHECK_CHECKER_H_
