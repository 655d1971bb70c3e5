// The stops of the write parts. A record's lines are written only under its
// option words, and writing them converts values that the read part left
// alone (a block identifier to its block number, an azimuth to a whole
// degree): so whether tervix stops at a record depends on the command line.
// Each record's write part is run against a listing that discards its bytes,
// once for each combination of the option words that select its lines.
#ifndef TERVIX_CHECK_WRITE_STOPS_H_
#define TERVIX_CHECK_WRITE_STOPS_H_

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/failure.h"
#include "check/diagnostics.h"
#include "records/listers.h"
#include "records/record_dispatch.h"

namespace tervix {

class FieldReader;
class ListingWriter;
struct ListingContext;

constexpr OptionMask maskOf(OptionWord word) {
  return static_cast<OptionMask>(1u << static_cast<unsigned>(word));
}

// The option word's text, "SIT" to "DIR".
std::string_view optionWordText(OptionWord word);

// "when AMO is listed", "when MED or POL is listed", "when AMO and BLO are
// listed": the smallest command lines of the set, in words; empty when the
// set holds the command line without option words. Command lines on which
// tervix stopped before are neither here nor there.
std::string whenListed(const CommandLines& lines,
                       const CommandLines& stoppedBefore);

// One way a record's write part stops, and the command lines that meet it.
struct WriteStop {
  Failure failure;
  CommandLines lines;
};

class WriteParts {
 public:
  WriteParts(FieldReader& reader, ListingContext& context);
  WriteParts(const WriteParts&) = delete;
  WriteParts& operator=(const WriteParts&) = delete;
  ~WriteParts();

  // The stops of the record's write part, the context as its read part left
  // it; none for most records.
  std::vector<WriteStop> stopsOf(const RecordRead& record);

 private:
  class Sink;
  // False when no command line can stop the record's write part: the
  // values it converts are far from every bound (the runs decide the rest).
  bool mayStop(const RecordRead& record);

  std::unique_ptr<Sink> sink_;
  std::uint64_t blockChecked_ = 0;
  bool blockNumberStops_ = false;
  std::unique_ptr<ListingWriter> writer_;
  FieldReader& reader_;
  ListingContext& context_;
  const std::vector<OptionSet>& options_;  // by OptionMask
};

}  // namespace tervix

#endif  // TERVIX_CHECK_WRITE_STOPS_H_
