// The platform the checker reads a data file through: the file's bytes in
// memory, the console kept, and an end of the program that comes back to
// the checker as a value (StopAsValue), so that a stop of the field reader is
// a finding, not the end.
#ifndef TERVIX_CHECK_CHECKER_PLATFORM_H_
#define TERVIX_CHECK_CHECKER_PLATFORM_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace tervix {

class CheckerPlatform : public Platform {
 public:
  // Every file opened for reading holds `data`, which must outlive the
  // platform. Nothing can be written.
  explicit CheckerPlatform(std::string_view data) : data_(data) {}

  // What the stop wrote on the console.
  const std::string& console() const { return console_; }

  OpenResult openForReading(std::string_view name) override;
  OpenResult openForWriting(std::string_view name,
                            FileHandle dataFile) override;
  OpenResult openPrinter() override;
  ReadResult readBytes(FileHandle file, char* buffer,
                       std::size_t size) override;
  WriteResult writeBytes(FileHandle file, const char* bytes,
                         std::size_t size) override;
  std::optional<FailureKind> close(FileHandle file) override;
  void writeConsole(std::string_view text) override;
  bool isConsoleWatched() override;
  void waitForKey() override;
  [[noreturn]] void endProgram(int status) override;

 private:
  std::string_view data_;
  std::size_t position_ = 0;
  std::string console_;
};

}  // namespace tervix

#endif  // TERVIX_CHECK_CHECKER_PLATFORM_H_
