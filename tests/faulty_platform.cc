// Scripted faults over another platform.
#include "tests/faulty_platform.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace tervix {

OpenResult FaultyPlatform::openForReading(std::string_view name) {
  // A refused name never reaches the platform behind, so a refused output is neither created nor
  // emptied there.
  if (auto refused = refusedOpens.find(name); refused != refusedOpens.end()) {
    return {.failure = refused->second};
  }
  return behind_.openForReading(name);
}

OpenResult FaultyPlatform::openForWriting(std::string_view name,
                                          FileHandle dataFile) {
  if (auto refused = refusedOpens.find(name); refused != refusedOpens.end()) {
    return {.failure = refused->second};
  }
  OpenResult opened = behind_.openForWriting(name, dataFile);
  // Only handles in outputs_ count against diskFullAfter and can get closeFailure; a failed open
  // leaves no handle to track.
  if (!opened.failure) outputs_.insert(opened.handle);
  return opened;
}

OpenResult FaultyPlatform::openPrinter() {
  OpenResult opened = behind_.openPrinter();
  if (!opened.failure) {
    outputs_.insert(opened.handle);
    // writeBytes knows the printer by this handle and returns before the disk count, so printed
    // bytes use up none of diskFullAfter.
    printer_ = opened.handle;
  }
  return opened;
}

ReadResult FaultyPlatform::readBytes(FileHandle file, char* buffer,
                                     std::size_t size) {
  return behind_.readBytes(file, buffer, size);
}

WriteResult FaultyPlatform::writeBytes(FileHandle file, const char* bytes,
                                       std::size_t size) {
  if (file == printer_) {
    // With printerFaultAfter 10 and 8 bytes printed, a write of 5 passes on 2 and reports the
    // fault with that count; a write of 2 still succeeds.
    if (printerFault && printedBytes_ + size > printerFaultAfter) {
      std::size_t taken = printerFaultAfter - printedBytes_;
      WriteResult written = behind_.writeBytes(file, bytes, taken);
      printedBytes_ += written.count;
      return {.count = written.count, .failure = printerFault};
    }
    WriteResult written = behind_.writeBytes(file, bytes, size);
    printedBytes_ += written.count;
    return written;
  }
  std::size_t offered = size;
  if (diskFullAfter && outputs_.contains(file)) {
    // The budget is shared by all output files. With a limit of 100 and 90 written, a write of 30
    // offers 10. The inner min keeps the unsigned subtraction from wrapping when the limit is set
    // below what was already written.
    offered =
        std::min(size, *diskFullAfter - std::min(*diskFullAfter, outputBytes_));
  }
  WriteResult written = behind_.writeBytes(file, bytes, offered);
  // Counted even while no limit is set, so one set midway includes earlier bytes.
  if (outputs_.contains(file)) outputBytes_ += written.count;
  return written;
}

ReadResult FaultyPlatform::readBytesAt(FileHandle file, std::uint64_t offset,
                                       char* buffer, std::size_t size) {
  return behind_.readBytesAt(file, offset, buffer, size);
}

std::optional<std::uint64_t> FaultyPlatform::regularFileSize(FileHandle file) {
  return behind_.regularFileSize(file);
}

unsigned FaultyPlatform::availableCores() { return behind_.availableCores(); }

std::optional<std::string> FaultyPlatform::environmentValue(
    std::string_view name) {
  return behind_.environmentValue(name);
}

std::optional<FailureKind> FaultyPlatform::close(FileHandle file) {
  std::optional<FailureKind> failure = behind_.close(file);
  // The handle is forgotten whether or not the close fails, and a failure from the platform behind
  // wins over closeFailure.
  if (outputs_.erase(file) != 0 && closeFailure && !failure) {
    failure = closeFailure;
  }
  // A later file given the same handle must not be taken for the printer.
  if (file == printer_) printer_.reset();
  return failure;
}

void FaultyPlatform::writeConsole(std::string_view text) {
  behind_.writeConsole(text);
}

bool FaultyPlatform::isConsoleWatched() { return behind_.isConsoleWatched(); }

void FaultyPlatform::waitForKey() { behind_.waitForKey(); }

void FaultyPlatform::setSignalCompletion(std::function<void()> complete) {
  behind_.setSignalCompletion(std::move(complete));
}

void FaultyPlatform::endProgram(int status) {
  behind_.endProgram(status);
  std::abort();  // endProgram does not return
}

}  // namespace tervix
