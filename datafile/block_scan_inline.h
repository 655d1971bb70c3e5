// The bodies of the block scan's short cuts, inline where the reader's verbs
// and the record loop call them. Include "datafile/field_reader.h" (or
// "datafile/block_scan.h") rather than this header.
#ifndef TERVIX_DATAFILE_BLOCK_SCAN_INLINE_H_
#define TERVIX_DATAFILE_BLOCK_SCAN_INLINE_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "datafile/block_scan.h"
#include "datafile/field_syntax.h"
#include "datafile/number_value.h"
#include "datafile/plain_digits.h"

namespace tervix {

// The block's bytes behind a field, for the rule of what follows the
// field's end: a look at the block's end marks the field as one for the
// general rule, which reads on into the next block.
struct BlockScan::BytesInBlock {
  const char* block;
  std::size_t next;
  std::size_t limit;
  bool pastLimit = false;
  int peek() {
    if (next == limit) {
      pastLimit = true;
      return -1;
    }
    return static_cast<unsigned char>(block[next]);
  }
  void take() { ++next; }
};

// The same where the bytes the rule looks at are known to lie in the
// block: the LF behind a CR that ends a field with room behind it.
struct BlockScan::BytesInRoom {
  const char* block;
  std::size_t next;
  int peek() const { return static_cast<unsigned char>(block[next]); }
  void take() { ++next; }
};

inline std::uint64_t BlockScan::stopBitsFrom(const std::uint8_t* stops,
                                             std::size_t offset) {
  std::uint64_t word;
  std::memcpy(&word, stops + offset / 8, sizeof word);
  return word >> (offset % 8);
}

inline void BlockScan::passBlanks() {
  const char* block = buffer_.get();
  while (position_ < limit_ && block[position_] == ' ') ++position_;
}

inline std::string_view BlockScan::takeUntil(const StopTable& stops) {
  const char* block = buffer_.get();
  const std::size_t start = position_;
  std::size_t scan = start;
  while (scan < limit_ && !stops[static_cast<unsigned char>(block[scan])]) {
    ++scan;
  }
  position_ = scan;
  return {block + start, scan - start};
}

inline bool BlockScan::readCapitalTag(std::uint32_t& letters) {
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

inline bool BlockScan::readTagIf(std::uint32_t letters) {
  if (limit_ - position_ < TAG_BYTES) return false;
  std::uint32_t word;
  std::memcpy(&word, buffer_.get() + position_, sizeof word);
  if (word != (letters | std::uint32_t{','} << 24)) return false;
  position_ += TAG_BYTES;
  return true;
}

inline bool BlockScan::nextBehind(char endByte, std::size_t end,
                                  std::size_t& next) const {
  BytesInBlock behind{buffer_.get(), end + 1, limit_};
  passFieldEnd(endByte, behind);
  next = behind.next;
  return !behind.pastLimit;
}

inline bool BlockScan::nextBehindUnquoted(std::size_t end,
                                          std::size_t& next) const {
  const char endByte = buffer_[end];
  // Nothing behind a comma belongs to the field: the common end, taken
  // before the rule is looked at.
  if (endByte == ',') {
    next = end + 1;
    return true;
  }
  // A NUL, an LF or the end-of-file byte needs the general rule.
  if (endByte != '\r' && endByte != ' ') return false;
  return nextBehind(endByte, end, next);
}

template <int COUNT>
inline bool BlockScan::findPlainFields(PlainFields& fields) const {
  static_assert(COUNT >= 1);
  // The byte behind a CR that ends the last field is in the block too.
  constexpr std::size_t ROOM = PLAIN_FIELDS_WINDOW + 1;
  static_assert(PLAIN_FIELDS_WINDOW <= STOP_WORD_BITS);
  const std::size_t start = position_;
  if (limit_ - start < ROOM) return false;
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
  // The fields end at commas, the last one at a comma or a line end: not
  // at a blank, which does not end the first, a text field, nor at a NUL,
  // an LF or the end-of-file byte. The room holds the byte behind a CR.
  BytesInRoom behind{buffer_.get(), start + end + 1};
  if (buffer_[start + end] == '\r') {
    passLineEnd(behind);
  } else if (buffer_[start + end] != ',') {
    return false;
  }
  const std::size_t next = behind.next;
  fields.first = {buffer_.get() + start, firstEnd};
  fields.next = next;
  return true;
}

inline bool BlockScan::plainNumberStart(std::size_t& position) const {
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

inline bool BlockScan::plainMantissa(std::size_t position,
                                     PlainNumber& number) const {
  using namespace plain_digits;
  const char* block = buffer_.get();
  // A sign, up to seven whole digits and a point with up to seven fraction
  // digits, each run found in a word.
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
      mantissa =
          digitsValue(wholeWord, wholeDigits) *
              WORD_POWERS_OF_TEN[static_cast<std::size_t>(fractionDigits)] +
          digitsValue(fractionWord, fractionDigits);
    }
  }
  if (wholeDigits + fractionDigits == 0) return false;
  number = {mantissa, -fractionDigits, negative,
            static_cast<std::size_t>(digits - block)};
  return true;
}

inline bool BlockScan::plainExponent(PlainNumber& number) const {
  using namespace plain_digits;
  constexpr int EXACT_POWER = static_cast<int>(EXACT_POWERS_OF_TEN.size()) - 1;
  const char* block = buffer_.get();
  const auto letter = static_cast<char>(block[number.end] | 0x20);
  if (letter != 'e' && letter != 'd') return true;
  // The letter, an optional sign and one to three digits in a word. The
  // general rule reads a letter with no digits behind it as exponent 0;
  // that rare form is left to it.
  const char* digits = block + number.end + 1;
  const bool negativeExponent = *digits == '-';
  if (negativeExponent || *digits == '+') ++digits;
  const std::uint64_t exponentWord = loadWord(digits);
  const int exponentDigits = leadingDigits(exponentWord);
  if (exponentDigits == 0 || exponentDigits > MAX_EXPONENT_DIGITS) {
    return false;
  }
  const auto exponent =
      static_cast<int>(digitsValue(exponentWord, exponentDigits));
  number.power += negativeExponent ? -exponent : exponent;
  if (number.power < -EXACT_POWER || number.power > EXACT_POWER) return false;
  number.end = static_cast<std::size_t>(digits + exponentDigits - block);
  return true;
}

inline bool BlockScan::readPlainNumber(float& value) {
  std::size_t position;
  PlainNumber number;
  if (!plainNumberStart(position) || !plainMantissa(position, number)) {
    return false;
  }
  std::size_t next;
  // Behind the digits, a byte that does not end the field may begin an
  // exponent: that path is kept out of line, so that this one stays short
  // where the read parts take it in.
  if (!nextBehindUnquoted(number.end, next)) {
    return readExponentNumber(number, value);
  }
  // At most 14 digits over at most 10^7: within the exact ones and never
  // beyond the single range.
  value = static_cast<float>(
      exactDecimalValue(number.mantissa, number.power, number.negative));
  position_ = next;
  return true;
}

[[gnu::noinline]] inline bool BlockScan::readExponentNumber(PlainNumber number,
                                                            float& value) {
  if (!plainExponent(number)) return false;
  std::size_t next;
  if (!nextBehindUnquoted(number.end, next)) return false;
  // At most 14 digits and a power of ten within 10^22 either way: an exact
  // double, from 10^-22 up to below 10^36, never beyond the single range
  // and never a single zero unless it is 0.
  value = static_cast<float>(
      exactDecimalValue(number.mantissa, number.power, number.negative));
  position_ = next;
  return true;
}

inline bool BlockScan::skipPlainNumber() {
  std::size_t position;
  if (!plainNumberStart(position)) return false;
  const auto length = static_cast<unsigned>(
      std::countr_zero(stopBitsFrom(numberStops_.get(), position)));
  // Digits, points and signs alone, sixteen at most, read as a number below
  // 10^16 whatever their order: nothing in them can stop the conversion.
  // The field holds no comma, which ends it, so the map of other bytes
  // tells.
  const bool plainBytes = length <= PLAIN_FIELD_BYTES &&
                          (stopBitsFrom(otherBytes_.get(), position) &
                           ((std::uint64_t{1} << length) - 1)) == 0;
  std::size_t end = position + length;
  if (!plainBytes) {
    // A number with an exponent, only in the form that readPlainNumber
    // converts: its value lies below 10^36, so nothing in it can stop the
    // conversion either.
    PlainNumber number;
    if (!plainMantissa(position, number) || !plainExponent(number)) {
      return false;
    }
    end = number.end;
  }
  std::size_t next;
  if (!nextBehindUnquoted(end, next)) return false;
  position_ = next;
  return true;
}

inline bool BlockScan::readPlainText(std::string_view& value) {
  const char* block = buffer_.get();
  std::size_t start = position_;
  // The blank is tested once before the loop and the stop map's first word
  // before the search goes on: most fields have no blank in front and end
  // within that word, and this shape keeps their path short (plain loops
  // for both were measured to take more instructions).
  if (start < limit_ && block[start] == ' ') {
    while (start < limit_ && block[start] == ' ') ++start;
  }
  // A TAB or a quote in front brings in the value rule of quoted fields.
  if (start >= limit_ || block[start] == '"' || block[start] == '\t') {
    return false;
  }
  std::uint64_t stops = stopBitsFrom(textStops_.get(), start);
  std::size_t offset = start;
  if (stops == 0) {
    do {
      offset += STOP_WORD_BITS;
      if (offset >= limit_) return false;
      stops = stopBitsFrom(textStops_.get(), offset);
    } while (stops == 0);
  }
  std::size_t stop = offset + static_cast<std::size_t>(std::countr_zero(stops));
  if (stop - start > MAX_TEXT_LENGTH) return false;
  // A text field ends at a comma or a line end; no blank is among its stops.
  std::size_t next;
  if (!nextBehindUnquoted(stop, next)) return false;
  while (stop != start && block[stop - 1] == ' ') --stop;
  value = {block + start, stop - start};
  position_ = next;
  return true;
}

inline bool BlockScan::scanField(FieldKind kind, std::string_view& field) {
  const char* block = buffer_.get();
  const char* end = block + limit_;
  const char* start = block + position_;
  while (start != end && *start == ' ') ++start;
  if (start == end) return false;
  const bool quoted = kind == FieldKind::TEXT && *start == '"';
  const StopTable& stops = quoted                      ? QUOTED_STOPS
                           : kind == FieldKind::NUMBER ? NUMBER_STOPS
                                                       : TEXT_STOPS;
  const char* stop = quoted ? start + 1 : start;
  while (stop != end && !stops[static_cast<unsigned char>(*stop)]) ++stop;
  if (stop == end || static_cast<std::size_t>(stop - start) > MAX_TEXT_LENGTH) {
    return false;
  }
  const auto stopAt = static_cast<std::size_t>(stop - block);
  std::size_t next;
  if (quoted) {
    // Up to a NUL or the end-of-file byte the general rule takes it.
    if (*stop != '"' || !nextBehind('"', stopAt, next)) return false;
  } else if (!nextBehindUnquoted(stopAt, next)) {
    return false;
  }
  field = {start, static_cast<std::size_t>(stop - start)};
  position_ = next;
  return true;
}

}  // namespace tervix

#endif  // TERVIX_DATAFILE_BLOCK_SCAN_INLINE_H_
