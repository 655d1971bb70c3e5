// The one stop of tervix.
#include "driver/program_stop.h"

#include <cstdlib>
#include <utility>

#include "datafile/field_reader.h"
#include "listing/listing_writer.h"
#include "platform/platform.h"

namespace tervix {

// Ends a failing run in a fixed order: the report goes out first, then the listing and the data
// file are closed if given, then a watched console waits for a key.
ProgramStop::ProgramStop(Platform& platform, FieldReader* data,
                         ListingWriter* listing)
    : platform_(platform), data_(data), listing_(listing), guard_(*this) {}

void ProgramStop::stop(Failure failure) {
  platform_.writeConsole(failureReport(failure));
  // Cleared before close, so that a second entry skips the listing.
  if (ListingWriter* listing = std::exchange(listing_, nullptr)) {
    listing->close();
  }
  if (FieldReader* data = std::exchange(data_, nullptr)) data->close();
  if (platform_.isConsoleWatched()) {
    platform_.writeConsole("\r\nHit any key to return to system");
    platform_.waitForKey();
    platform_.writeConsole("\r\n");
  }
  platform_.endProgram(1);
  std::abort();  // endProgram does not return
}

}  // namespace tervix
