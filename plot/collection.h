// The collection as the plots see it: the data file read record by record
// exactly as tervix reads it with every option word, grouped into sites and
// samples that are handed on one at a time, so that memory holds one site
// and one sample, never the file.
#ifndef TERVIX_PLOT_COLLECTION_H_
#define TERVIX_PLOT_COLLECTION_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/failure.h"
#include "base/stop.h"
#include "platform/platform.h"
#include "plot/geometry.h"

namespace tervix {

// A DIR record: one sample direction of its site.
struct SampleDirection {
  Direction direction;
  float mad = 0.0f;
  std::string label;  // the sample it follows, as tervix labels it
};

// A MED record: the site mean stored in the file, and the pole tervix
// computes for it at the site.
struct StoredMean {
  Direction direction;
  float mad = 0.0f;
  PolePosition pole;
  std::string text;
};

// A SIT record and everything up to the next one.
struct SiteData {
  std::size_t ordinal = 0;  // 1 for the file's first SIT record
  float number = 0.0f;
  float latitude = 0.0f;
  float longitude = 0.0f;
  float dipoleInclination = 0.0f;
  std::vector<SampleDirection> directions;
  std::vector<StoredMean> means;
};

// One LAV record of a sample.
struct DemagnetisationStep {
  std::string stepText;
  long double step = 0.0L;  // the number value of the step text
  Direction direction;
  long double intensity = 0.0L;
};

// An AMO record and the LAV, SUS, ANI and DIR records behind it, up to the
// next AMO, orientation or SIT record.
struct SampleData {
  std::size_t ordinal = 0;      // 1 for the file's first AMO record
  std::size_t siteOrdinal = 0;  // 0 before the first SIT record
  float siteNumber = 0.0f;
  std::string blockId;
  std::string sampleId;
  // As tervix labels it: collection code, block number, "-", sample.
  std::string label;
  std::string collectionCode;
  std::vector<DemagnetisationStep> steps;
  std::vector<Direction> directions;  // its DIR records
};

// Receives each site and each sample once it is complete, in file order; a
// sample ends before the SIT record that ends its site.
class CollectionVisitor {
 public:
  virtual ~CollectionVisitor() = default;
  virtual void site(const SiteData& site) = 0;
  virtual void sample(const SampleData& sample) = 0;
};

// Where and why tervix stops on the data file.
struct ReadingStop {
  Failure failure;
  // Offset in the data file of the request that stopped (or of the record,
  // when the stop came from a value worked out from it); blanks in front of
  // a field are not skipped yet.
  std::uint64_t offset = 0;
  std::string tag;               // the record's, upper-cased
  bool fieldFailed = false;      // the stop came in a request of the record
  bool endOfFileBlanks = false;  // the file ends in blanks after a line end
};

// Reads the open data file `file` (the walk closes it) through `platform`,
// handing sites and samples to `visitor` when it is not null. Empty when the
// file is read to its end; the stop otherwise, with nothing handed on for
// the record that stopped.
std::optional<ReadingStop> walkCollection(Platform& platform, FileHandle file,
                                          CollectionVisitor* visitor);

}  // namespace tervix

#endif  // TERVIX_PLOT_COLLECTION_H_
