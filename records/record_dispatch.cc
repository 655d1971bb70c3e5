// One record read by the record walk into a RecordRead.
#include "records/record_dispatch.h"

#include "records/record_source.h"

namespace tervix {
namespace {

// Keeps each record's fields; the checker looks at every value.
class KeepFields final : public RecordHandler {
 public:
  explicit KeepFields(RecordFields& fields) : fields_(fields) {}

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
  void dropped(const RecordTag&) override { fields_.emplace<std::monostate>(); }

 private:
  template <class Fields>
  void keep(const Fields& record) {
    fields_.emplace<Fields>(record);
  }

  RecordFields& fields_;
};

}  // namespace

void readRecord(TracedRecordSource& source, RecordRead& record) {
  const RecordTag tag = readRecordTag(source);
  record.tag.assign(tag.text());
  record.kind = tag.kind();
  KeepFields keep(record.fields);
  readRecordFieldsAllShown(source, tag, keep);
}

}  // namespace tervix
