// Stops brought back as values in tests: the failure a call stopped with.
#ifndef TERVIX_TESTS_STOP_CAPTURE_H_
#define TERVIX_TESTS_STOP_CAPTURE_H_

#include <optional>
#include <ostream>
#include <string>

#include "base/failure.h"
#include "base/stop.h"

namespace tervix {

// The message of the failure `call` stopped with, or "" when it returned.
template <typename Call>
std::string stopMessageOf(Call&& call) {
  std::optional<Failure> failure = stopOf(call);
  return failure ? std::string(messageText(failure->kind)) : std::string();
}

// Failures print as their console report, for readable test failures.
inline void PrintTo(const Failure& failure, std::ostream* out) {
  *out << failureReport(failure).substr(2);
}

}  // namespace tervix

#endif  // TERVIX_TESTS_STOP_CAPTURE_H_
