// The listing output.
#include "listing/listing_writer.h"

#include <cstring>

#include "listing/number_text.h"

namespace tervix {

ListingWriter::ListingWriter(Platform& platform, FileHandle output,
                             OutputKind kind)
    : platform_(platform),
      output_(output),
      kind_(kind),
      buffer_(
          std::make_unique_for_overwrite<char[]>(BLOCK_SIZE + ROOM_BEYOND)) {
  // A number text and its blank fit behind a full block.
  static_assert(ROOM_BEYOND > ShortText::CAPACITY);
}

ListingWriter::~ListingWriter() {
  // A run always closes its listing; this only releases the handle of one
  // that was abandoned.
  if (open_) platform_.close(output_);
}

namespace {

void stopOnFailure(std::optional<FailureKind> failure, FailureSite site) {
  if (failure) stopWithFailure(*failure, site);
}

}  // namespace

void ListingWriter::append(std::string_view bytes) {
  while (!bytes.empty()) {
    if (used_ == BLOCK_SIZE) stopOnFailure(send(), sites::LISTING_WRITE);
    if (used_ == 0 && bytes.size() > BLOCK_SIZE) {
      // A whole block with more behind it would be sent as soon as it was
      // collected: it goes out from where it lies, in the same requests,
      // with no copy. A parallel run writes each chunk's listing this way.
      stopOnFailure(sendBytes(bytes.data(), BLOCK_SIZE), sites::LISTING_WRITE);
      bytes.remove_prefix(BLOCK_SIZE);
      continue;
    }
    std::size_t count = std::min(bytes.size(), BLOCK_SIZE - used_);
    std::memcpy(buffer_.get() + used_, bytes.data(), count);
    used_ += count;
    bytes.remove_prefix(count);
  }
  // Nothing written to the printer is held back once a request ends.
  if (kind_ == OutputKind::PRINTER) stopOnFailure(send(), sites::PRINTER_WRITE);
}

void ListingWriter::sendWhatIsDue() {
  if (used_ > BLOCK_SIZE) {
    // The bytes go out in the same blocks as if they had been appended.
    std::size_t beyond = used_ - BLOCK_SIZE;
    used_ = BLOCK_SIZE;
    stopOnFailure(send(), sites::LISTING_WRITE);
    std::memmove(buffer_.get(), buffer_.get() + BLOCK_SIZE, beyond);
    used_ = beyond;
  }
  if (kind_ == OutputKind::PRINTER) stopOnFailure(send(), sites::PRINTER_WRITE);
}

void ListingWriter::writeNumber(float value) {
  char* start = buffer_.get() + used_;
  char* end = putNumberText(value, start);
  *end++ = ' ';
  commit(static_cast<std::size_t>(end - start));
}

void ListingWriter::writeTemplate(float value) {
  char* start = buffer_.get() + used_;
  commit(static_cast<std::size_t>(putTemplateText(value, start) - start));
}

std::optional<FailureKind> ListingWriter::send() {
  std::optional<FailureKind> failure = sendBytes(buffer_.get(), used_);
  // The bytes the output took stay in it; the rest are lost with the run.
  used_ = 0;
  return failure;
}

std::optional<FailureKind> ListingWriter::sendBytes(const char* bytes,
                                                    std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    WriteResult result =
        platform_.writeBytes(output_, bytes + done, size - done);
    done += result.count;
    // A disk that takes nothing more is full.
    if (result.failure || result.count == 0) {
      return result.failure.value_or(FailureKind::DISK_FULL);
    }
  }
  return std::nullopt;
}

void ListingWriter::close() {
  if (!open_) return;
  open_ = false;
  FailureSite site = kind_ == OutputKind::PRINTER ? sites::PRINTER_CLOSE
                                                  : sites::LISTING_CLOSE;
  std::optional<FailureKind> failure = send();
  // The handle is released before a failure is reported, so that the stop
  // has nothing left to close here.
  std::optional<FailureKind> closeFailure = platform_.close(output_);
  if (!failure) failure = closeFailure;
  if (failure) stopWithFailure(*failure, site);
}

}  // namespace tervix
