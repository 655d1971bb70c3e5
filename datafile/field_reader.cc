// The field syntax of the data file, request by request: the general rule
// reads a field byte by byte and run by run across block joins; before it,
// the block scan's short cuts take the common fields where they lie.
#include "datafile/field_reader.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

#include "datafile/block_scan.h"
#include "datafile/block_scan_inline.h"
#include "datafile/field_syntax.h"
#include "datafile/number_value.h"

namespace tervix {
namespace {

// The value of a text field from its collected bytes.
inline std::string_view textFieldValue(std::string_view text) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  while (begin != end && (*begin == ' ' || *begin == '\t' || *begin == '\n')) {
    ++begin;
  }
  if (begin != end && *begin == '"') {
    // Behind a quote, everything up to the next quote; nothing is trimmed.
    const char* close = ++begin;
    while (close != end && *close != '"') ++close;
    return {begin, static_cast<std::size_t>(close - begin)};
  }
  while (end != begin && end[-1] == ' ') --end;
  return {begin, static_cast<std::size_t>(end - begin)};
}

// The value of a number field from its collected bytes: the single nearest
// to its double. The double converts exactly to extended precision, so this
// is toSingle's rounding, without handing an extended value over for every
// field.
float numberFieldValue(std::string_view text, FailureSite site) {
  const float value = static_cast<float>(numberValue(text, site));
  if (std::isinf(value)) stopWithFailure(FailureKind::OVERFLOW, site);
  // A tiny negative number reads as 0, not as a negative zero.
  return value == 0.0f ? 0.0f : value;
}

}  // namespace

// The bytes behind a field's end as the general rule reads them: on into the
// next block, up to the end of the data.
struct FieldReader::BytesInFile {
  FieldReader& reader;
  FailureSite site;
  int peek() {
    const int byte = reader.readByte(site);
    if (byte != END_OF_DATA) reader.block_.unread();
    return byte;
  }
  void take() { reader.block_.advance(); }
};

FieldReader::FieldReader(Platform& platform, FileHandle file,
                         std::uint64_t offset)
    : platform_(platform),
      file_(file),
      block_(offset),
      text_(std::make_unique_for_overwrite<char[]>(MAX_TEXT_LENGTH)) {}

FieldReader::~FieldReader() { close(); }

void FieldReader::close() {
  if (!open_) return;
  open_ = false;
  ended_ = true;
  block_.drop();
  // A file that was only read has nothing left to report at its close.
  platform_.close(file_);
}

bool FieldReader::refill(FailureSite site) {
  if (ended_) return false;
  ReadResult read =
      platform_.readBytes(file_, block_.space(), BlockScan::BLOCK_SIZE);
  if (read.failure) stopWithFailure(*read.failure, site);
  if (read.count == 0) {
    ended_ = true;
    block_.drop();
    return false;
  }
  block_.load(read.count);
  return true;
}

inline int FieldReader::readByte(FailureSite site) {
  if (block_.hasByte()) {
    const unsigned char byte = block_.current();
    if (byte != END_OF_FILE_BYTE) {
      block_.advance();
      return byte;
    }
    ended_ = true;
    return END_OF_DATA;
  }
  return readByteFromNextBlock(site);
}

int FieldReader::readByteFromNextBlock(FailureSite site) {
  if (!refill(site)) return END_OF_DATA;
  const unsigned char byte = block_.current();
  if (byte == END_OF_FILE_BYTE) {
    ended_ = true;
    return END_OF_DATA;
  }
  block_.advance();
  return byte;
}

inline void FieldReader::append(std::string_view bytes, FailureSite site) {
  if (bytes.size() > MAX_TEXT_LENGTH - textLength_) {
    stopWithFailure(FailureKind::OUT_OF_STRING_SPACE, site);
  }
  std::memcpy(text_.get() + textLength_, bytes.data(), bytes.size());
  textLength_ += bytes.size();
}

inline void FieldReader::appendByte(char byte, FailureSite site) {
  if (textLength_ == MAX_TEXT_LENGTH) {
    stopWithFailure(FailureKind::OUT_OF_STRING_SPACE, site);
  }
  text_[textLength_++] = byte;
}

int FieldReader::skipBlanks(FailureSite site) {
  for (;;) {
    block_.passBlanks();
    if (block_.hasByte()) return readByte(site);
    if (!refill(site)) return END_OF_DATA;
  }
}

int FieldReader::collectUntil(const StopTable& stops, FailureSite site) {
  for (;;) {
    append(block_.takeUntil(stops), site);
    if (block_.hasByte()) return readByte(site);
    if (!refill(site)) return END_OF_DATA;
  }
}

std::string_view FieldReader::scanField(FieldKind kind, FailureSite site) {
  if (std::string_view field; block_.scanField(kind, field)) return field;
  return scanFieldByRule(kind, site);
}

std::string_view FieldReader::scanFieldByRule(FieldKind kind,
                                              FailureSite site) {
  textLength_ = 0;
  int byte = skipBlanks(site);
  if (byte == END_OF_DATA) {
    stopWithFailure(FailureKind::INPUT_PAST_END_OF_FILE, site);
  }
  const StopTable* stops =
      kind == FieldKind::NUMBER ? &NUMBER_STOPS : &TEXT_STOPS;
  bool quoted = false;
  if (kind == FieldKind::TEXT && byte == '"') {
    // Inside quotes only the closing quote ends the field; the opening one
    // stays in the text, where the text's value rule finds it.
    quoted = true;
    stops = &QUOTED_STOPS;
    appendByte('"', site);
    byte = readByte(site);
  }
  for (;;) {
    // A field cut short by the end of the data ends with what it has.
    if (byte == END_OF_DATA) return text();
    if (!quoted && byte == '\r') {
      finishField('\r', site);
      return text();
    }
    if (!quoted && byte == '\n') {
      // A bare LF does not end a field: a number field keeps it, a text
      // field drops it, and a CR right after LFs is dropped too.
      do {
        if (kind == FieldKind::NUMBER) appendByte('\n', site);
        byte = readByte(site);
      } while (byte == '\n');
      if (byte == '\r') byte = readByte(site);
      continue;
    }
    if (quoted ? byte == '"'
               : byte == ',' || (kind == FieldKind::NUMBER && byte == ' ')) {
      finishField(static_cast<char>(byte), site);
      return text();
    }
    if (byte != '\0') appendByte(static_cast<char>(byte), site);
    byte = collectUntil(*stops, site);
  }
}

void FieldReader::finishField(char endByte, FailureSite site) {
  BytesInFile behind{*this, site};
  passFieldEnd(endByte, behind);
}

bool FieldReader::atEndOfDataSlowly(FailureSite site) {
  if (readByte(site) == END_OF_DATA) return true;
  block_.unread();
  return false;
}

std::string_view FieldReader::readTextField(FailureSite site) {
  if (std::string_view value; block_.readPlainText(value)) return value;
  return readTextFieldSlowly(site);
}

std::string_view FieldReader::readTextFieldSlowly(FailureSite site) {
  return textFieldValue(scanField(FieldKind::TEXT, site));
}

std::string_view FieldReader::readTextFieldByRule(FailureSite site) {
  return textFieldValue(scanFieldByRule(FieldKind::TEXT, site));
}

void FieldReader::skipNumberField(FailureSite site) {
  if (block_.skipPlainNumber()) return;
  readNumberFieldSlowly(site);
}

float FieldReader::readNumberFieldSlowly(FailureSite site) {
  return numberFieldValue(scanField(FieldKind::NUMBER, site), site);
}

float FieldReader::readNumberFieldByRule(FailureSite site) {
  return numberFieldValue(scanFieldByRule(FieldKind::NUMBER, site), site);
}

char FieldReader::readChar(FailureSite site) {
  int byte = readByte(site);
  if (byte == END_OF_DATA) {
    stopWithFailure(FailureKind::INPUT_PAST_END_OF_FILE, site);
  }
  return static_cast<char>(byte);
}

std::string_view FieldReader::readLine(FailureSite site) {
  textLength_ = 0;
  int byte = readByte(site);
  if (byte == END_OF_DATA) {
    stopWithFailure(FailureKind::INPUT_PAST_END_OF_FILE, site);
  }
  for (;;) {
    if (byte == END_OF_DATA) break;
    if (byte == '\r') {
      BytesInFile behind{*this, site};
      passLineEnd(behind);
      break;
    }
    if (byte == '\n') {
      // An LF stays in the line, and so does a CR right after it.
      do {
        appendByte('\n', site);
        byte = readByte(site);
      } while (byte == '\n');
      if (byte == '\r') {
        appendByte('\r', site);
        byte = readByte(site);
      }
      continue;
    }
    if (byte != '\0') appendByte(static_cast<char>(byte), site);
    byte = collectUntil(LINE_STOPS, site);
  }
  return text();
}

}  // namespace tervix
