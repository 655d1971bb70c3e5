// The walk over the data file: each record by the read part of its kind and
// then by its write part with every option word given, into a listing that
// is dropped, so that the walk stops exactly where tervix with every option
// word stops. The records are grouped into sites and samples on the way.
#include "plot/collection.h"

#include <cstdlib>
#include <utility>
#include <variant>

#include "datafile/field_reader.h"
#include "datafile/number_value.h"
#include "listing/discarded_output.h"
#include "listing/listing_writer.h"
#include "records/listers.h"
#include "records/listing_context.h"
#include "records/record_dispatch.h"
#include "records/record_source.h"

namespace tervix {
namespace {

// Every option word, so that every write part runs and stops where it would.
constexpr std::string_view EVERY_OPTION_WORD =
    "SIT BLO CIL MED POL AMO MRN SUS ANI DIR";

class Grouping {
 public:
  explicit Grouping(CollectionVisitor* visitor) : visitor_(visitor) {}

  void take(const RecordRead& record, const ListingContext& context) {
    switch (record.kind) {
      case RecordKind::SITE:
        endSample();
        endSite();
        startSite(std::get<SiteRecord>(record.fields), context);
        return;
      case RecordKind::ORIENTATION:
        endSample();
        return;
      case RecordKind::SAMPLE:
        endSample();
        startSample(context);
        return;
      case RecordKind::MEASUREMENT:
        if (inSample_) addStep(std::get<MeasurementRecord>(record.fields));
        return;
      case RecordKind::DIRECTION:
        addDirection(std::get<DirectionRecord>(record.fields), context);
        return;
      case RecordKind::MEAN_DIRECTION:
        if (inSite_) addMean(std::get<MeanDirectionRecord>(record.fields));
        return;
      default:
        return;
    }
  }

  void end() {
    endSample();
    endSite();
  }

 private:
  void startSite(const SiteRecord& record, const ListingContext& context) {
    site_ = SiteData{};
    inSite_ = true;
    site_.ordinal = ++sites_;
    site_.number = context.siteNumber;
    site_.latitude = record.latitude;
    site_.longitude = record.longitude;
    site_.dipoleInclination = record.dipoleInclination;
  }

  void endSite() {
    if (inSite_ && visitor_ != nullptr) visitor_->site(site_);
    inSite_ = false;
  }

  void startSample(const ListingContext& context) {
    sample_ = SampleData{};
    inSample_ = true;
    sample_.ordinal = ++samples_;
    sample_.siteOrdinal = inSite_ ? site_.ordinal : 0;
    sample_.siteNumber = inSite_ ? site_.number : 0.0f;
    sample_.blockId = context.blockId();
    sample_.sampleId = context.sampleId();
    // Every AMO record was just listed, which formed its label.
    sample_.label = context.collectionCode + context.sampleLabelMemo.label;
    sample_.collectionCode = context.collectionCode;
  }

  void endSample() {
    if (inSample_ && visitor_ != nullptr) visitor_->sample(sample_);
    inSample_ = false;
  }

  void addStep(const MeasurementRecord& record) {
    DemagnetisationStep step;
    step.stepText = record.stepText;
    // The read part converted this text already, so this cannot stop.
    step.step = numberValue(record.stepText, sites::LAV_STEP_VALUE);
    step.direction = {record.declination, record.inclination};
    step.intensity = record.intensity;
    sample_.steps.push_back(std::move(step));
  }

  void addDirection(const DirectionRecord& record,
                    const ListingContext& context) {
    Direction direction{record.declination, record.inclination};
    if (inSample_) sample_.directions.push_back(direction);
    if (!inSite_) return;
    // The DIR line was just listed, which formed the sample's label.
    site_.directions.push_back(
        {direction, record.mad,
         inSample_ ? sample_.label
                   : context.collectionCode + context.sampleLabelMemo.label});
  }

  void addMean(const MeanDirectionRecord& record) {
    site_.means.push_back({{record.declination, record.inclination},
                           record.mad,
                           {record.pole.latitude, record.pole.longitude},
                           record.trailingText});
  }

  CollectionVisitor* visitor_;
  SiteData site_;
  bool inSite_ = false;
  SampleData sample_;
  bool inSample_ = false;
  std::size_t sites_ = 0;
  std::size_t samples_ = 0;
};

ReadingStop stopOf(const Failure& failure, const FieldTrace& trace,
                   const RecordRead& record, std::uint64_t consumed) {
  ReadingStop stop;
  stop.failure = failure;
  const std::vector<TracedRequest>& requests = trace.requests;
  if (requests.empty()) {
    // The test for the end of the data itself failed.
    stop.offset = consumed;
    return stop;
  }
  bool tagFailed = requests.size() == 1 && failure.site == sites::RECORD_TAG;
  stop.tag = tagFailed ? std::string() : record.tag;
  stop.offset = requests.front().offset;
  if (failure.kind == FailureKind::INPUT_PAST_END_OF_FILE) {
    stop.endOfFileBlanks = tagFailed;
    stop.fieldFailed = tagFailed;
    return stop;
  }
  for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
    if (it->site == failure.site) {
      stop.offset = it->offset;
      stop.fieldFailed = true;
      break;
    }
  }
  return stop;
}

}  // namespace

std::optional<ReadingStop> walkCollection(Platform& platform, FileHandle file,
                                          CollectionVisitor* visitor) {
  StopAsValue stopAsValue;
  // The listing of the walk: every byte is taken and dropped.
  DiscardedOutput dropped;
  ListingWriter writer(dropped, DiscardedOutput::HANDLE, OutputKind::FILE);
  FieldReader reader(platform, file);
  ListingContext context;
  OptionSet options(EVERY_OPTION_WORD);
  ListingRun run{reader, writer, context, options};
  FieldTrace trace;
  TracedRecordSource source(reader, context, trace);
  RecordRead record;
  Grouping grouping(visitor);
  // The one place of the program where a stop becomes a value.
  try {
    for (;;) {
      // Cleared first, so that a stop of the end test finds no request.
      trace.requests.clear();
      if (reader.atEndOfData(sites::RECORD_END_TEST)) break;
      readRecord(source, record);
      writeRecord(run, record);
      grouping.take(record, context);
    }
  } catch (const Stopped& stopped) {
    return stopOf(stopped.failure, trace, record, reader.bytesConsumed());
  }
  grouping.end();
  return std::nullopt;
}

}  // namespace tervix
