// Where the checker takes a stop back: the one boundary at which the
// Stopped of a read or write part becomes a value.
#ifndef TERVIX_CHECK_STOP_BOUNDARY_H_
#define TERVIX_CHECK_STOP_BOUNDARY_H_

#include <optional>

#include "base/failure.h"
#include "base/stop.h"

namespace tervix {

// Calls `call`; the failure it stopped with, or nothing when it returned.
template <typename Call>
std::optional<Failure> stopOf(Call&& call) {
  try {
    StopAsValue stopsComeBack;
    call();
  } catch (const Stopped& stopped) {
    return stopped.failure;
  }
  return std::nullopt;
}

}  // namespace tervix

#endif  // TERVIX_CHECK_STOP_BOUNDARY_H_
