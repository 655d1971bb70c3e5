// What one thread of a run on several threads reads: a stretch of the data
// file, from an offset up to an end when there is one, by positional reads
// that leave the file's own position alone; or bytes in memory. It opens,
// prints and ends nothing, and writes nothing unless a subclass does.
#ifndef TERVIX_PLATFORM_STRETCH_PLATFORM_H_
#define TERVIX_PLATFORM_STRETCH_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/platform.h"

namespace tervix {

class StretchPlatform : public Platform {
 public:
  // Reading at the end of the stretch, or reading that fails, gives this.
  static constexpr FailureKind WINDOW_END = FailureKind::DEVICE_IO_ERROR;

  // `file` of `platform` from `start` to `end`, or to the file's end when
  // there is none. The file stays open when this closes it.
  StretchPlatform(Platform& platform, FileHandle file, std::uint64_t start,
                  std::optional<std::uint64_t> end = std::nullopt)
      : platform_(&platform), file_(file), offset_(start), end_(end) {}
  // Bytes in memory, read to their end.
  explicit StretchPlatform(std::string_view bytes) : bytes_(bytes) {}

  ReadResult readBytes(FileHandle file, char* buffer,
                       std::size_t size) override;
  WriteResult writeBytes(FileHandle file, const char* bytes,
                         std::size_t size) override;
  std::optional<FailureKind> close(FileHandle) override { return std::nullopt; }

  // True once a read asked for the first byte behind the stretch's end.
  bool reachedEnd() const { return reachedEnd_; }
  // True when the stretch could not be read as measured (or a subclass
  // found its output in trouble).
  bool troubled() const { return troubled_; }

  OpenResult openForReading(std::string_view) override { return refused(); }
  OpenResult openForWriting(std::string_view, FileHandle) override {
    return refused();
  }
  OpenResult openPrinter() override { return refused(); }
  void writeConsole(std::string_view) override {}
  bool isConsoleWatched() override { return false; }
  void waitForKey() override {}
  [[noreturn]] void endProgram(int status) override;

 protected:
  void markTroubled() { troubled_ = true; }

 private:
  static OpenResult refused() {
    return {.failure = FailureKind::DEVICE_UNAVAILABLE};
  }

  Platform* platform_ = nullptr;
  FileHandle file_ = -1;
  std::uint64_t offset_ = 0;
  std::optional<std::uint64_t> end_;
  std::string_view bytes_;
  bool reachedEnd_ = false;
  bool troubled_ = false;
};

}  // namespace tervix

#endif  // TERVIX_PLATFORM_STRETCH_PLATFORM_H_
