// A platform whose files live in memory, with a captured console and
// counted key waits. Its endProgram throws ProgramEnded, so that a whole run
// can be driven inside one process. Faults come from a wrapper in front of
// it (tests/faulty_platform.h).
#ifndef TERVIX_PLATFORM_MEMORY_PLATFORM_H_
#define TERVIX_PLATFORM_MEMORY_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace tervix {

// Thrown by MemoryPlatform::endProgram; carries the exit status.
struct ProgramEnded {
  int status;
};

class MemoryPlatform : public Platform {
 public:
  // The files, by name; a run's output appears here.
  std::map<std::string, std::string, std::less<>> files;
  // Names that are directories: opening them fails as a directory does.
  std::map<std::string, bool, std::less<>> directories;
  // The bytes written to the printer.
  std::string printed;

  // Reads deliver at most this many bytes at a time (to test block joins).
  std::size_t readChunk = 1 << 16;

  // The console as written, and the console test's answer.
  std::string console;
  bool watched = false;
  int keysAwaited = 0;

  // What availableCores and environmentValue answer.
  unsigned cores = 1;
  std::map<std::string, std::string, std::less<>> environment;

  // Handles still open; 0 after a run that closed everything.
  std::size_t openHandles() const;

  OpenResult openForReading(std::string_view name) override;
  OpenResult openForWriting(std::string_view name,
                            FileHandle dataFile) override;
  OpenResult openPrinter() override;
  ReadResult readBytes(FileHandle file, char* buffer,
                       std::size_t size) override;
  // Safe beside the other calls of a run: it changes nothing.
  ReadResult readBytesAt(FileHandle file, std::uint64_t offset, char* buffer,
                         std::size_t size) override;
  std::optional<std::uint64_t> regularFileSize(FileHandle file) override;
  unsigned availableCores() override;
  std::optional<std::string> environmentValue(std::string_view name) override;
  WriteResult writeBytes(FileHandle file, const char* bytes,
                         std::size_t size) override;
  std::optional<FailureKind> close(FileHandle file) override;
  void writeConsole(std::string_view text) override;
  bool isConsoleWatched() override;
  void waitForKey() override;
  [[noreturn]] void endProgram(int status) override;

 private:
  struct OpenFile {
    std::string name;  // empty for the printer
    std::size_t position = 0;
  };
  std::map<FileHandle, OpenFile> open_;
  FileHandle nextHandle_ = 3;
};

}  // namespace tervix

#endif  // TERVIX_PLATFORM_MEMORY_PLATFORM_H_
