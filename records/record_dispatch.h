// The record loop's rules, shared by the listing and the checker: the tag
// made from a record's first field, the kind it names, and the reading of
// one whole record by its kind's read part.
#ifndef TERVIX_RECORDS_RECORD_DISPATCH_H_
#define TERVIX_RECORDS_RECORD_DISPATCH_H_

#include <string>
#include <string_view>
#include <variant>

#include "records/record_fields.h"

namespace tervix {

template <bool TRACED>
class BasicRecordSource;
using TracedRecordSource = BasicRecordSource<true>;

// The kinds of record, in the order in which their tags are compared.
enum class RecordKind {
  COLLECTION,      // COL
  SITE,            // SIT
  ORIENTATION,     // BLO, BPB, CIL, BPC
  MEAN_DIRECTION,  // MED
  SAMPLE,          // AMO
  MEASUREMENT,     // LAV
  SUSCEPTIBILITY,  // SUS
  ANISOTROPY,      // ANI
  DIRECTION,       // DIR
  FOREIGN,         // any other tag that is not empty: its line is dropped
  EMPTY,           // the empty tag: nothing more is read
};

// The tag of a record: the first three bytes of its first field, a to z
// upper-cased.
std::string makeRecordTag(std::string_view firstField);

// The kind a tag names, by exact comparison with the known tags.
RecordKind recordKind(std::string_view tag);

// A record's fields as its read part left them; nothing for a foreign or an
// empty tag.
using RecordFields =
    std::variant<std::monostate, CollectionRecord, SiteRecord,
                 OrientationRecord, MeanDirectionRecord, SampleRecord,
                 MeasurementRecord, SusceptibilityRecord, AnisotropyRecord,
                 DirectionRecord>;

struct RecordRead {
  std::string tag;
  RecordKind kind = RecordKind::EMPTY;
  RecordFields fields;
};

// Reads the next record into `record`: its first field, then its fields by
// the read part of its kind; a foreign record's rest of line is read and
// dropped (when its tag ended its line, that is the whole next line). Call
// it only when the data is not at its end. The tag and the kind are set
// before the fields are read, so they tell which record a stop cut short.
// Stops as the read parts do, and with INPUT_PAST_END_OF_FILE when the
// first field or a foreign record's line finds the data ended.
void readRecord(TracedRecordSource& source, RecordRead& record);

}  // namespace tervix

#endif  // TERVIX_RECORDS_RECORD_DISPATCH_H_
