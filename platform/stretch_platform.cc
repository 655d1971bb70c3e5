// A stretch of the data file, read by positional reads.
#include "platform/stretch_platform.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace tervix {

ReadResult StretchPlatform::readBytes(FileHandle, char* buffer,
                                      std::size_t size) {
  if (platform_ == nullptr) {
    std::size_t count = std::min(size, bytes_.size());
    std::memcpy(buffer, bytes_.data(), count);
    bytes_.remove_prefix(count);
    return {count, std::nullopt};
  }
  if (end_ && offset_ >= *end_) {
    reachedEnd_ = true;
    return {0, WINDOW_END};
  }
  std::size_t wanted = size;
  if (end_) {
    wanted = static_cast<std::size_t>(
        std::min<std::uint64_t>(wanted, *end_ - offset_));
  }
  ReadResult read = platform_->readBytesAt(file_, offset_, buffer, wanted);
  if (read.failure || (read.count == 0 && end_)) {
    // Unreadable, or shorter than it was measured: nothing certain.
    troubled_ = true;
    return {0, WINDOW_END};
  }
  offset_ += read.count;
  return read;
}

WriteResult StretchPlatform::writeBytes(FileHandle, const char*, std::size_t) {
  return {0, FailureKind::DEVICE_IO_ERROR};
}

// A stretch's reader takes its stops as values: nothing ends the program.
void StretchPlatform::endProgram(int) { std::abort(); }

}  // namespace tervix
