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
      : count_(count),
        window_(window < 1 ? 1 : window),
        starts_(window_ + 1),
        done_(window_) {
    spares_.reserve(window_);
  }

  // The next chunk to work on, in file order; waits while `window` chunks
  // are out. Nothing once every chunk is claimed or a stop is requested.
  std::optional<std::size_t> claim(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    bool ready = roomFreed_.wait(lock, stop, [this] {
      return claimed_ == count_ || claimed_ < taken_ + window_;
    });
    if (!ready || claimed_ == count_) return std::nullopt;
    const std::size_t index = claimed_++;
    // Once every chunk is claimed, no claim waits any more.
    if (claimed_ == count_) roomFreed_.notify_all();
    return index;
  }

  // The state chunk `index` is assumed to start from: published by the
  // worker of that chunk, awaited by the worker of the next. Nothing when
  // a stop is requested first.
  void publishStart(std::size_t index, const Start& start) {
    {
      std::lock_guard lock(mutex_);
      starts_[index % starts_.size()] = start;
    }
    startPublished_.notify_all();
  }
  std::optional<Start> startOf(std::size_t index, std::stop_token stop) {
    std::unique_lock lock(mutex_);
    std::optional<Start>& slot = starts_[index % starts_.size()];
    if (!startPublished_.wait(lock, stop, [&] { return slot.has_value(); })) {
      return std::nullopt;
    }
    Start start = std::move(*slot);
    // Only the next chunk asks for this one's start; its own copy is in
    // its result.
    slot.reset();
    return start;
  }

  // Hands over the result of chunk `index`.
  void finish(std::size_t index, Result result) {
    {
      std::lock_guard lock(mutex_);
      done_[index % done_.size()] = std::move(result);
    }
    resultDone_.notify_all();
  }
  // The result of chunk `index`, awaited; chunks are taken in file order,
  // each once, and taking one lets the workers claim another.
  Result take(std::size_t index) {
    std::unique_lock lock(mutex_);
    std::optional<Result>& slot = done_[index % done_.size()];
    resultDone_.wait(lock, [&] { return slot.has_value(); });
    Result result = std::move(*slot);
    slot.reset();
    taken_ = index + 1;
    lock.unlock();
    // Room for one more chunk.
    roomFreed_.notify_one();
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
  // Each wait has its own: a thread is woken only by what it waits for.
  std::condition_variable_any roomFreed_;       // claims
  std::condition_variable_any startPublished_;  // starts
  std::condition_variable_any resultDone_;      // takes
  std::size_t count_;
  std::size_t window_;
  std::size_t claimed_ = 0;  // chunks below this are claimed
  std::size_t taken_ = 0;    // chunks below this are taken
  // Rings, so that memory does not grow with the number of chunks: a
  // chunk's result takes the place of the one `window` before it, which
  // was taken before the chunk could be claimed; its start takes that of
  // the one `window` + 1 before it, whose reader, the chunk behind that
  // one, was taken too.
  std::vector<std::optional<Start>> starts_;
  std::vector<std::optional<Result>> done_;
  std::vector<std::string> spares_;  // reserved for `window` at the start
};

}  // namespace tervix

#endif  // TERVIX_BASE_ORDERED_HAND_OFF_H_
