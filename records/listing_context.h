// What one record leaves for the records after it.
#ifndef TERVIX_RECORDS_LISTING_CONTEXT_H_
#define TERVIX_RECORDS_LISTING_CONTEXT_H_

#include <string>

namespace tervix {

// Set whenever its record is read, listed or not; never reset.
struct ListingContext {
  std::string collectionCode;  // COL records
  float siteNumber = 0.0f;     // SIT records, degrees for the coordinates
  float siteLatitude = 0.0f;
  float siteLongitude = 0.0f;
  std::string blockId;   // BLO, BPB, CIL and BPC records
  std::string sampleId;  // AMO records
};

}  // namespace tervix

#endif  // TERVIX_RECORDS_LISTING_CONTEXT_H_
