// tervix's handler of the record walk: the listing.
#include "driver/record_loop.h"

#include "records/listers.h"
#include "records/record_source.h"
#include "records/record_walk.h"

namespace tervix {
namespace {

class Listing final : public RecordHandler {
 public:
  explicit Listing(ListingRun& run) : run_(run) {}

  // A step-zero record is listed under its kind's option word; LAV records
  // under MRN (the word LAV selects nothing).
  bool valuesShown(RecordKind kind) const override {
    switch (kind) {
      // Only the POLO line shows the pole; the MEDIA line shows the
      // direction as read.
      case RecordKind::SITE:
        return run_.options.given(OptionWord::SIT);
      case RecordKind::MEAN_DIRECTION:
        return run_.options.given(OptionWord::POL);
      case RecordKind::MEASUREMENT:
        return run_.options.given(OptionWord::MRN);
      case RecordKind::SUSCEPTIBILITY:
        return run_.options.given(OptionWord::SUS);
      case RecordKind::ANISOTROPY:
        return run_.options.given(OptionWord::ANI);
      default:
        return true;
    }
  }

  void collection(const CollectionRecord& record) override {
    writeCollectionRecord(run_, record);
  }
  void site(const SiteRecord& record) override {
    writeSiteRecord(run_, record);
  }
  void orientation(const OrientationRecord& record) override {
    writeOrientationRecord(run_, record);
  }
  void meanDirection(const MeanDirectionRecord& record) override {
    writeMeanDirectionRecord(run_, record);
  }
  void sample(const SampleRecord& record) override {
    writeSampleRecord(run_, record);
  }
  void measurement(const MeasurementRecord& record) override {
    writeMeasurementRecord(run_, record);
  }
  void susceptibility(const SusceptibilityRecord& record) override {
    writeSusceptibilityRecord(run_, record);
  }
  void anisotropy(const AnisotropyRecord& record) override {
    writeAnisotropyRecord(run_, record);
  }
  void direction(const DirectionRecord& record) override {
    writeDirectionRecord(run_, record);
  }
  void dropped(const RecordTag&) override {}

 private:
  ListingRun& run_;
};

}  // namespace

void listRecords(ListingRun& run) {
  RecordSource source(run.reader, run.context);
  Listing listing(run);
  walkRecords(source, listing);
}

}  // namespace tervix
