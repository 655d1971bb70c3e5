// The operating-system services a run uses, behind one small interface: the
// real one for the program, an in-memory one for tests and fuzzers.
#ifndef TERVIX_PLATFORM_PLATFORM_H_
#define TERVIX_PLATFORM_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/failure.h"

namespace tervix {

// An open file or printer; only the platform that gave it knows what it is.
using FileHandle = int;

// A handle, or the failure the operating system's report maps to.
struct OpenResult {
  FileHandle handle = -1;
  std::optional<FailureKind> failure;
};

// How many bytes a read delivered (0 at the end of the file), or its failure.
struct ReadResult {
  std::size_t count = 0;
  std::optional<FailureKind> failure;
};

// How many bytes a write took (fewer than given when the disk is full), or
// its failure.
struct WriteResult {
  std::size_t count = 0;
  std::optional<FailureKind> failure;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Opens an existing file for reading. Names use '/' between directories.
  // Fails with PERMISSION_DENIED when another program is writing the file.
  virtual OpenResult openForReading(std::string_view name) = 0;
  // Opens a file for writing, creating it or emptying it. Fails with
  // FILE_ALREADY_OPEN, leaving the file untouched, when it is the same file
  // as `dataFile`, and with PERMISSION_DENIED, also leaving it untouched,
  // when another program is reading or writing it.
  virtual OpenResult openForWriting(std::string_view name,
                                    FileHandle dataFile) = 0;
  // Opens the printer: the system print spooler.
  virtual OpenResult openPrinter() = 0;

  virtual ReadResult readBytes(FileHandle file, char* buffer,
                               std::size_t size) = 0;
  virtual WriteResult writeBytes(FileHandle file, const char* bytes,
                                 std::size_t size) = 0;
  // The services of a run on several threads. Each has a default that
  // keeps a run on one thread, so a platform need not offer them.
  //
  // Reads up to `size` bytes at `offset` of a file opened for reading,
  // leaving its sequential position alone; 0 at the end of the file. May be
  // called from several threads at once, while other calls go on.
  virtual ReadResult readBytesAt(FileHandle file, std::uint64_t offset,
                                 char* buffer, std::size_t size);
  // The size of a file opened for reading when it is a regular file (not a
  // pipe, a FIFO or a device); nothing otherwise.
  virtual std::optional<std::uint64_t> regularFileSize(FileHandle file);
  // How many processors this program may run on (at least 1).
  virtual unsigned availableCores();
  // The value of an environment variable, when it is set.
  virtual std::optional<std::string> environmentValue(std::string_view name);
  // Gives the memory freed by the threads of a run back to the system, so
  // that what comes after them has room within the run's memory bound.
  virtual void releaseFreedMemory() {}

  // Releases the handle in every case; reports a failure that surfaced only
  // now (a full disk, a spooler that failed).
  virtual std::optional<FailureKind> close(FileHandle file) = 0;

  // The console is the standard output.
  virtual void writeConsole(std::string_view text) = 0;
  // True when both standard input and standard output are a terminal; decided
  // once, when the platform is made.
  virtual bool isConsoleWatched() = 0;
  // After a short pause, discards typed keys, then waits for one key press
  // without echo.
  virtual void waitForKey() = 0;

  // When a signal that ends the program (interrupt, termination, hang-up,
  // quit) arrives while the output is open, the platform ends the program as
  // the signal would, at the next point where it is asked for a service:
  // first it calls `complete`, which must close the listing so that its
  // whole lines reach the file; a printer job is abandoned instead. An
  // empty function takes it back. Platforms without signals ignore it.
  virtual void setSignalCompletion(std::function<void()> complete) {
    static_cast<void>(complete);
  }

  [[noreturn]] virtual void endProgram(int status) = 0;
};

}  // namespace tervix

#endif  // TERVIX_PLATFORM_PLATFORM_H_
