// What a record's read part reads from: the data file, the ListingContext it
// updates, and, for the checker, a trace of where each request began.
#ifndef TERVIX_RECORDS_RECORD_SOURCE_H_
#define TERVIX_RECORDS_RECORD_SOURCE_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/failure.h"
#include "datafile/field_reader.h"
#include "records/listing_context.h"

namespace tervix {

// The four ways a read part asks the data file for bytes.
enum class RequestKind : std::uint8_t { TEXT, NUMBER, DEGREE_TEXT, LINE };

// One request of a record: how many bytes of the data file had been consumed
// before it, so where it began, and the failure site it reads with (each
// field of each record kind has its own).
struct TracedRequest {
  RequestKind kind;
  FailureSite site;
  std::uint64_t offset;
  float number = 0.0f;  // a number field's value, once it has been read
  // False for a number field passed over unconverted (see listedNumber),
  // whose number is then 0.
  bool converted = true;
};

// The requests of the records read so far, in the order they were made.
struct FieldTrace {
  std::vector<TracedRequest> requests;
  // Whether listedNumber works out its values. A caller that has no use for
  // them (the checker, which has no check on them) clears it.
  bool convertsListedValues = true;
};

// Forwards each request to the FieldReader unchanged. The traced source
// notes each request in a FieldTrace first; the listing's source has no
// trace, and its notes compile to nothing.
template <bool TRACED>
class BasicRecordSource {
 public:
  BasicRecordSource(FieldReader& reader,
                    ListingContext& context) requires(!TRACED)
      : reader_(reader), context_(context), trace_(nullptr) {}
  BasicRecordSource(FieldReader& reader, ListingContext& context,
                    FieldTrace& trace) requires(TRACED)
      : reader_(reader), context_(context), trace_(&trace) {}

  FieldReader& reader() { return reader_; }
  ListingContext& context() { return context_; }

  // Notes a request that the caller then makes itself (a degree text, read
  // byte by byte).
  void note(RequestKind kind, FailureSite site) {
    if constexpr (TRACED) {
      trace_->requests.push_back({kind, site, reader_.bytesConsumed()});
    }
  }

  std::string_view text(FailureSite site) {
    note(RequestKind::TEXT, site);
    return reader_.readTextField(site);
  }

  float number(FailureSite site) {
    note(RequestKind::NUMBER, site);
    float value = reader_.readNumberField(site);
    if constexpr (TRACED) trace_->requests.back().number = value;
    return value;
  }

  // A number field whose value goes only into its record's listing line,
  // behind the line's sample label, and into no other value: read as
  // number() does. On a traced source whose trace does not convert such
  // values, a field whose text cannot fail is passed over unconverted,
  // consuming what number() would consume, and reads as 0.
  float listedNumber(FailureSite site) {
    if constexpr (TRACED) {
      if (!trace_->convertsListedValues) {
        note(RequestKind::NUMBER, site);
        if (reader_.skipPlainNumberField()) {
          trace_->requests.back().converted = false;
          return 0.0f;
        }
        float value = reader_.readNumberField(site);
        trace_->requests.back().number = value;
        return value;
      }
    }
    return number(site);
  }

  // A number field whose value the caller does not need; the traced source
  // still notes and reads it as number() does.
  void skipNumber(FailureSite site) {
    if constexpr (TRACED) {
      number(site);
    } else {
      reader_.skipNumberField(site);
    }
  }
  std::string_view line(FailureSite site) {
    note(RequestKind::LINE, site);
    return reader_.readLine(site);
  }

 private:
  FieldReader& reader_;
  ListingContext& context_;
  FieldTrace* trace_;
};

// The listing's source, and the checker's.
using RecordSource = BasicRecordSource<false>;
using TracedRecordSource = BasicRecordSource<true>;

}  // namespace tervix

#endif  // TERVIX_RECORDS_RECORD_SOURCE_H_
