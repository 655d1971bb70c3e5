// Who takes a stop: a handler installed for the current thread by a scoped
// guard. tervix's handler ends the program; wherever a stop must come back
// as a value, StopAsValue's handler throws Stopped.
#ifndef TERVIX_BASE_STOP_H_
#define TERVIX_BASE_STOP_H_

#include <optional>

#include "base/failure.h"

namespace tervix {

// Takes the failures of stopWithFailure; `stop` never returns.
class StopHandler {
 public:
  [[noreturn]] virtual void stop(Failure failure) = 0;

 protected:
  ~StopHandler() = default;
};

// Installs `handler` for the current thread for the guard's lifetime, and
// puts back the one it found when it ends. Guards nest as scopes do.
class ScopedStopHandler {
 public:
  explicit ScopedStopHandler(StopHandler& handler);
  ScopedStopHandler(const ScopedStopHandler&) = delete;
  ScopedStopHandler& operator=(const ScopedStopHandler&) = delete;
  ~ScopedStopHandler();

 private:
  StopHandler* previous_;
};

// A stop brought back as a value. This is the one exception the programs
// throw: StopAsValue's handler throws it, and each program that needs a
// stop back (the checker, the plot program, a worker of a parallel run)
// catches it at one boundary, where it becomes a Failure. Nothing on the
// stop's path is noexcept, so that it can travel.
struct Stopped {
  Failure failure;
};

// For its lifetime, a stop on this thread throws Stopped.
class StopAsValue final : private StopHandler {
 public:
  StopAsValue() : guard_(*this) {}

 private:
  [[noreturn]] void stop(Failure failure) override;
  ScopedStopHandler guard_;
};

// The boundary where a stop comes back as a value: runs `call` with
// StopAsValue in place, and gives the failure it stopped with, or nothing
// when it returned.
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

#endif  // TERVIX_BASE_STOP_H_
