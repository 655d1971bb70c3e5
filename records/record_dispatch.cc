// One record read by the record walk into a RecordRead, and written again.
#include "records/record_dispatch.h"

#include "records/listers.h"
#include "records/record_source.h"

namespace tervix {
namespace {

// Keeps each record's fields; the checker looks at every value.
class KeepFields final : public RecordHandler {
 public:
  explicit KeepFields(RecordFields& fields) : fields_(fields) {}

  // readRecordFieldsAllShown does not ask this, but it requires a handler that would answer true
  // for every kind.
  bool valuesShown(RecordKind) const override { return true; }
  void collection(const CollectionRecord& record) override { keep(record); }
  void site(const SiteRecord& record) override { keep(record); }
  void orientation(const OrientationRecord& record) override { keep(record); }
  void meanDirection(const MeanDirectionRecord& record) override {
    keep(record);
  }
  void sample(const SampleRecord& record) override { keep(record); }
  void measurement(const MeasurementRecord& record) override { keep(record); }
  void susceptibility(const SusceptibilityRecord& record) override {
    keep(record);
  }
  void anisotropy(const AnisotropyRecord& record) override { keep(record); }
  void direction(const DirectionRecord& record) override { keep(record); }
  // Without this, a foreign or empty tag would leave the previous record's fields beside the new
  // tag and kind.
  void dropped(const RecordTag&) override { fields_.emplace<std::monostate>(); }

 private:
  template <class Fields>
  void keep(const Fields& record) {
    // The alternative is chosen by type, so each record type must stand in RecordFields exactly
    // once; whatever was held before is destroyed.
    fields_.emplace<Fields>(record);
  }

  RecordFields& fields_;
};

// The write part of each kind of fields.
struct WriteFields {
  ListingRun& run;
  // std::visit needs an overload for every alternative, so a type added to RecordFields does not
  // compile until it has one here.
  void operator()(const std::monostate&) const {}
  void operator()(const CollectionRecord& r) const {
    writeCollectionRecord(run, r);
  }
  void operator()(const SiteRecord& r) const { writeSiteRecord(run, r); }
  void operator()(const OrientationRecord& r) const {
    writeOrientationRecord(run, r);
  }
  void operator()(const MeanDirectionRecord& r) const {
    writeMeanDirectionRecord(run, r);
  }
  void operator()(const SampleRecord& r) const { writeSampleRecord(run, r); }
  void operator()(const MeasurementRecord& r) const {
    writeMeasurementRecord(run, r);
  }
  void operator()(const SusceptibilityRecord& r) const {
    writeSusceptibilityRecord(run, r);
  }
  void operator()(const AnisotropyRecord& r) const {
    writeAnisotropyRecord(run, r);
  }
  void operator()(const DirectionRecord& r) const {
    writeDirectionRecord(run, r);
  }
};

}  // namespace

void readRecord(TracedRecordSource& source, RecordRead& record) {
  const RecordTag tag = readRecordTag(source);
  // Copies the text, which points into the local tag.
  record.tag.assign(tag.text());
  record.kind = tag.kind();
  KeepFields keep(record.fields);
  // The handler is called only once the read part has returned, so a stop leaves the earlier
  // record's fields next to the new tag and kind.
  readRecordFieldsAllShown(source, tag, keep);
}

void writeRecord(ListingRun& run, const RecordRead& record) {
  // Picks the write part by the alternative held, not by record.kind.
  std::visit(WriteFields{run}, record.fields);
}

}  // namespace tervix
