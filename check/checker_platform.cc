// The checker's platform: one data file in memory and a stop that throws.
#include "check/checker_platform.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace tervix {

namespace {
constexpr FileHandle DATA_FILE = 3;
}  // namespace

OpenResult CheckerPlatform::openForReading(std::string_view) {
  position_ = 0;
  return {DATA_FILE, std::nullopt};
}

OpenResult CheckerPlatform::openForWriting(std::string_view, FileHandle) {
  return {-1, FailureKind::PATH_FILE_ACCESS_ERROR};
}

OpenResult CheckerPlatform::openPrinter() {
  return {-1, FailureKind::DEVICE_UNAVAILABLE};
}

ReadResult CheckerPlatform::readBytes(FileHandle file, char* buffer,
                                      std::size_t size) {
  if (file != DATA_FILE) return {0, FailureKind::DEVICE_IO_ERROR};
  std::size_t count = std::min(size, data_.size() - position_);
  if (count > 0) std::memcpy(buffer, data_.data() + position_, count);
  position_ += count;
  return {count, std::nullopt};
}

WriteResult CheckerPlatform::writeBytes(FileHandle, const char*, std::size_t) {
  return {0, FailureKind::DEVICE_IO_ERROR};
}

std::optional<FailureKind> CheckerPlatform::close(FileHandle) {
  return std::nullopt;
}

void CheckerPlatform::writeConsole(std::string_view text) {
  console_.append(text);
}

bool CheckerPlatform::isConsoleWatched() { return false; }

void CheckerPlatform::waitForKey() {}

// The checker takes its stops as values and never ends the program here.
void CheckerPlatform::endProgram(int status) { std::exit(status); }

}  // namespace tervix
