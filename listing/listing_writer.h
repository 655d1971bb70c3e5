// Appends listing items to the output: a file, written in blocks, or the
// printer, passed on at the end of every write request.
#ifndef TERVIX_LISTING_LISTING_WRITER_H_
#define TERVIX_LISTING_LISTING_WRITER_H_

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

#include "listing/copy_text.h"
#include "listing/number_text.h"
#include "platform/platform.h"

namespace tervix {

enum class OutputKind { FILE, PRINTER };

class ListingWriter {
 public:
  // Writes to `output` through `platform`; the writer closes it.
  ListingWriter(Platform& platform, FileHandle output, OutputKind kind);
  ListingWriter(const ListingWriter&) = delete;
  ListingWriter& operator=(const ListingWriter&) = delete;
  ~ListingWriter();

  // The bytes as they are. Inline: the listers write most of a line as short
  // texts, and a file takes them without a flush until its block is full.
  void writeText(std::string_view text) {
    if (kind_ == OutputKind::FILE && text.size() <= BLOCK_SIZE - used_) {
      copyShortText(buffer_.get() + used_, text);
      used_ += text.size();
      return;
    }
    append(text);
  }
  // numberText of the value and one blank.
  void writeNumber(float value);
  // compactNumber of the value, as a text item. Inline, like writeText: the
  // listers write most numbers this way.
  void writeCompact(float value) {
    char* start = buffer_.get() + used_;
    commit(static_cast<std::size_t>(putCompactNumber(value, start) - start));
  }
  // templateText of the value, its closing blank included.
  void writeTemplate(float value);
  // CR LF.
  void endLine() { writeText("\r\n"); }

  // Completes the output and releases it; later calls do nothing. Stops with
  // DISK_FULL (or the printer's failure) when bytes could not be written;
  // the handle is released first.
  void close();

 private:
  // Bytes are collected in blocks of this size; a number is written behind
  // them into the room beyond, so that it needs no copy of its own.
  static constexpr std::size_t BLOCK_SIZE = std::size_t{1} << 16;
  static constexpr std::size_t ROOM_BEYOND = 64;

  void append(std::string_view bytes);
  // Takes the `count` bytes just written in place behind the collected ones,
  // and sends what is then due.
  void commit(std::size_t count) {
    used_ += count;
    if (used_ > BLOCK_SIZE || kind_ == OutputKind::PRINTER) sendWhatIsDue();
  }
  // Sends what may not wait: a full block, and everything for the printer.
  // Stops when the output does not take it.
  [[gnu::noinline]] void sendWhatIsDue();
  // Hands all the collected bytes to the platform; the failure, if any.
  std::optional<FailureKind> send();
  // Hands `size` bytes to the platform, in as many requests as it needs.
  std::optional<FailureKind> sendBytes(const char* bytes, std::size_t size);

  Platform& platform_;
  FileHandle output_;
  OutputKind kind_;
  bool open_ = true;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
};

}  // namespace tervix

#endif  // TERVIX_LISTING_LISTING_WRITER_H_
