// tervix's stop: the message on the console, the listing completed and
// closed, the data file closed, a key awaited when a person is watching,
// and the end of the program with status 1.
#ifndef TERVIX_DRIVER_PROGRAM_STOP_H_
#define TERVIX_DRIVER_PROGRAM_STOP_H_

#include "base/stop.h"

namespace tervix {

class FieldReader;
class ListingWriter;
class Platform;

// Takes the stops of the current thread while it lives. Each file that is
// opened brings a new ProgramStop in a nested scope that names it, so that
// a stop closes exactly the files that are open at that point.
class ProgramStop final : private StopHandler {
 public:
  explicit ProgramStop(Platform& platform, FieldReader* data = nullptr,
                       ListingWriter* listing = nullptr);

 private:
  // Closing the listing writes what it still holds back; when that fails,
  // this is entered once more with the new message, and the listing is no
  // longer ours to close.
  [[noreturn]] void stop(Failure failure) override;

  Platform& platform_;
  FieldReader* data_;
  ListingWriter* listing_;
  ScopedStopHandler guard_;
};

}  // namespace tervix

#endif  // TERVIX_DRIVER_PROGRAM_STOP_H_
