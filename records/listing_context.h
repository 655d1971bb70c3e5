// What one record leaves for the records after it.
#ifndef TERVIX_RECORDS_LISTING_CONTEXT_H_
#define TERVIX_RECORDS_LISTING_CONTEXT_H_

#include <string>

#include "listing/number_text.h"

namespace tervix {

// Set whenever its record is read, listed or not; never reset.
struct ListingContext {
  std::string collectionCode;  // COL records
  float siteNumber = 0.0f;     // SIT records, degrees for the coordinates
  float siteLatitude = 0.0f;
  float siteLongitude = 0.0f;
  std::string blockId;   // BLO, BPB, CIL and BPC records
  std::string sampleId;  // AMO records

  // The compactNumber text of the block number, formed from `identifier`:
  // lines show the block number of the current block many times over, and
  // forming it anew for each would parse the same text again and again.
  struct BlockNumberMemo {
    bool known = false;
    std::string identifier;
    ShortText text;
  };
  mutable BlockNumberMemo blockNumberMemo;
};

}  // namespace tervix

#endif  // TERVIX_RECORDS_LISTING_CONTEXT_H_
