// The block of the data file that the reader's requests start in, with its
// stop maps, and the short cuts that take the common fields from it in a
// step or two. Each short cut gives what the reader's general rule gives, or
// declines, consuming nothing, and leaves the field to the rule.
#ifndef TERVIX_DATAFILE_BLOCK_SCAN_H_
#define TERVIX_DATAFILE_BLOCK_SCAN_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "datafile/field_syntax.h"

namespace tervix {

class BlockScan {
 public:
  // The largest block read at once.
  static constexpr std::size_t BLOCK_SIZE = std::size_t{1} << 16;

  // An empty block, at `offset` of the data.
  explicit BlockScan(std::uint64_t offset = 0);

  // The block as the general rule reads it, byte by byte and run by run
  // from the position to the block's end.
  bool hasByte() const { return position_ < limit_; }
  // The byte at the position; only while hasByte().
  unsigned char current() const {
    return static_cast<unsigned char>(buffer_[position_]);
  }
  void advance() { ++position_; }
  // Moves back over the byte just consumed, which a new block never drops.
  void unread() { --position_; }
  // Consumes the blanks from the position on, up to the block's end.
  void passBlanks();
  // The bytes from the position up to the first one marked in `stops` or
  // to the block's end, consumed.
  std::string_view takeUntil(const StopTable& stops);
  // Leaves no byte in the block.
  void drop() { position_ = limit_; }

  // Where the next block is read to.
  char* space() { return buffer_.get(); }
  // Takes the first `count` bytes of space() (1 to BLOCK_SIZE) as the next
  // block, its position at its first byte, and marks its stops.
  void load(std::size_t count);

  // How many bytes of the data file lie before the position.
  std::uint64_t bytesConsumed() const { return blockStart_ + position_; }

  // The short cuts. Each one consumes what the general rule would consume
  // and gives what it would give, or returns false consuming nothing.

  // The common record tag: three capital letters A to Z and the comma behind
  // them, all in the block; the letters packed first byte lowest.
  bool readCapitalTag(std::uint32_t& letters);
  // The tag `letters` (as readCapitalTag gives them) and its comma.
  bool readTagIf(std::uint32_t letters);

  // The next COUNT fields found together, when they lie in the next
  // PLAIN_FIELDS_WINDOW bytes of the block and each holds at most
  // PLAIN_FIELD_BYTES digits, points and signs, separated by commas, the last
  // ending at a comma or a line end. Read one by one, the first as a text and
  // the others as numbers, they would end just there, and none of them could
  // fail as a number.
  struct PlainFields {
    std::string_view first;  // the first field's bytes
    std::size_t next;        // where the request behind them starts
  };
  static constexpr std::size_t PLAIN_FIELDS_WINDOW = 56;
  // The longest field passed over unconverted, alone or with others.
  static constexpr std::size_t PLAIN_FIELD_BYTES = 16;
  template <int COUNT>
  bool findPlainFields(PlainFields& fields) const;
  // Consumes the fields found.
  void passPlainFields(const PlainFields& fields) { position_ = fields.next; }

  // The common text field, unquoted and beginning with neither a TAB nor a
  // quote, up to a comma or a line end in the block, its value delivered in
  // place.
  bool readPlainText(std::string_view& value);
  // The common number field, read and converted in one pass: blanks, an
  // optional sign, up to seven digits either side of at most one point, an
  // optional exponent (E, e, D or d, an optional sign and up to
  // MAX_EXPONENT_DIGITS digits) that leaves the power of ten within 10^22
  // either way, and the field's end, with room in the block.
  bool readPlainNumber(float& value);
  // The common number field whose text cannot fail its conversion (only
  // digits, points and signs, PLAIN_FIELD_BYTES at most, or the form that
  // readPlainNumber converts), consumed unconverted.
  bool skipPlainNumber();
  // The collected bytes of any field that lies with its end in the block
  // and holds no NUL, no LF and no end-of-file byte, delivered in place (a
  // quoted text field with its opening quote), for the value rule of its
  // kind.
  bool scanField(FieldKind kind, std::string_view& field);

 private:
  // The block's bytes behind a field, for the rule of what follows the
  // field's end; and the same where they are known to lie in the block.
  struct BytesInBlock;
  struct BytesInRoom;

  // Where the next request starts behind a field that ends at the byte at
  // `end`, `endByte`: a comma, a CR, a number field's blank or a closing
  // quote. False when what follows reaches the block's end.
  bool nextBehind(char endByte, std::size_t end, std::size_t& next) const;
  // The same for an unquoted field, whatever byte ended it: false for one
  // other than a comma, a CR or a blank.
  bool nextBehindUnquoted(std::size_t end, std::size_t& next) const;
  // The first byte of a number field behind its blanks, when the field
  // may be a plain one: one that lies well inside the block.
  bool plainNumberStart(std::size_t& position) const;
  // The parts of a plain number field's text from its first byte, with
  // room behind it: false for any other form. The text ends at `end`,
  // where the field's end is still to be seen.
  struct PlainNumber {
    std::uint64_t mantissa;  // all its digits, at most 14
    int power;               // of ten: the exponent less the fraction digits
    bool negative;
    std::size_t end;
  };
  // The sign and the digits either side of the point; the text ends
  // behind them.
  bool plainMantissa(std::size_t position, PlainNumber& number) const;
  // Adds the exponent that may follow the digits (the text then ends
  // behind it); false for an exponent of another form.
  bool plainExponent(PlainNumber& number) const;
  // readPlainNumber behind the digits `number` when a byte follows them
  // that does not end the field, such as an exponent letter.
  bool readExponentNumber(PlainNumber number, float& value);
  // Marks in the stop maps the bytes of the block that end a field.
  void markStops();

  // The stop bits of the bytes from `offset` on, the byte at `offset`
  // lowest: at least 57 of them, read from one word of the map. A search
  // through the map moves on by STOP_WORD_BITS after each read.
  static std::uint64_t stopBitsFrom(const std::uint8_t* stops,
                                    std::size_t offset);
  static constexpr std::size_t STOP_WORD_BITS = 56;

  // What a plain number field may take of the block: blanks aside, a sign,
  // a word of whole digits, the point, a word of fraction digits, the
  // exponent letter, its sign and a word of exponent digits.
  static constexpr std::size_t PLAIN_NUMBER_ROOM = 26;
  // An exponent of more digits is left to the general rule; three are
  // plenty for any power of ten the short cut takes.
  static constexpr int MAX_EXPONENT_DIGITS = 3;
  static constexpr std::size_t TAG_BYTES = 4;

  // A block is replaced only before a byte is read, so the byte just read is
  // always in it and can be unread.
  std::unique_ptr<char[]> buffer_;
  std::size_t position_ = 0;
  std::size_t limit_ = 0;
  // The offset in the file of the block's first byte.
  std::uint64_t blockStart_ = 0;
  // One bit per byte of the block, the first byte lowest: set for the bytes
  // that end an unquoted text field or need a closer look (a comma, a CR, an
  // LF, a NUL, the end-of-file character), and for those and the blank,
  // which also ends a number field. A short cut finds a text field's end, or
  // a number field's that it passes over, in one step from them. No bit is
  // set beyond the block's bytes.
  std::unique_ptr<std::uint8_t[]> textStops_;
  std::unique_ptr<std::uint8_t[]> numberStops_;
  // And one bit per byte set for all but the digits, the points, the signs
  // and the comma, the bytes of plain number fields and their separators;
  // set beyond the block's bytes too.
  std::unique_ptr<std::uint8_t[]> otherBytes_;
};

}  // namespace tervix

#endif  // TERVIX_DATAFILE_BLOCK_SCAN_H_
