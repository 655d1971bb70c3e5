// The one way a run stops early: every part names its failure and calls
// stopWithFailure, which hands it to the stop handler of the current thread.
#ifndef TERVIX_BASE_FAILURE_H_
#define TERVIX_BASE_FAILURE_H_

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

// What stopped a run and where.
struct Failure {
  FailureKind kind;
  FailureSite site;
  friend constexpr bool operator==(Failure, Failure) = default;
};

// The message text of a failure kind, as written on the console.
std::string_view messageText(FailureKind kind);

// The console bytes of a failure: CR LF, the message, " in module TERVIX  "
// " at address SSSS:OOOO", CR LF.
std::string failureReport(Failure failure);

// Hands the failure to the stop handler installed for the current thread
// (base/stop.h) and does not return. A caller names the failure and stops;
// nothing follows the call.
[[noreturn]] void stopWithFailure(Failure failure);
[[noreturn]] inline void stopWithFailure(FailureKind kind, FailureSite site) {
  stopWithFailure(Failure{kind, site});
}

}  // namespace tervix

#include "base/failure_sites.h"

#endif  // TERVIX_BASE_FAILURE_H_
