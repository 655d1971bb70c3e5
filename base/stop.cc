// The stop handler of each thread.
#include "base/stop.h"

#include <cstdlib>

namespace tervix {
namespace {

thread_local StopHandler* currentHandler = nullptr;

}  // namespace

ScopedStopHandler::ScopedStopHandler(StopHandler& handler)
    : previous_(currentHandler) {
  currentHandler = &handler;
}

ScopedStopHandler::~ScopedStopHandler() { currentHandler = previous_; }

void stopWithFailure(Failure failure) {
  // A stop with no handler is a program that forgot to install one: there
  // is nobody to tell, and going on would list from a broken state.
  if (currentHandler == nullptr) std::abort();
  currentHandler->stop(failure);
  std::abort();  // a handler's stop does not return
}

void StopAsValue::stop(Failure failure) { throw Stopped{failure}; }

}  // namespace tervix
