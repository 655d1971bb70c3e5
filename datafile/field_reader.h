// Reads the data file as fields: texts, numbers, single bytes and rests of
// lines, buffered in blocks, strictly forward.
#ifndef TERVIX_DATAFILE_FIELD_READER_H_
#define TERVIX_DATAFILE_FIELD_READER_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "datafile/plain_digits.h"
#include "base/failure.h"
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
  // or an end-of-file character, 26). Consumes nothing. Inline: the record
  // loop asks before every record, and mostly the next byte is at hand.
  bool atEndOfData(FailureSite site) {
    if (!ended_ && position_ < limit_ && buffer_[position_] != '\x1a') {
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
  float readNumberField(FailureSite site);

  // Consumes the next number field as readNumberField does, stopping where
  // it would stop, for a caller that has no use for the value. A field whose
  // text cannot fail its conversion is passed over without converting it.
  void skipNumberField(FailureSite site);

  // The common record tag: three capital letters A to Z and the comma behind
  // them, all in the current block, consumed; the letters packed first byte
  // lowest. False, consuming nothing, for any other field, which then takes
  // readTextField. Inline: the record loop asks before every record.
  bool readCapitalTag(std::uint32_t& letters) {
    if (limit_ - position_ < TAG_BYTES) return false;
    std::uint32_t word;
    std::memcpy(&word, buffer_.get() + position_, sizeof word);
    if (word >> 24 != ',') return false;
    // All three bytes at once: below 128, none below "A" (the high bit of
    // the byte plus 0x3F set) and none beyond "Z" (that of the byte plus
    // 0x25 clear). No sum carries into the next byte.
    const std::uint32_t bytes = word & 0xFFFFFF;
    if ((bytes & 0x808080) != 0 ||
        ((bytes + 0x3F3F3F) & ~(bytes + 0x252525) & 0x808080) != 0x808080) {
      return false;
    }
    letters = bytes;
    position_ += TAG_BYTES;
    return true;
  }

  // The next field when it is the tag `letters` (as readCapitalTag gives
  // them) with its comma, consumed; false, consuming nothing, otherwise.
  bool readTagIf(std::uint32_t letters) {
    if (limit_ - position_ < TAG_BYTES) return false;
    std::uint32_t word;
    std::memcpy(&word, buffer_.get() + position_, sizeof word);
    if (word != (letters | std::uint32_t{','} << 24)) return false;
    position_ += TAG_BYTES;
    return true;
  }

  // The next COUNT fields found together, when they lie in the next
  // PLAIN_FIELDS_WINDOW bytes of the current block and each holds at most
  // sixteen digits, points and signs, separated by commas, the last ending
  // at a comma or a line end. Read one by one, as texts or as numbers, they
  // would end just there, and none of them could fail as a number.
  struct PlainFields {
    std::string_view first;  // the first field's bytes
    std::size_t next;        // where the request behind them starts
  };
  static constexpr std::size_t PLAIN_FIELDS_WINDOW = 56;
  // The longest field passed over unconverted, alone or with others.
  static constexpr std::size_t PLAIN_FIELD_BYTES = 16;
  // Consumes nothing; false for any other fields. Inline: the record loop
  // asks for the records it will not list.
  template <int COUNT>
  bool findPlainFields(PlainFields& fields) const;
  // Consumes the fields found, as reading them one by one would.
  void passPlainFields(const PlainFields& fields) { position_ = fields.next; }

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
  std::uint64_t bytesConsumed() const { return blockStart_ + position_; }

 private:
  // The general paths behind the short cuts, kept out of line so that the
  // short cuts need no frame of their own.
  [[gnu::noinline]] bool atEndOfDataSlowly(FailureSite site);
  [[gnu::noinline]] std::string_view readTextFieldSlowly(FailureSite site);
  [[gnu::noinline]] float readNumberFieldSlowly(FailureSite site);
  // A field ends at a comma; a number field also at a blank.
  enum class FieldKind { TEXT, NUMBER };

  // The next byte (0 to 255), or END_OF_DATA once the data has ended.
  int readByte(FailureSite site);
  int readByteFromNextBlock(FailureSite site);
  // Moves back over the byte just read.
  void unreadByte() { --position_; }
  // The first byte that is not a blank, consumed, or END_OF_DATA.
  int skipBlanks(FailureSite site);
  // Appends bytes up to the first one marked in `stops` and returns that one,
  // consumed, or END_OF_DATA.
  int collectUntil(const bool* stops, FailureSite site);
  void append(const char* bytes, std::size_t count, FailureSite site);
  void appendByte(char byte, FailureSite site);
  std::string_view text() const { return {text_.get(), textLength_}; }
  // The collected bytes of the next field: in the buffer when the field and
  // its end lie in the current block, else gathered in text_.
  std::string_view scanField(FieldKind kind, FailureSite site);
  // The common case of scanField; false, consuming nothing, when the field
  // needs the general scan (a NUL, an LF, a block join, the end of the data).
  bool scanFieldInBlock(FieldKind kind, std::string_view& field);
  // The common text field, unquoted and beginning with neither a TAB nor a
  // quote, up to a comma or a line end in the current block, delivered
  // trimmed in place. False, consuming nothing, for any other field.
  bool readPlainTextInBlock(std::string_view& value);
  // The common number field, read and converted in one pass: blanks, an
  // optional sign, up to seven digits either side of at most one point, and
  // the field's end, all in the current block. False, consuming nothing,
  // for any other field, which then takes the general scan and conversion.
  bool readPlainNumberInBlock(float& value);
  // The first byte of a number field behind its blanks, when the field
  // may be a plain one: one that lies well inside the block.
  bool plainNumberStart(std::size_t& position) const;
  // Where the next request starts behind a plain number field that ends at
  // the byte at `end`: behind a comma, a CR (with its LF), or blanks and
  // then one comma or line end. False for any other end.
  bool nextBehindNumber(std::size_t end, std::size_t& next) const;
  // The common number field whose text cannot fail its conversion (only
  // digits, points and signs), consumed unconverted. False, consuming
  // nothing, for any other field.
  bool skipPlainNumberInBlock();
  // What follows the byte that ended a field (or the end of the data).
  void finishField(int endByte, FailureSite site);
  // The byte behind a CR that ends a field or line: an LF goes with it.
  void finishLineEnd(FailureSite site);
  // Refills the buffer; false at the physical end of the file.
  bool refill(FailureSite site);
  // Marks in the stop maps the bytes of the new block that end a field.
  void markStops();

  // The stop bits of the bytes from `offset` on, the byte at `offset`
  // lowest: at least 57 of them, read from one word of the map. A search
  // through the map moves on by STOP_WORD_BITS after each read.
  static std::uint64_t stopBitsFrom(const std::uint8_t* stops,
                                    std::size_t offset) {
    std::uint64_t word;
    std::memcpy(&word, stops + offset / 8, sizeof word);
    return word >> (offset % 8);
  }
  static constexpr std::size_t STOP_WORD_BITS = 56;

  // What a plain number field may take of the block: blanks aside, a sign,
  // a word of whole digits, the point and a word of fraction digits, with
  // room.
  static constexpr std::size_t PLAIN_NUMBER_ROOM = 24;

  static constexpr int END_OF_DATA = -1;
  static constexpr std::size_t TAG_BYTES = 4;

  Platform& platform_;
  FileHandle file_;
  bool open_ = true;
  // The end state: set at the physical end or at a byte 26, never cleared.
  bool ended_ = false;
  // The current block. A block is refilled only before a byte is read, so
  // the byte just read is always in it and can be unread.
  std::unique_ptr<char[]> buffer_;
  std::size_t position_ = 0;
  std::size_t limit_ = 0;
  // The offset in the file of the current block's first byte.
  std::uint64_t blockStart_ = 0;
  // One bit per byte of the current block, the first byte lowest: set for
  // the bytes that end an unquoted text field or need a closer look (a
  // comma, a CR, an LF, a NUL, the end-of-file character), and for those and
  // the blank, which also ends a number field. A short cut finds a text
  // field's end, or a number field's that it passes over, in one step from
  // them. No bit is set beyond the block's bytes.
  std::unique_ptr<std::uint8_t[]> textStops_;
  std::unique_ptr<std::uint8_t[]> numberStops_;
  // And one bit per byte set for all but the digits, the points, the signs
  // and the comma, the bytes of plain number fields and their separators;
  // set beyond the block's bytes too.
  std::unique_ptr<std::uint8_t[]> otherBytes_;
  // The collected text of the current request: one allocation of the
  // largest size, reused from one request to the next.
  std::unique_ptr<char[]> text_;
  std::size_t textLength_ = 0;
};

template <int COUNT>
inline bool FieldReader::findPlainFields(PlainFields& fields) const {
  static_assert(COUNT >= 1);
  // The byte behind a CR that ends the last field is in the block too.
  constexpr std::size_t ROOM = PLAIN_FIELDS_WINDOW + 1;
  static_assert(PLAIN_FIELDS_WINDOW <= STOP_WORD_BITS);
  const std::size_t start = position_;
  if (limit_ - start < ROOM) return false;
  const char* bytes = buffer_.get() + start;
  std::uint64_t stops = stopBitsFrom(numberStops_.get(), start) &
                        ((std::uint64_t{1} << PLAIN_FIELDS_WINDOW) - 1);
  std::size_t fieldStart = 0;
  std::size_t end = 0;
  std::size_t firstEnd = 0;
  for (int i = 0; i < COUNT; ++i) {
    if (stops == 0) return false;
    end = static_cast<std::size_t>(std::countr_zero(stops));
    if (end - fieldStart > PLAIN_FIELD_BYTES) return false;
    if (i == 0) firstEnd = end;
    stops &= stops - 1;
    fieldStart = end + 1;
  }
  // Every byte before the last end is a digit, a point, a sign or a comma;
  // so every stop before it is a comma that ends a field.
  const std::uint64_t before = (std::uint64_t{1} << end) - 1;
  if ((stopBitsFrom(otherBytes_.get(), start) & before) != 0) return false;
  std::size_t next = end + 1;
  if (bytes[end] == '\r') {
    if (bytes[next] == '\n') ++next;
  } else if (bytes[end] != ',') {
    return false;  // a blank, an LF, a NUL or the end-of-file byte
  }
  fields.first = {bytes, firstEnd};
  fields.next = start + next;
  return true;
}

inline bool FieldReader::plainNumberStart(std::size_t& position) const {
  constexpr std::size_t ROOM = PLAIN_NUMBER_ROOM;
  const char* block = buffer_.get();
  position = position_;
  if (limit_ - position < ROOM) return false;
  if (block[position] == ' ') {
    while (position < limit_ && block[position] == ' ') ++position;
    if (limit_ - position < ROOM) return false;
  }
  return true;
}

inline bool FieldReader::nextBehindNumber(std::size_t end,
                                          std::size_t& next) const {
  const char* block = buffer_.get();
  next = end + 1;
  if (block[end] == ',') return true;
  if (block[end] == '\r') {
    // The room of a plain field keeps the byte behind the CR in the block.
    if (block[next] == '\n') ++next;
    return true;
  }
  if (block[end] != ' ') return false;  // a NUL, an LF, the end-of-file byte
  // As scanFieldInBlock takes it: blanks, then one comma or line end.
  while (next < limit_ && block[next] == ' ') ++next;
  if (next == limit_) return false;
  if (block[next] == ',') {
    ++next;
  } else if (block[next] == '\r') {
    if (++next == limit_) return false;
    if (block[next] == '\n') ++next;
  }
  return true;
}

inline bool FieldReader::readPlainNumberInBlock(float& value) {
  using namespace plain_digits;
  std::size_t position;
  if (!plainNumberStart(position)) return false;
  const char* block = buffer_.get();
  // A sign, up to seven whole digits and a point with up to seven fraction
  // digits, each run found in a word; the byte behind them ends the field.
  const char* digits = block + position;
  const bool negative = *digits == '-';
  if (negative || *digits == '+') ++digits;
  const std::uint64_t wholeWord = loadWord(digits);
  const int wholeDigits = leadingDigits(wholeWord);
  if (wholeDigits == WORD_BYTES) return false;
  digits += wholeDigits;
  std::uint64_t mantissa = 0;
  int fractionDigits = 0;
  if (*digits != '.') {
    mantissa = digitsValue(wholeWord, wholeDigits);
  } else {
    const std::uint64_t fractionWord = loadWord(++digits);
    fractionDigits = leadingDigits(fractionWord);
    if (fractionDigits == WORD_BYTES) return false;
    digits += fractionDigits;
    if (wholeDigits + fractionDigits <= WORD_BYTES) {
      // The digits either side of the point, side by side in one word.
      const std::uint64_t wholeBytes =
          (std::uint64_t{1} << (8 * wholeDigits)) - 1;
      mantissa = digitsValue(
          (wholeWord & wholeBytes) | fractionWord << (8 * wholeDigits),
          wholeDigits + fractionDigits);
    } else {
      mantissa = digitsValue(wholeWord, wholeDigits) *
                     WORD_POWERS_OF_TEN[static_cast<std::size_t>(fractionDigits)] +
                 digitsValue(fractionWord, fractionDigits);
    }
  }
  if (wholeDigits + fractionDigits == 0) return false;
  std::size_t next;
  if (!nextBehindNumber(static_cast<std::size_t>(digits - block), next)) {
    return false;
  }
  // At most 14 digits, within the exact ones and never beyond the single
  // range.
  value = static_cast<float>(
      plainDecimalValue(mantissa, fractionDigits, negative));
  position_ = next;
  return true;
}

inline float FieldReader::readNumberField(FailureSite site) {
  if (float value; readPlainNumberInBlock(value)) return value;
  return readNumberFieldSlowly(site);
}

}  // namespace tervix

#endif  // TERVIX_DATAFILE_FIELD_READER_H_
