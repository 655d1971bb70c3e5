// An output that takes every byte a ListingWriter gives it and keeps none:
// for the programs that run write parts only to meet the stops they meet
// (the checker, the plot program).
#ifndef TERVIX_LISTING_DISCARDED_OUTPUT_H_
#define TERVIX_LISTING_DISCARDED_OUTPUT_H_

#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/platform.h"

namespace tervix {

// Opens no file for reading and no printer; its one output is HANDLE.
class DiscardedOutput : public Platform {
 public:
  static constexpr FileHandle HANDLE = 4;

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
};

}  // namespace tervix

#endif  // TERVIX_LISTING_DISCARDED_OUTPUT_H_
