// The hand-off of a parallel run, under one mutex and condition variable.
#include "driver/chunk_hand_off.h"

#include <utility>

namespace tervix {

// Workers claim chunk indexes in rising order, pass on starting contexts and leave each finished
// stretch in its chunk's slot; the writer empties the slots in order, and each take lets further
// claims through. One mutex guards all this state, and changes notify every waiter because waits
// on different conditions share changed_. A window of 0 becomes 1, as otherwise no claim could be
// granted.
ChunkHandOff::ChunkHandOff(std::size_t count, std::size_t window)
    : window_(window < 1 ? 1 : window), starts_(count), done_(count) {
  spares_.reserve(window_);
}

std::optional<std::size_t> ChunkHandOff::claim(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  // With a window of 2, chunks 0 and 1 are granted at once, while 2 waits until take(0) sets
  // taken_ to 1.
  bool ready = changed_.wait(lock, stop, [this] {
    return claimed_ == done_.size() || claimed_ < taken_ + window_;
  });
  if (!ready || claimed_ == done_.size()) return std::nullopt;
  return claimed_++;
}

void ChunkHandOff::publishStart(std::size_t index,
                                const ListingContext& context) {
  {
    std::lock_guard lock(mutex_);
    starts_[index] = context;
  }
  changed_.notify_all();
}

// Hands out each published start once; asking again waits for another publishStart or a stop.
std::optional<ListingContext> ChunkHandOff::startOf(std::size_t index,
                                                    std::stop_token stop) {
  std::unique_lock lock(mutex_);
  if (!changed_.wait(lock, stop, [&] { return starts_[index].has_value(); })) {
    return std::nullopt;
  }
  ListingContext context = *starts_[index];
  // Only the next chunk asks for this one's start; its own copy is in
  // its listing.
  starts_[index].reset();
  return context;
}

void ChunkHandOff::finish(std::size_t index, ListedStretch stretch) {
  {
    std::lock_guard lock(mutex_);
    done_[index] = std::move(stretch);
  }
  changed_.notify_all();
}

// Has no stop token, so it blocks until finish(index) is called.
ListedStretch ChunkHandOff::take(std::size_t index) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return done_[index].has_value(); });
  ListedStretch stretch = std::move(*done_[index]);
  // A moved-from optional still holds a value, so the slot is emptied explicitly.
  done_[index].reset();
  taken_ = index + 1;
  lock.unlock();
  changed_.notify_all();
  return stretch;
}

std::string ChunkHandOff::spareListing() {
  std::lock_guard lock(mutex_);
  if (spares_.empty()) return {};
  std::string listing = std::move(spares_.back());
  spares_.pop_back();
  return listing;
}

void ChunkHandOff::giveBack(std::string listing) {
  listing.clear();
  std::lock_guard lock(mutex_);
  // Within the reserved room: keeping a spare allocates nothing.
  if (spares_.size() < spares_.capacity())
    spares_.push_back(std::move(listing));
}

}  // namespace tervix
