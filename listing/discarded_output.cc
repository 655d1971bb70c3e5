// An output that keeps nothing.
#include "listing/discarded_output.h"

#include <cstdlib>

namespace tervix {

// Nothing can be read back, so each name fails as missing.
OpenResult DiscardedOutput::openForReading(std::string_view) {
  return {-1, FailureKind::FILE_NOT_FOUND};
}

// All names share one handle and no open state is kept, so opening again also succeeds.
OpenResult DiscardedOutput::openForWriting(std::string_view, FileHandle) {
  return {HANDLE, std::nullopt};
}

OpenResult DiscardedOutput::openPrinter() {
  return {-1, FailureKind::DEVICE_UNAVAILABLE};
}

ReadResult DiscardedOutput::readBytes(FileHandle, char*, std::size_t) {
  return {0, FailureKind::DEVICE_IO_ERROR};
}

// Claims the full size as taken: ListingWriter::sendBytes repeats until its bytes are counted and
// turns a count of 0 into DISK_FULL, which would stop the run.
WriteResult DiscardedOutput::writeBytes(FileHandle, const char*,
                                        std::size_t size) {
  return {size, std::nullopt};
}

std::optional<FailureKind> DiscardedOutput::close(FileHandle) {
  return std::nullopt;
}

void DiscardedOutput::writeConsole(std::string_view) {}

bool DiscardedOutput::isConsoleWatched() { return false; }

void DiscardedOutput::waitForKey() {}

// Nothing that takes its stops as values ends the program through it.
void DiscardedOutput::endProgram(int) { std::abort(); }

}  // namespace tervix
