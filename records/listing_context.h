// What one record leaves for the records after it.
#ifndef TERVIX_RECORDS_LISTING_CONTEXT_H_
#define TERVIX_RECORDS_LISTING_CONTEXT_H_

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

#include "listing/number_text.h"

namespace tervix {

// Set whenever its record is read, listed or not; never reset.
struct ListingContext {
  std::string collectionCode;  // COL records
  float siteNumber = 0.0f;     // SIT records, degrees for the coordinates
  float siteLatitude = 0.0f;
  float siteLongitude = 0.0f;

  // BLO, BPB, CIL and BPC records.
  const std::string& blockId() const { return blockId_; }
  void setBlockId(std::string_view id) {
    blockId_.assign(id);
    ++blockVersion_;
  }
  // AMO records.
  const std::string& sampleId() const { return sampleId_; }
  void setSampleId(std::string_view id) {
    sampleId_.assign(id);
    ++sampleVersion_;
  }
  // Grow each time the identifier is set, so that what is formed from it
  // can be kept until it changes.
  std::uint64_t blockVersion() const { return blockVersion_; }
  std::uint64_t sampleVersion() const { return sampleVersion_; }

  // The sample label's texts as last formed, and the versions they were
  // formed from (0: never): lines show the label of the current sample many
  // times over, and forming the block number anew for each would parse the
  // same text again and again.
  struct SampleLabelMemo {
    std::uint64_t blockVersion = 0;
    ShortText blockNumber;
    std::uint64_t sampleVersion = 0;
    std::string label;  // the block number, "-" and the sample identifier
  };
  mutable SampleLabelMemo sampleLabelMemo;

 private:
  std::string blockId_;
  std::string sampleId_;
  std::uint64_t blockVersion_ = 1;
  std::uint64_t sampleVersion_ = 1;
};

// The same context bit for bit: a zero's sign shows in the listing. What is
// kept only to be formed faster is left out.
inline bool sameContext(const ListingContext& a, const ListingContext& b) {
  return a.collectionCode == b.collectionCode &&
         std::bit_cast<std::uint32_t>(a.siteNumber) ==
             std::bit_cast<std::uint32_t>(b.siteNumber) &&
         std::bit_cast<std::uint32_t>(a.siteLatitude) ==
             std::bit_cast<std::uint32_t>(b.siteLatitude) &&
         std::bit_cast<std::uint32_t>(a.siteLongitude) ==
             std::bit_cast<std::uint32_t>(b.siteLongitude) &&
         a.blockId() == b.blockId() && a.sampleId() == b.sampleId();
}

}  // namespace tervix

#endif  // TERVIX_RECORDS_LISTING_CONTEXT_H_
