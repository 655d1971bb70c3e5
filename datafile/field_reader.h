// Reads the data file as fields: texts, numbers, single bytes and rests of
// lines, buffered in blocks, strictly forward. The general rule of the field
// syntax is here; the short cuts for the common fields are one room away,
// in block_scan.
#ifndef TERVIX_DATAFILE_FIELD_READER_H_
#define TERVIX_DATAFILE_FIELD_READER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "base/failure.h"
#include "datafile/block_scan.h"
#include "datafile/block_scan_inline.h"
#include "datafile/field_syntax.h"
#include "platform/platform.h"

namespace tervix {

// MAX_TEXT_LENGTH, the longest text a request may collect, and
// END_OF_FILE_BYTE, the byte the data ends on, come with field_syntax.h.

class FieldReader {
 public:
  // Reads `file` through `platform`; the reader closes it. The first byte
  // read lies at `offset` of the data, where bytesConsumed() starts.
  FieldReader(Platform& platform, FileHandle file, std::uint64_t offset = 0);
  FieldReader(const FieldReader&) = delete;
  FieldReader& operator=(const FieldReader&) = delete;
  ~FieldReader();

  // True when the next byte would be the end of the data (the physical end
  // or an END_OF_FILE_BYTE). Consumes nothing. Inline: the record loop asks
  // before every record, and mostly the next byte is at hand.
  bool atEndOfData(FailureSite site) {
    if (!ended_ && block_.hasByte() && block_.current() != END_OF_FILE_BYTE) {
      return false;
    }
    return atEndOfDataSlowly(site);
  }

  // The next field as a text. The view stays valid until the next request.
  // Stops with INPUT_PAST_END_OF_FILE when only blanks, or nothing, are left.
  std::string_view readTextField(FailureSite site);

  // The next field (it also ends at a blank) as a single-precision number;
  // a field with no number reads as 0. Stops as readTextField does, and as
  // numberValue and toSingle do.
  // Inline: the read parts ask for most of their fields this way.
  float readNumberField(FailureSite site) {
    if (float value; block_.readPlainNumber(value)) return value;
    return readNumberFieldSlowly(site);
  }

  // Consumes the next number field as readNumberField does, stopping where
  // it would stop, for a caller that has no use for the value. A field whose
  // text cannot fail its conversion is passed over without converting it.
  void skipNumberField(FailureSite site);

  // The common number field whose text cannot fail its conversion, passed
  // over unconverted as skipNumberField passes it; false, consuming nothing,
  // for any other. Inline: the checker asks for its listed-only fields.
  bool skipPlainNumberField() { return block_.skipPlainNumber(); }

  // The common record tag: three capital letters A to Z and the comma behind
  // them, all in the current block, consumed; the letters packed first byte
  // lowest. False, consuming nothing, for any other field, which then takes
  // readTextField. Inline: the record loop asks before every record.
  bool readCapitalTag(std::uint32_t& letters) {
    return block_.readCapitalTag(letters);
  }

  // The next field when it is the tag `letters` (as readCapitalTag gives
  // them) with its comma, consumed; false, consuming nothing, otherwise.
  bool readTagIf(std::uint32_t letters) { return block_.readTagIf(letters); }

  // The next COUNT fields found together, when they lie in the next
  // PLAIN_FIELDS_WINDOW bytes of the current block and each holds at most
  // sixteen digits, points and signs, separated by commas, the last ending
  // at a comma or a line end. Read one by one, as texts or as numbers, they
  // would end just there, and none of them could fail as a number.
  using PlainFields = BlockScan::PlainFields;
  static constexpr std::size_t PLAIN_FIELDS_WINDOW =
      BlockScan::PLAIN_FIELDS_WINDOW;
  // The longest field passed over unconverted, alone or with others.
  static constexpr std::size_t PLAIN_FIELD_BYTES = BlockScan::PLAIN_FIELD_BYTES;
  // Consumes nothing; false for any other fields. Inline: the record loop
  // asks for the records it will not list.
  template <int COUNT>
  bool findPlainFields(PlainFields& fields) const {
    return block_.findPlainFields<COUNT>(fields);
  }
  // Consumes the fields found, as reading them one by one would.
  void passPlainFields(const PlainFields& fields) {
    block_.passPlainFields(fields);
  }

  // The next byte, whatever it is. Stops with INPUT_PAST_END_OF_FILE at the
  // end of the data.
  char readChar(FailureSite site);

  // The rest of the current line, without its CR or CR LF. The view stays
  // valid until the next request. Stops with INPUT_PAST_END_OF_FILE when the
  // data has already ended.
  std::string_view readLine(FailureSite site);

  // Releases the data file; later calls do nothing.
  void close();

  // How many bytes of the data file the requests so far have consumed.
  std::uint64_t bytesConsumed() const { return block_.bytesConsumed(); }

  // readTextField and readNumberField by the general rule alone, without
  // the block scan's short cuts: the reference that every short cut agrees
  // with, giving the same values, consuming the same bytes and stopping at
  // the same requests. For the tests that hold the short cuts to it.
  std::string_view readTextFieldByRule(FailureSite site);
  float readNumberFieldByRule(FailureSite site);

 private:
  // The data file's bytes behind a field's end, across block joins.
  struct BytesInFile;

  // The paths behind the short cuts, kept out of line so that the short
  // cuts need no frame of their own.
  [[gnu::noinline]] bool atEndOfDataSlowly(FailureSite site);
  [[gnu::noinline]] std::string_view readTextFieldSlowly(FailureSite site);
  [[gnu::noinline]] float readNumberFieldSlowly(FailureSite site);

  // The next byte (0 to 255), or END_OF_DATA once the data has ended.
  int readByte(FailureSite site);
  int readByteFromNextBlock(FailureSite site);
  // The first byte that is not a blank, consumed, or END_OF_DATA.
  int skipBlanks(FailureSite site);
  // Appends bytes up to the first one marked in `stops` and returns that one,
  // consumed, or END_OF_DATA.
  int collectUntil(const StopTable& stops, FailureSite site);
  void append(std::string_view bytes, FailureSite site);
  void appendByte(char byte, FailureSite site);
  std::string_view text() const { return {text_.get(), textLength_}; }
  // The collected bytes of the next field: in the block when the block
  // scan finds the field and its end there, else by the general rule.
  std::string_view scanField(FieldKind kind, FailureSite site);
  // The general rule: the collected bytes of the next field, read byte by
  // byte and run by run across block joins and gathered in text_.
  std::string_view scanFieldByRule(FieldKind kind, FailureSite site);
  // What follows the byte that ended a field: a comma, a CR, a number
  // field's blank or a closing quote.
  void finishField(char endByte, FailureSite site);
  // Refills the block; false at the physical end of the file.
  bool refill(FailureSite site);

  static constexpr int END_OF_DATA = -1;

  Platform& platform_;
  FileHandle file_;
  bool open_ = true;
  // The end state: set at the physical end or at an END_OF_FILE_BYTE, never
  // cleared.
  bool ended_ = false;
  BlockScan block_;
  // The collected text of the current request: one allocation of the
  // largest size, reused from one request to the next.
  std::unique_ptr<char[]> text_;
  std::size_t textLength_ = 0;
};

}  // namespace tervix

#endif  // TERVIX_DATAFILE_FIELD_READER_H_
