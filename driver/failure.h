// The one way a run stops early: a message on the console, both files closed,
// a key awaited when a person is watching, and the end of the program.
#ifndef TERVIX_DRIVER_FAILURE_H_
#define TERVIX_DRIVER_FAILURE_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace tervix {

// Every message the program can stop with; messageText gives its console text.
enum class FailureKind {
  INPUT_PAST_END_OF_FILE,
  OVERFLOW,
  DIVISION_BY_ZERO,
  ILLEGAL_FUNCTION_CALL,
  TYPE_MISMATCH,
  OUT_OF_STRING_SPACE,
  BAD_FILE_NAME_OR_NUMBER,
  BAD_FILE_NAME,
  FILE_NOT_FOUND,
  PATH_NOT_FOUND,
  FILE_ALREADY_OPEN,
  PATH_FILE_ACCESS_ERROR,
  PERMISSION_DENIED,
  TOO_MANY_FILES,
  DISK_FULL,
  DISK_NOT_READY,
  DISK_MEDIA_ERROR,
  DEVICE_UNAVAILABLE,
  OUT_OF_PAPER,
  DEVICE_TIMEOUT,
  DEVICE_FAULT,
  DEVICE_IO_ERROR,
};

// The place in the program that asked for the failing operation, shown as
// SSSS:OOOO. Each place has its own pair (failure_sites.h).
struct FailureSite {
  std::uint16_t segment;
  std::uint16_t offset;
  friend constexpr bool operator==(FailureSite, FailureSite) = default;
};

// The message text of a failure kind, as written on the console.
std::string_view messageText(FailureKind kind);

// The console bytes of a failure: CR LF, the message, " in module TERVIX  "
// " at address SSSS:OOOO", CR LF.
std::string failureReport(FailureKind kind, FailureSite site);

class Platform;
class ListingWriter;
class FieldReader;

// What the stop closes. The driver sets these once both files are open and
// clears them at the normal end of a run.
void setFailurePlatform(Platform* platform);
void setFailureFiles(ListingWriter* listing, FieldReader* data);

// Writes the report, completes and closes the listing, closes the data file,
// gives the key prompt when a person is watching, and ends the program with
// status 1. A failure while the listing is closed is reported the same way.
[[noreturn]] void stopWithFailure(FailureKind kind, FailureSite site);

}  // namespace tervix

#include "driver/failure_sites.h"

#endif  // TERVIX_DRIVER_FAILURE_H_
