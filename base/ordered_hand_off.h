// The one shared point of a run on several threads: workers claim the
// chunks of the data file in file order, pass the state each chunk is
// assumed to start from on to the next, and hand their results over; one
// thread takes the results in file order.
#ifndef TERVIX_BASE_ORDERED_HAND_OFF_H_
#define TERVIX_BASE_ORDERED_HAND_OFF_H_

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

namespace tervix {

template <class Start, class Result>
class OrderedHandOff {
 public:
  // `count` chunks; at most `window` of them claimed and not yet taken.
  OrderedHandOff(std::size_t count, std::size_t window)
      : window_(window < 1 ? 1 : window), starts_(count), done_(count) {
    spares_.reserve(window_);
  }

  // The next chunk to work on, in file order; waits while `window` chunks
  // are out. Nothing once every chunk is claimed or a stop is requested.
  std::optional<std::size_t> claim(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    bool ready = changed_.wait(lock, stop, [this] {
      return claimed_ == done_.size() || claimed_ < taken_ + window_;
    });
    if (!ready || claimed_ == done_.size()) return std::nullopt;
    return claimed_++;
  }

  // The state chunk `index` is assumed to start from: published by the
  // worker of that chunk, awaited by the worker of the next. Nothing when
  // a stop is requested first.
  void publishStart(std::size_t index, const Start& start) {
    {
      std::lock_guard lock(mutex_);
      starts_[index] = start;
    }
    changed_.notify_all();
  }
  std::optional<Start> startOf(std::size_t index, std::stop_token stop) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait(lock, stop,
                       [&] { return starts_[index].has_value(); })) {
      return std::nullopt;
    }
    Start start = std::move(*starts_[index]);
    // Only the next chunk asks for this one's start; its own copy is in
    // its result.
    starts_[index].reset();
    return start;
  }

  // Hands over the result of chunk `index`.
  void finish(std::size_t index, Result result) {
    {
      std::lock_guard lock(mutex_);
      done_[index] = std::move(result);
    }
    changed_.notify_all();
  }
  // The result of chunk `index`, awaited; chunks are taken in file order,
  // each once, and taking one lets the workers claim another.
  Result take(std::size_t index) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return done_[index].has_value(); });
    Result result = std::move(*done_[index]);
    done_[index].reset();
    taken_ = index + 1;
    lock.unlock();
    changed_.notify_all();
    return result;
  }

  // Memory handed back by the taker once used, for the next chunk to write
  // into: memory already touched, so that a chunk's text neither grows
  // afresh nor faults its pages in again. At most `window` are kept; an
  // empty string when none is spare.
  std::string spareText() {
    std::lock_guard lock(mutex_);
    if (spares_.empty()) return {};
    std::string text = std::move(spares_.back());
    spares_.pop_back();
    return text;
  }
  void giveBack(std::string text) {
    text.clear();
    std::lock_guard lock(mutex_);
    // Within the reserved room: keeping a spare allocates nothing.
    if (spares_.size() < spares_.capacity()) spares_.push_back(std::move(text));
  }

 private:
  std::mutex mutex_;
  std::condition_variable_any changed_;
  std::size_t window_;
  std::size_t claimed_ = 0;  // chunks below this are claimed
  std::size_t taken_ = 0;    // chunks below this are taken
  std::vector<std::optional<Start>> starts_;
  std::vector<std::optional<Result>> done_;
  std::vector<std::string> spares_;  // reserved for `window` at the start
};

}  // namespace tervix

#endif  // TERVIX_BASE_ORDERED_HAND_OFF_H_
