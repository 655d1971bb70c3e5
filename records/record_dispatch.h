// One whole record read into a value, for a program that keeps it (the
// checker, the plot program): its tag, its kind and its fields, read by the
// record walk, and written again through its kind's write part.
#ifndef TERVIX_RECORDS_RECORD_DISPATCH_H_
#define TERVIX_RECORDS_RECORD_DISPATCH_H_

#include <string>
#include <variant>

#include "records/record_fields.h"
#include "records/record_walk.h"

namespace tervix {

struct ListingRun;

using TracedRecordSource = BasicRecordSource<true>;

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

// The write part of the record's kind, on its fields as read; nothing for a
// foreign or an empty tag. Stops as the write parts do.
void writeRecord(ListingRun& run, const RecordRead& record);

}  // namespace tervix

#endif  // TERVIX_RECORDS_RECORD_DISPATCH_H_
