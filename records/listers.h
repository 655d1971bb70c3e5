// The write parts of the record kinds: each writes the lines of a record
// that its read part (record_fields.h) has read whole, as the option words
// of the command text ask; the record walk (record_walk.h) brings them.
#ifndef TERVIX_RECORDS_LISTERS_H_
#define TERVIX_RECORDS_LISTERS_H_

#include <array>
#include <cstddef>
#include <string_view>

#include "records/listing_context.h"
#include "records/record_fields.h"

namespace tervix {

class FieldReader;
class ListingWriter;

// The ten option words of the usage line.
enum class OptionWord { SIT, BLO, CIL, MED, POL, AMO, MRN, SUS, ANI, DIR };
constexpr std::size_t OPTION_WORD_COUNT = 10;

// Which option words the command text holds: a word is given when it occurs
// anywhere in the text, file names included, byte for byte.
class OptionSet {
 public:
  explicit OptionSet(std::string_view commandText);
  bool given(OptionWord word) const {
    return given_[static_cast<std::size_t>(word)];
  }

 private:
  std::array<bool, OPTION_WORD_COUNT> given_{};
};

// Everything a lister works with.
struct ListingRun {
  FieldReader& reader;
  ListingWriter& writer;
  ListingContext& context;
  const OptionSet& options;
};

// The write parts: the option test and the lines of a record already read.
// The context is the one its read part left. They stop only as the writer
// and the conversions of the listed values do.
void writeCollectionRecord(ListingRun& run, const CollectionRecord& record);
void writeSiteRecord(ListingRun& run, const SiteRecord& record);
void writeOrientationRecord(ListingRun& run, const OrientationRecord& record);
void writeMeanDirectionRecord(ListingRun& run,
                              const MeanDirectionRecord& record);
void writeSampleRecord(ListingRun& run, const SampleRecord& record);
void writeMeasurementRecord(ListingRun& run, const MeasurementRecord& record);
void writeSusceptibilityRecord(ListingRun& run,
                               const SusceptibilityRecord& record);
void writeAnisotropyRecord(ListingRun& run, const AnisotropyRecord& record);
void writeDirectionRecord(ListingRun& run, const DirectionRecord& record);

}  // namespace tervix

#endif  // TERVIX_RECORDS_LISTERS_H_
