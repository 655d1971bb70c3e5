// The data file as the checker sees it: a platform that hands the field
// reader the file's bytes in blocks, as any platform does, and keeps the
// bytes from the current record on, so that the checker can look at what
// each request consumed. Bytes before a point the checker has passed are
// released, so that memory stays bounded whatever the file's size.
#ifndef TERVIX_CHECK_DATA_WINDOW_H_
#define TERVIX_CHECK_DATA_WINDOW_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "datafile/field_reader.h"
#include "platform/platform.h"

namespace tervix {

class DataWindow : public Platform {
 public:
  // Reads `file` through `platform`; the window closes it. The first byte
  // read lies at `offset` of the data, behind `linesBefore` lines. A record
  // of more than `maxKept` bytes keeps only its last ones.
  DataWindow(Platform& platform, FileHandle file, std::uint64_t offset,
             std::uint64_t linesBefore, std::size_t maxKept = MAX_KEPT);

  // What the window keeps of a record at most, for a check of the whole
  // file and for one of a stretch of it (one of several at once).
  static constexpr std::size_t MAX_KEPT = std::size_t{4} << 20;
  static constexpr std::size_t STRETCH_MAX_KEPT = std::size_t{256} << 10;
  DataWindow(const DataWindow&) = delete;
  DataWindow& operator=(const DataWindow&) = delete;
  ~DataWindow() override;

  // The handle the field reader reads the data file with.
  FileHandle dataHandle() const { return DATA_HANDLE; }

  // The byte at `offset` of the data, or END_OF_FILE_BYTE at and
  // beyond the data's end (the physical end or the first byte 26). Offsets
  // before the released ones read as blanks.
  char byteAt(std::uint64_t offset) {
    if (offset >= base_ && offset < fetchedEnd() && offset < firstEof_) {
      return kept_[static_cast<std::size_t>(offset - base_)];
    }
    return byteAtSlowly(offset);
  }
  // True when `offset` lies inside the data. Inline: mostly it is at hand.
  bool inData(std::uint64_t offset) {
    if (offset < fetchedEnd() && offset < firstEof_) return true;
    return inDataSlowly(offset);
  }
  // The data's bytes from `from` up to `to`, cut at the data's end and at
  // the bytes released.
  std::string_view bytes(std::uint64_t from, std::uint64_t to);
  // The data's bytes from `from` up to `to` when all of them are kept at
  // hand; false, and nothing fetched, otherwise.
  bool keptBytes(std::uint64_t from, std::uint64_t to,
                 std::string_view& view) const {
    if (from < base_ || from > to || to > fetchedEnd() || to > firstEof_) {
      return false;
    }
    view = {kept_.data() + (from - base_), static_cast<std::size_t>(to - from)};
    return true;
  }
  // The first byte still kept.
  std::uint64_t keptFrom() const { return base_; }
  // The data's bytes kept at hand, from keptFrom() on; the bytes behind them
  // up to keptMemoryEnd() may be read too, though they are not the data's.
  std::string_view keptData() const {
    return {kept_.data(), static_cast<std::size_t>(
                              std::min(fetchedEnd(), firstEof_) - base_)};
  }
  const char* keptMemoryEnd() const { return kept_.data() + kept_.size(); }
  // The checker needs no byte before `offset` any more. Inline: it is told
  // at every record, and mostly nothing is let go.
  void release(std::uint64_t offset) {
    // Never what the reader has still to take.
    offset = std::min(offset, fetchedEnd());
    if (!readerDone_) offset = std::min(offset, readerPosition_);
    if (offset <= released_) return;
    released_ = offset;
    if (offset <= base_) return;
    const auto dropped = static_cast<std::size_t>(offset - base_);
    // Dropped in large pieces, so that each byte is moved a few times at
    // most.
    if (dropped < FETCH_SIZE || dropped < kept_.size() / 2) return;
    drop(offset);
  }
  // Reads the rest of the file, keeping nothing, and gives the file's size
  // and the offset of its first byte 26 (the size when there is none).
  struct Extent {
    std::uint64_t size;
    std::uint64_t dataEnd;
  };
  Extent readToEnd();

  // True once a record outgrew the window and its first bytes were let go:
  // which of them depends on where the reading began.
  bool recordCut() const { return recordCut_; }

  // Where the reader was given more than 64 MiB of NULs in a row and then
  // the end of the data, which the file may not have; UINT64_MAX if never.
  std::uint64_t endlessNulsAt() const { return endlessNulsAt_; }

  // The line and column (from 1, in bytes; lines end at LF) of an offset at
  // or behind the last one released.
  struct Position {
    std::uint64_t line;
    std::uint64_t column;
  };
  Position positionAt(std::uint64_t offset);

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
  static constexpr FileHandle DATA_HANDLE = 3;
  static constexpr std::size_t FETCH_SIZE = std::size_t{1} << 16;
  static constexpr std::uint64_t MAX_NUL_RUN = std::uint64_t{64} << 20;

  // Reads one more block of the file into the window; false at its end or
  // on a failure, which is kept for the reader.
  bool fetch();
  char byteAtSlowly(std::uint64_t offset);
  bool inDataSlowly(std::uint64_t offset);
  // Lets the kept bytes before `offset` go.
  void drop(std::uint64_t offset);
  // Moves the mark on to `offset` (kept, or at the kept bytes' end),
  // counting the lines of the data between.
  void markLinesTo(std::uint64_t offset);
  void countLines(std::uint64_t from, std::uint64_t to, std::uint64_t& lines,
                  std::uint64_t& lineStart);
  std::uint64_t fetchedEnd() const { return base_ + kept_.size(); }

  Platform& platform_;
  FileHandle file_;
  bool open_ = true;
  bool atEnd_ = false;
  bool readerDone_ = false;
  bool recordCut_ = false;
  std::size_t maxKept_;
  std::optional<FailureKind> failure_;
  std::string kept_;    // the bytes from base_ on
  std::uint64_t base_;  // the offset of kept_'s first byte
  std::uint64_t readerPosition_;
  std::uint64_t firstEof_ = UINT64_MAX;  // the first byte 26 fetched
  std::uint64_t nulRun_ = 0;
  std::uint64_t endlessNulsAt_ = UINT64_MAX;
  // Lines are counted up to the mark, which follows the released offset
  // only when bytes are let go or a position is asked for: most records
  // have no finding.
  std::uint64_t released_;
  std::uint64_t mark_;
  std::uint64_t linesBeforeMark_;
  std::uint64_t lineStartOfMark_;
};

}  // namespace tervix

#endif  // TERVIX_CHECK_DATA_WINDOW_H_
