// Files in memory.
#include "platform/memory_platform.h"

#include <algorithm>

namespace tervix {

// Keeps file contents in a map by name, while an open handle holds just a name and a read
// position, so contents outlast their handles. Opening hands out the next number, which the read,
// write and size calls look up with `at`, throwing std::out_of_range for a handle that is not
// open. Reads copy out of the named string and writes append to it, or to `printed` for the
// printer.
std::size_t MemoryPlatform::openHandles() const { return open_.size(); }

OpenResult MemoryPlatform::openForReading(std::string_view name) {
  // Tested before `files`, so a name present in both maps is reported as a directory.
  if (directories.contains(name)) {
    return {.failure = FailureKind::PATH_FILE_ACCESS_ERROR};
  }
  if (!files.contains(name)) return {.failure = FailureKind::FILE_NOT_FOUND};
  FileHandle handle = nextHandle_++;
  open_[handle] = OpenFile{.name = std::string(name)};
  return {handle, std::nullopt};
}

OpenResult MemoryPlatform::openForWriting(std::string_view name,
                                          FileHandle dataFile) {
  if (directories.contains(name)) {
    return {.failure = FailureKind::PATH_FILE_ACCESS_ERROR};
  }
  // Must precede the clear below, or the data file would lose its contents. A `dataFile` that is
  // not open, such as -1, matches nothing.
  if (auto data = open_.find(dataFile);
      data != open_.end() && data->second.name == name) {
    return {.failure = FailureKind::FILE_ALREADY_OPEN};
  }
  files[std::string(name)].clear();
  FileHandle handle = nextHandle_++;
  open_[handle] = OpenFile{.name = std::string(name)};
  return {handle, std::nullopt};
}

OpenResult MemoryPlatform::openPrinter() {
  FileHandle handle = nextHandle_++;
  // The empty name is what sends writeBytes to `printed`.
  open_[handle] = OpenFile{};
  return {handle, std::nullopt};
}

ReadResult MemoryPlatform::readBytes(FileHandle file, char* buffer,
                                     std::size_t size) {
  OpenFile& open = open_.at(file);
  const std::string& bytes = files.at(open.name);
  // With 10 bytes stored, `readChunk` 4 and `size` 8, successive calls deliver 4, 4, 2 and then 0.
  std::size_t count = std::min({size, readChunk, bytes.size() - open.position});
  std::copy_n(bytes.data() + open.position, count, buffer);
  open.position += count;
  return {count, std::nullopt};
}

ReadResult MemoryPlatform::readBytesAt(FileHandle file, std::uint64_t offset,
                                       char* buffer, std::size_t size) {
  const std::string& bytes = files.at(open_.at(file).name);
  // Keeps the subtraction below from wrapping around when the offset lies past the end.
  if (offset >= bytes.size()) return {0, std::nullopt};
  std::size_t start = static_cast<std::size_t>(offset);
  std::size_t count = std::min({size, readChunk, bytes.size() - start});
  std::copy_n(bytes.data() + start, count, buffer);
  return {count, std::nullopt};
}

std::optional<std::uint64_t> MemoryPlatform::regularFileSize(FileHandle file) {
  return files.at(open_.at(file).name).size();
}

unsigned MemoryPlatform::availableCores() { return cores; }

std::optional<std::string> MemoryPlatform::environmentValue(
    std::string_view name) {
  auto value = environment.find(name);
  if (value == environment.end()) return std::nullopt;
  return value->second;
}

WriteResult MemoryPlatform::writeBytes(FileHandle file, const char* bytes,
                                       std::size_t size) {
  OpenFile& open = open_.at(file);
  if (open.name.empty()) {
    printed.append(bytes, size);
  } else {
    files.at(open.name).append(bytes, size);
  }
  return {size, std::nullopt};
}

std::optional<FailureKind> MemoryPlatform::close(FileHandle file) {
  auto open = open_.find(file);
  // Closing an unknown or already closed handle counts as success.
  if (open == open_.end()) return std::nullopt;
  open_.erase(open);
  return std::nullopt;
}

void MemoryPlatform::writeConsole(std::string_view text) { console += text; }

bool MemoryPlatform::isConsoleWatched() { return watched; }

void MemoryPlatform::waitForKey() { ++keysAwaited; }

// Throwing keeps the [[noreturn]] promise while unwinding to whoever drives the run.
void MemoryPlatform::endProgram(int status) { throw ProgramEnded{status}; }

}  // namespace tervix
