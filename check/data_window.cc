// The checker's window on the data file.
#include "check/data_window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace tervix {

DataWindow::DataWindow(Platform& platform, FileHandle file,
                       std::uint64_t offset, std::uint64_t linesBefore,
                       std::size_t maxKept)
    : platform_(platform),
      file_(file),
      maxKept_(maxKept),
      base_(offset),
      readerPosition_(offset),
      released_(offset),
      mark_(offset),
      linesBeforeMark_(linesBefore),
      lineStartOfMark_(offset) {}

DataWindow::~DataWindow() {
  if (open_) platform_.close(file_);
}

bool DataWindow::fetch() {
  if (atEnd_ || failure_) return false;
  // A record of more than this (blanks before a field have no bound) keeps
  // only its last bytes; those before read as blanks.
  if (kept_.size() >= maxKept_) {
    recordCut_ = true;
    release(fetchedEnd() - maxKept_ / 2);
  }
  std::size_t old = kept_.size();
  kept_.resize(old + FETCH_SIZE);
  ReadResult read = platform_.readBytes(file_, kept_.data() + old, FETCH_SIZE);
  kept_.resize(old + read.count);
  if (read.failure) failure_ = read.failure;
  if (read.count == 0) {
    atEnd_ = read.failure == std::nullopt;
    return false;
  }
  if (firstEof_ == UINT64_MAX) {
    const void* eof =
        std::memchr(kept_.data() + old, END_OF_FILE_BYTE, read.count);
    if (eof != nullptr) {
      firstEof_ = base_ + static_cast<std::uint64_t>(
                              static_cast<const char*>(eof) - kept_.data());
    }
  }
  return true;
}

char DataWindow::byteAtSlowly(std::uint64_t offset) {
  if (offset >= firstEof_) return END_OF_FILE_BYTE;
  if (offset < base_) return ' ';
  while (offset >= fetchedEnd()) {
    if (!fetch()) return END_OF_FILE_BYTE;
    if (offset >= firstEof_) return END_OF_FILE_BYTE;
  }
  return kept_[offset - base_];
}

bool DataWindow::inDataSlowly(std::uint64_t offset) {
  while (offset < firstEof_ && offset >= fetchedEnd()) {
    if (!fetch()) return false;
  }
  return offset < firstEof_;
}

std::string_view DataWindow::bytes(std::uint64_t from, std::uint64_t to) {
  to = std::min(to, firstEof_);
  if (to <= from) return {};
  while (to > fetchedEnd() && fetch()) {
  }
  to = std::min({to, firstEof_, fetchedEnd()});
  from = std::max(from, base_);
  if (to <= from) return {};
  return std::string_view(kept_).substr(from - base_, to - from);
}

// Counts the LFs of the data from `from` to `to` into `lines`, and moves
// `lineStart` behind the last of them.
void DataWindow::countLines(std::uint64_t from, std::uint64_t to,
                            std::uint64_t& lines, std::uint64_t& lineStart) {
  std::string_view between;
  if (!keptBytes(from, to, between)) between = bytes(from, to);
  const char* start = between.data();
  const char* end = start + between.size();
  // A few bytes, mostly those since the last finding, are looked at
  // without a call.
  constexpr std::size_t FEW = 32;
  if (between.size() < FEW) {
    for (const char* at = start; at != end; ++at) {
      if (*at == '\n') {
        ++lines;
        lineStart = from + static_cast<std::uint64_t>(at - start) + 1;
      }
    }
    return;
  }
  for (const char* at = start;
       (at = static_cast<const char*>(std::memchr(
            at, '\n', static_cast<std::size_t>(end - at)))) != nullptr;
       ++at) {
    ++lines;
    lineStart = from + static_cast<std::uint64_t>(at - start) + 1;
  }
}

void DataWindow::markLinesTo(std::uint64_t offset) {
  if (offset <= mark_) return;
  countLines(mark_, offset, linesBeforeMark_, lineStartOfMark_);
  mark_ = offset;
}

DataWindow::Position DataWindow::positionAt(std::uint64_t offset) {
  markLinesTo(released_);
  std::uint64_t lines = linesBeforeMark_;
  std::uint64_t lineStart = lineStartOfMark_;
  if (offset > mark_) countLines(mark_, offset, lines, lineStart);
  offset = std::max(offset, lineStart);
  return {lines + 1, offset - lineStart + 1};
}

void DataWindow::drop(std::uint64_t offset) {
  markLinesTo(offset);
  kept_.erase(0, static_cast<std::size_t>(offset - base_));
  base_ = offset;
}

DataWindow::Extent DataWindow::readToEnd() {
  markLinesTo(released_);
  while (fetch()) {
    base_ += kept_.size();
    kept_.clear();
  }
  return {fetchedEnd(), std::min(firstEof_, fetchedEnd())};
}

OpenResult DataWindow::openForReading(std::string_view) {
  return {-1, FailureKind::FILE_NOT_FOUND};
}

OpenResult DataWindow::openForWriting(std::string_view, FileHandle) {
  return {-1, FailureKind::PATH_FILE_ACCESS_ERROR};
}

OpenResult DataWindow::openPrinter() {
  return {-1, FailureKind::DEVICE_UNAVAILABLE};
}

ReadResult DataWindow::readBytes(FileHandle file, char* buffer,
                                 std::size_t size) {
  if (file != DATA_HANDLE) return {0, FailureKind::BAD_FILE_NAME_OR_NUMBER};
  if (readerPosition_ >= fetchedEnd() && !fetch()) {
    return {0, readerPosition_ >= fetchedEnd() ? failure_ : std::nullopt};
  }
  std::size_t count = static_cast<std::size_t>(
      std::min<std::uint64_t>(size, fetchedEnd() - readerPosition_));
  const char* bytes = kept_.data() + (readerPosition_ - base_);
  // The length of the run of NULs the reader has been given last.
  std::size_t nonNul = count;
  while (nonNul > 0 && bytes[nonNul - 1] == '\0') --nonNul;
  nulRun_ = nonNul == 0 ? nulRun_ + count : count - nonNul;
  if (nulRun_ > MAX_NUL_RUN) {
    // The reader drops NULs and reads on; from an endless source of them it
    // would never come back. It is told the data has ended.
    if (endlessNulsAt_ == UINT64_MAX) endlessNulsAt_ = readerPosition_;
    return {0, std::nullopt};
  }
  std::memcpy(buffer, bytes, count);
  readerPosition_ += count;
  return {count, std::nullopt};
}

WriteResult DataWindow::writeBytes(FileHandle, const char*, std::size_t) {
  return {0, FailureKind::DEVICE_IO_ERROR};
}

// The reader's close leaves the file to the window, which still looks at it.
std::optional<FailureKind> DataWindow::close(FileHandle) {
  readerDone_ = true;
  return std::nullopt;
}

void DataWindow::writeConsole(std::string_view) {}

bool DataWindow::isConsoleWatched() { return false; }

void DataWindow::waitForKey() {}

// The checker takes its stops as values: nothing ends the program here.
void DataWindow::endProgram(int status) {
  platform_.endProgram(status);
  std::abort();  // endProgram does not return
}

}  // namespace tervix
