// Faults added in front of a platform, for tests: a disk that fills, a
// printer that runs out of paper, a close that fails, opens refused. All
// else goes to the platform behind it unchanged.
#ifndef TERVIX_TESTS_FAULTY_PLATFORM_H_
#define TERVIX_TESTS_FAULTY_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace tervix {

class FaultyPlatform : public Platform {
 public:
  explicit FaultyPlatform(Platform& behind) : behind_(behind) {}

  // The output files take at most this many bytes in all; then writes take
  // fewer and the disk counts as full.
  std::optional<std::size_t> diskFullAfter;
  // The close of an output (a file or the printer) reports this failure: a
  // full disk that surfaces only at the close, a spooler that failed.
  std::optional<FailureKind> closeFailure;
  // The printer fails with this failure once it has taken printerFaultAfter
  // bytes.
  std::optional<FailureKind> printerFault;
  std::size_t printerFaultAfter = 0;
  // Opening these names fails with the given failure.
  std::map<std::string, FailureKind, std::less<>> refusedOpens;

  OpenResult openForReading(std::string_view name) override;
  OpenResult openForWriting(std::string_view name,
                            FileHandle dataFile) override;
  OpenResult openPrinter() override;
  ReadResult readBytes(FileHandle file, char* buffer,
                       std::size_t size) override;
  WriteResult writeBytes(FileHandle file, const char* bytes,
                         std::size_t size) override;
  ReadResult readBytesAt(FileHandle file, std::uint64_t offset, char* buffer,
                         std::size_t size) override;
  std::optional<std::uint64_t> regularFileSize(FileHandle file) override;
  unsigned availableCores() override;
  std::optional<std::string> environmentValue(std::string_view name) override;
  std::optional<FailureKind> close(FileHandle file) override;
  void writeConsole(std::string_view text) override;
  bool isConsoleWatched() override;
  void waitForKey() override;
  void setSignalCompletion(std::function<void()> complete) override;
  [[noreturn]] void endProgram(int status) override;

 private:
  Platform& behind_;
  std::set<FileHandle> outputs_;
  std::optional<FileHandle> printer_;
  std::size_t outputBytes_ = 0;
  std::size_t printedBytes_ = 0;
};

}  // namespace tervix

#endif  // TERVIX_TESTS_FAULTY_PLATFORM_H_
