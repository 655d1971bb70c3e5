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
#include "records/listing_context.h"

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
  // True when the sink would take little more: the check of a stretch then
  // ends at the next record that starts behind a CR LF.
  virtual bool nearlyFull() const { return false; }
  // True when the sink takes no more: the check of a stretch then ends.
  virtual bool full() const { return false; }

 protected:
  ~FindingSink() = default;
};

// Checks the data file open as `file` on `platform`, reading it as tervix
// reads it, in blocks; closes it. Memory stays bounded whatever the file
// holds: only the bytes of the current record are kept.
RecordCounts checkFile(Platform& platform, FileHandle file, FindingSink& sink);

// What the records before a point of the data file leave behind that the
// check of the records from there on depends on, besides their bytes.
struct CheckCarry {
  ListingContext context;
  // The command lines under which tervix has not stopped yet.
  CommandLines running = CommandLines().set();
  // The line of the orientation record that set the block identifier.
  std::uint64_t blockIdLine = 0;
  bool collectionRead = false;
  bool collectionMissingReported = false;
  bool siteSeen = false;
  bool orientationSeen = false;
  bool sampleSeen = false;
  bool lfLineSeen = false;
  // The fields are separated by another character than the comma.
  bool foreignSeparator = false;
};
bool sameCarry(const CheckCarry& a, const CheckCarry& b);

// A point where a check may start: behind a line end, where a record starts,
// with the lines of the data before it and what they left.
struct CheckFrom {
  std::uint64_t offset = 0;
  std::uint64_t linesBefore = 0;
  CheckCarry carry;
};

enum class CheckEnd {
  // The check came to its end, as the check of the whole file does from the
  // same point.
  FINISHED,
  // A record starts at the end of the stretch, and every record before it
  // was checked.
  AT_STRETCH_END,
  // What would follow depends on how the file was read (or a record ran on
  // behind the stretch): only the findings already taken are those of the
  // whole file's check.
  UNSURE,
};

struct StretchCheck {
  CheckEnd end = CheckEnd::UNSURE;
  // For AT_STRETCH_END: where the stretch's check ended, the stretch's end
  // or, when the sink was nearly full, a record's start before it behind a
  // CR LF; and the lines of the data before that point.
  std::uint64_t endedAt = 0;
  std::uint64_t linesBefore = 0;
  RecordCounts counts;  // of the records checked
  CheckCarry left;      // what the records checked leave
};

// Checks the data file from `from` up to the first record that starts at or
// behind `to` (or to its end), reading it through `platform`, which gives
// the bytes from `from.offset` on; closes `file`. The findings are those
// the check of the whole file makes from that point with that carry. A sink
// that is nearly full may end it early, at a point where a check may start.
// When
// `runsOn`, a check that reaches `to` other than at the end of a line and a
// record goes on to the end of the file.
StretchCheck checkStretch(Platform& platform, FileHandle file,
                          FindingSink& sink, const CheckFrom& from,
                          std::uint64_t to, bool runsOn = false);

struct CheckResult {
  // By offset; findings at one offset in the order they were made.
  std::vector<Diagnostic> diagnostics;
  RecordCounts counts;
};

// Checks the data file's bytes, held in memory, and collects the findings.
CheckResult checkData(std::string_view data);

}  // namespace tervix

#endif  // TERVIX_CHECK_CHECKER_H_
