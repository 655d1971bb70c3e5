// The tag of a record, and one record read by the read part of its kind.
#include "records/record_dispatch.h"

#include "records/record_source.h"

namespace tervix {

std::string makeRecordTag(std::string_view firstField) {
  std::string tag(firstField.substr(0, 3));
  for (char& c : tag) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
  return tag;
}

RecordKind recordKind(std::string_view tag) {
  if (tag == "COL") return RecordKind::COLLECTION;
  if (tag == "SIT") return RecordKind::SITE;
  if (tag == "BLO" || tag == "BPB" || tag == "CIL" || tag == "BPC") {
    return RecordKind::ORIENTATION;
  }
  if (tag == "MED") return RecordKind::MEAN_DIRECTION;
  if (tag == "AMO") return RecordKind::SAMPLE;
  if (tag == "LAV") return RecordKind::MEASUREMENT;
  if (tag == "SUS") return RecordKind::SUSCEPTIBILITY;
  if (tag == "ANI") return RecordKind::ANISOTROPY;
  if (tag == "DIR") return RecordKind::DIRECTION;
  return tag.empty() ? RecordKind::EMPTY : RecordKind::FOREIGN;
}

void readRecord(TracedRecordSource& source, RecordRead& record) {
  record.tag = makeRecordTag(source.text(sites::RECORD_TAG));
  record.kind = recordKind(record.tag);
  RecordFields& fields = record.fields;
  switch (record.kind) {
    case RecordKind::COLLECTION:
      fields.emplace<CollectionRecord>(readCollectionRecord(source));
      return;
    case RecordKind::SITE:
      fields.emplace<SiteRecord>(readSiteRecord(source));
      return;
    case RecordKind::ORIENTATION:
      fields.emplace<OrientationRecord>(
          readOrientationRecord(source, record.tag));
      return;
    case RecordKind::MEAN_DIRECTION:
      fields.emplace<MeanDirectionRecord>(readMeanDirectionRecord(source));
      return;
    case RecordKind::SAMPLE:
      fields.emplace<SampleRecord>(readSampleRecord(source));
      return;
    case RecordKind::MEASUREMENT:
      fields.emplace<MeasurementRecord>(readMeasurementRecord(source));
      return;
    case RecordKind::SUSCEPTIBILITY:
      fields.emplace<SusceptibilityRecord>(readSusceptibilityRecord(source));
      return;
    case RecordKind::ANISOTROPY:
      fields.emplace<AnisotropyRecord>(readAnisotropyRecord(source));
      return;
    case RecordKind::DIRECTION:
      fields.emplace<DirectionRecord>(readDirectionRecord(source));
      return;
    case RecordKind::FOREIGN:
      // A foreign record is dropped to the end of its line; when its tag
      // ended the line, that is the whole next line.
      source.line(sites::FOREIGN_RECORD_LINE);
      fields.emplace<std::monostate>();
      return;
    case RecordKind::EMPTY:
      // The next field starts a new record.
      fields.emplace<std::monostate>();
      return;
  }
}

}  // namespace tervix
