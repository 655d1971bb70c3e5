// tervix's walk of the data file: each record's lines written by the write
// part of its kind.
#ifndef TERVIX_DRIVER_RECORD_LOOP_H_
#define TERVIX_DRIVER_RECORD_LOOP_H_

namespace tervix {

struct ListingRun;

// Lists every record of the data file; returns at the end of the data.
void listRecords(ListingRun& run);

}  // namespace tervix

#endif  // TERVIX_DRIVER_RECORD_LOOP_H_
