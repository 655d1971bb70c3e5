// The record loop: reads each record's tag and hands the record to its
// lister until the data ends.
#ifndef TERVIX_DRIVER_RECORD_LOOP_H_
#define TERVIX_DRIVER_RECORD_LOOP_H_

#include <string>
#include <string_view>

namespace tervix {

struct ListingRun;

// The tag of a record: the first three bytes of its first field, a to z
// upper-cased.
std::string recordTag(std::string_view firstField);

// Lists every record of the data file; returns at the end of the data.
void listRecords(ListingRun& run);

}  // namespace tervix

#endif  // TERVIX_DRIVER_RECORD_LOOP_H_
