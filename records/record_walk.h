// The record walk: the tag made from each record's first field, the kind it
// names, and the record's fields, read by the read part of that kind and
// handed to the program that walks the data file (the listing, the checker,
// the plot program). The one place where a tag decides what is read: a new
// record kind gets its tag and its case in record_walk.cc, its read part in
// record_fields.h and its call here in RecordHandler.
#ifndef TERVIX_RECORDS_RECORD_WALK_H_
#define TERVIX_RECORDS_RECORD_WALK_H_

#include <cstdint>
#include <string_view>

#include "records/record_fields.h"

namespace tervix {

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

// The tag of a record: the first three bytes of its first field (the whole
// field when it is shorter), the letters a to z upper-cased.
class RecordTag {
 public:
  // The empty tag.
  RecordTag() = default;
  explicit RecordTag(std::string_view firstField);
  // Three capitals packed first byte lowest, as FieldReader::readCapitalTag
  // gives them: already a tag.
  static RecordTag ofCapitals(std::uint32_t letters);

  std::string_view text() const { return {bytes_, size_}; }

  // The kind the tag names, by exact comparison with the known tags.
  RecordKind kind() const;

 private:
  char bytes_[3] = {};
  std::uint8_t size_ = 0;
};

// What a program does with each record the walk reads: one call per record,
// once its read part has read all its fields and updated the
// ListingContext. A stop inside a record's fields comes before the call.
class RecordHandler {
 public:
  virtual ~RecordHandler() = default;

  // Whether the handler uses the derived values of a SIT record (its dipole
  // inclination) or a MED record (its pole), or the values of a LAV, SUS or
  // ANI record (`kind`) with a zero step. On the listing's source a value
  // not used is not worked out where it cannot stop the run (it reads as
  // zero). On the listing's source (RecordSource) a handler gets
  // a step-zero record's values only then, and a record whose step is plain
  // and whose values it would not get may pass by without a call; the
  // checker's traced source hands over every record with all its values.
  virtual bool valuesShown(RecordKind kind) const = 0;

  virtual void collection(const CollectionRecord& record) = 0;
  virtual void site(const SiteRecord& record) = 0;
  virtual void orientation(const OrientationRecord& record) = 0;
  virtual void meanDirection(const MeanDirectionRecord& record) = 0;
  virtual void sample(const SampleRecord& record) = 0;
  virtual void measurement(const MeasurementRecord& record) = 0;
  virtual void susceptibility(const SusceptibilityRecord& record) = 0;
  virtual void anisotropy(const AnisotropyRecord& record) = 0;
  virtual void direction(const DirectionRecord& record) = 0;
  // A foreign record, whose rest of line the walk has read and dropped, or
  // the empty tag.
  virtual void dropped(const RecordTag& tag) = 0;
};

// The next record's first field, as its tag. Call it only when the data is
// not at its end. Stops with INPUT_PAST_END_OF_FILE when only blanks are
// left, and as readTextField does.
template <bool TRACED>
RecordTag readRecordTag(BasicRecordSource<TRACED>& source);

// The rest of the record whose tag was just read: its fields by the read
// part of its kind, then the handler's call; a foreign record's rest of line
// is read and dropped (when its tag ended its line, that is the whole next
// line). On the listing's source a run of LAV records that the handler has
// no use for is passed over in one go, up to the next record it gets or
// the next other tag. Stops as the read parts do.
template <bool TRACED>
void readRecordFields(BasicRecordSource<TRACED>& source, const RecordTag& tag,
                      RecordHandler& handler);

// readRecordFields for a handler that shows every value (its valuesShown is
// true for each kind), which is then not asked at each record.
template <bool TRACED>
void readRecordFieldsAllShown(BasicRecordSource<TRACED>& source,
                              const RecordTag& tag, RecordHandler& handler);

// Every record from the current one to the end of the data.
template <bool TRACED>
void walkRecords(BasicRecordSource<TRACED>& source, RecordHandler& handler);

}  // namespace tervix

#endif  // TERVIX_RECORDS_RECORD_WALK_H_
