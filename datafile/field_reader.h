// Reads the data file as fields: texts, numbers, single bytes and rests of
// lines, buffered in blocks, strictly forward.
#ifndef TERVIX_DATAFILE_FIELD_READER_H_
#define TERVIX_DATAFILE_FIELD_READER_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "driver/failure.h"
#include "platform/platform.h"

namespace tervix {

// No text (a field, a number field's text, a rest of line, a degree text) may
// grow beyond this; a longer one stops with OUT_OF_STRING_SPACE. It keeps
// memory bounded whatever the data file holds.
constexpr std::size_t MAX_TEXT_LENGTH = 32767;

class FieldReader {
 public:
  // Reads `file` through `platform`; the reader closes it.
  FieldReader(Platform& platform, FileHandle file);
  FieldReader(const FieldReader&) = delete;
  FieldReader& operator=(const FieldReader&) = delete;
  ~FieldReader();

  // True when the next byte would be the end of the data (the physical end
  // or an end-of-file character, 26). Consumes nothing.
  bool atEndOfData(FailureSite site);

  // The next field as a text. The view stays valid until the next request.
  // Stops with INPUT_PAST_END_OF_FILE when only blanks, or nothing, are left.
  std::string_view readTextField(FailureSite site);

  // The next field (it also ends at a blank) as a single-precision number;
  // a field with no number reads as 0. Stops as readTextField does, and as
  // numberValue and toSingle do.
  float readNumberField(FailureSite site);

  // The next byte, whatever it is. Stops with INPUT_PAST_END_OF_FILE at the
  // end of the data.
  char readChar(FailureSite site);

  // The rest of the current line, without its CR or CR LF. The view stays
  // valid until the next request. Stops with INPUT_PAST_END_OF_FILE when the
  // data has already ended.
  std::string_view readLine(FailureSite site);

  // Releases the data file; later calls do nothing.
  void close();

 private:
  // Refills the buffer; false at the physical end of the file.
  bool refill(FailureSite site);

  Platform& platform_;
  FileHandle file_;
  bool open_ = true;
  // The end state: set at the physical end or at a byte 26, never cleared.
  bool ended_ = false;
  // buffer_[0] keeps the byte before the block, so that one byte can always
  // be unread.
  std::unique_ptr<char[]> buffer_;
  std::size_t position_ = 1;
  std::size_t limit_ = 1;
  std::string text_;
};

}  // namespace tervix

#endif  // TERVIX_DATAFILE_FIELD_READER_H_
