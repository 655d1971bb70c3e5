// The field syntax of the data file over a block buffer: a request scans the
// block for the bytes that matter to it; a field that lies whole in the block
// is delivered in place, any other is gathered run by run.
#include "datafile/field_reader.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "datafile/number_value.h"

namespace tervix {
namespace {

constexpr std::size_t BLOCK_SIZE = std::size_t{1} << 16;
// The end-of-file character: the data ends on it, and it is never consumed.
constexpr unsigned char END_OF_FILE_CHARACTER = 26;

using StopTable = std::array<bool, 256>;

// Marks the bytes a scan must stop at: those given, plus NUL (dropped
// everywhere) and the end-of-file character.
constexpr StopTable stopsAt(std::string_view bytes) {
  StopTable stops{};
  stops['\0'] = true;
  stops[END_OF_FILE_CHARACTER] = true;
  for (char c : bytes) stops[static_cast<unsigned char>(c)] = true;
  return stops;
}

constexpr StopTable TEXT_STOPS = stopsAt(",\r\n");
constexpr StopTable NUMBER_STOPS = stopsAt(", \r\n");
constexpr StopTable QUOTED_STOPS = stopsAt("\"");
constexpr StopTable LINE_STOPS = stopsAt("\r\n");

// The stop maps: a bit per byte of a block, and behind them room for a word
// read from any byte of the block and for the chunks of sixteen.
constexpr std::size_t STOP_MAP_TAIL = 16;
constexpr std::size_t STOP_MAP_BYTES = BLOCK_SIZE / 8 + 2 * STOP_MAP_TAIL;

using namespace plain_digits;

// The value of a text field from its collected bytes.
std::string_view textFieldValue(std::string_view text) {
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

// The single nearest to a number field's double. The double converts
// exactly to extended precision, so this is toSingle's rounding, without
// handing an extended value over for every field.
float singleOfNumberField(double value, FailureSite site) {
  float single = static_cast<float>(value);
  if (std::isinf(single)) stopWithFailure(FailureKind::OVERFLOW, site);
  return single;
}

// One bit per byte of the sixteen at `bytes`, the first lowest: set for the
// digits, the points and the signs.
std::uint32_t numberBytes(const char* bytes) {
#if defined(__SSE2__)
  const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  // From "+" to "9" every byte but "/"; the comma between them never lies
  // inside a field. Bytes from 128 up compare as negative, below "+".
  const __m128i range =
      _mm_and_si128(_mm_cmpgt_epi8(chunk, _mm_set1_epi8('+' - 1)),
                    _mm_cmplt_epi8(chunk, _mm_set1_epi8('9' + 1)));
  const __m128i slash = _mm_cmpeq_epi8(chunk, _mm_set1_epi8('/'));
  return static_cast<std::uint32_t>(
      _mm_movemask_epi8(_mm_andnot_si128(slash, range)));
#else
  std::uint32_t marks = 0;
  for (unsigned i = 0; i < 16; ++i) {
    const char c = bytes[i];
    if (c >= '+' && c <= '9' && c != '/') {
      marks |= std::uint32_t{1} << i;
    }
  }
  return marks;
#endif
}

}  // namespace

FieldReader::FieldReader(Platform& platform, FileHandle file)
    : platform_(platform),
      file_(file),
      // Zeroed once, since the stop maps are made sixteen bytes at a time,
      // beyond the end of a short block too.
      buffer_(std::make_unique<char[]>(BLOCK_SIZE)),
      textStops_(std::make_unique<std::uint8_t[]>(STOP_MAP_BYTES)),
      numberStops_(std::make_unique<std::uint8_t[]>(STOP_MAP_BYTES)),
      otherBytes_(std::make_unique<std::uint8_t[]>(STOP_MAP_BYTES)),
      text_(std::make_unique_for_overwrite<char[]>(MAX_TEXT_LENGTH)) {}

FieldReader::~FieldReader() { close(); }

void FieldReader::close() {
  if (!open_) return;
  open_ = false;
  ended_ = true;
  position_ = limit_;
  // A file that was only read has nothing left to report at its close.
  platform_.close(file_);
}

bool FieldReader::refill(FailureSite site) {
  if (ended_) return false;
  ReadResult read = platform_.readBytes(file_, buffer_.get(), BLOCK_SIZE);
  if (read.failure) stopWithFailure(*read.failure, site);
  if (read.count == 0) {
    ended_ = true;
    position_ = limit_;
    return false;
  }
  blockStart_ += limit_;
  position_ = 0;
  limit_ = read.count;
  markStops();
  return true;
}

#if defined(__x86_64__) && defined(__GNUC__)
namespace {

// The stop maps of `chunks` chunks of 32 bytes with the wider registers of
// processors that have them; the same bits as the chunks of sixteen below.
[[gnu::target("avx2")]] void markStopsWide(const char* block,
                                           std::uint8_t* texts,
                                           std::uint8_t* numbers,
                                           std::uint8_t* others,
                                           std::size_t chunks) {
  const __m256i comma = _mm256_set1_epi8(',');
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i nul = _mm256_setzero_si256();
  const __m256i endOfFile =
      _mm256_set1_epi8(static_cast<char>(END_OF_FILE_CHARACTER));
  const __m256i blank = _mm256_set1_epi8(' ');
  const __m256i belowPlus = _mm256_set1_epi8('+' - 1);
  const __m256i aboveNine = _mm256_set1_epi8('9' + 1);
  const __m256i slash = _mm256_set1_epi8('/');
  for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
    const __m256i bytes = _mm256_loadu_si256(
        reinterpret_cast<const __m256i*>(block + 32 * chunk));
    const __m256i textStops = _mm256_or_si256(
        _mm256_or_si256(_mm256_cmpeq_epi8(bytes, comma),
                        _mm256_cmpeq_epi8(bytes, cr)),
        _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(bytes, lf),
                                        _mm256_cmpeq_epi8(bytes, nul)),
                        _mm256_cmpeq_epi8(bytes, endOfFile)));
    const auto textBits =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(textStops));
    const auto numberBits = static_cast<std::uint32_t>(_mm256_movemask_epi8(
        _mm256_or_si256(textStops, _mm256_cmpeq_epi8(bytes, blank))));
    // From "+" to "9" every byte but "/"; bytes from 128 up compare as
    // negative, below "+".
    const __m256i numeric = _mm256_andnot_si256(
        _mm256_cmpeq_epi8(bytes, slash),
        _mm256_and_si256(_mm256_cmpgt_epi8(bytes, belowPlus),
                         _mm256_cmpgt_epi8(aboveNine, bytes)));
    const auto otherBits =
        ~static_cast<std::uint32_t>(_mm256_movemask_epi8(numeric));
    std::memcpy(texts + 4 * chunk, &textBits, 4);
    std::memcpy(numbers + 4 * chunk, &numberBits, 4);
    std::memcpy(others + 4 * chunk, &otherBits, 4);
  }
}

const bool WIDE_REGISTERS = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();

}  // namespace
#endif

void FieldReader::markStops() {
  const char* block = buffer_.get();
  std::uint8_t* texts = textStops_.get();
  std::uint8_t* numbers = numberStops_.get();
  std::uint8_t* others = otherBytes_.get();
  const std::size_t chunks = (limit_ + 15) / 16;
  std::size_t first = 0;  // the first chunk of sixteen left to mark
#if defined(__x86_64__) && defined(__GNUC__)
  if (WIDE_REGISTERS) {
    // Whole chunks of 32 within the block; the rest as chunks of sixteen.
    const std::size_t wide = limit_ / 32;
    markStopsWide(block, texts, numbers, others, wide);
    first = 2 * wide;
  }
#endif
#if defined(__SSE2__)
  const __m128i comma = _mm_set1_epi8(',');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i nul = _mm_setzero_si128();
  const __m128i endOfFile =
      _mm_set1_epi8(static_cast<char>(END_OF_FILE_CHARACTER));
  const __m128i blank = _mm_set1_epi8(' ');
  for (std::size_t chunk = first; chunk < chunks; ++chunk) {
    const __m128i bytes =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * chunk));
    const __m128i textStops = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, comma), _mm_cmpeq_epi8(bytes, cr)),
        _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, nul)),
            _mm_cmpeq_epi8(bytes, endOfFile)));
    const auto textBits = static_cast<std::uint16_t>(_mm_movemask_epi8(textStops));
    const auto numberBits = static_cast<std::uint16_t>(_mm_movemask_epi8(
        _mm_or_si128(textStops, _mm_cmpeq_epi8(bytes, blank))));
    const auto otherBits = static_cast<std::uint16_t>(
        ~numberBytes(block + 16 * chunk));
    std::memcpy(texts + 2 * chunk, &textBits, 2);
    std::memcpy(numbers + 2 * chunk, &numberBits, 2);
    std::memcpy(others + 2 * chunk, &otherBits, 2);
  }
#else
  for (std::size_t i = 16 * first; i < 16 * chunks; i += 8) {
    std::uint8_t textBits = 0;
    std::uint8_t numberBits = 0;
    std::uint8_t otherBits = 0;
    for (std::size_t bit = 0; bit < 8; ++bit) {
      const auto byte = static_cast<unsigned char>(block[i + bit]);
      const auto mark = static_cast<std::uint8_t>(1u << bit);
      if (TEXT_STOPS[byte]) textBits |= mark;
      if (NUMBER_STOPS[byte]) numberBits |= mark;
      if (byte < '+' || byte > '9' || byte == '/') otherBits |= mark;
    }
    texts[i / 8] = textBits;
    numbers[i / 8] = numberBits;
    others[i / 8] = otherBits;
  }
#endif
  // Bytes beyond the block are no stops, whatever the buffer still holds,
  // and are other bytes, never part of a field.
  std::size_t inside = limit_ / 8;
  if (limit_ % 8 != 0) {
    const auto kept = static_cast<std::uint8_t>((1u << (limit_ % 8)) - 1);
    texts[inside] &= kept;
    numbers[inside] &= kept;
    others[inside] |= static_cast<std::uint8_t>(~kept);
    ++inside;
  }
  std::memset(texts + inside, 0, STOP_MAP_TAIL);
  std::memset(numbers + inside, 0, STOP_MAP_TAIL);
  std::memset(others + inside, 0xFF, STOP_MAP_TAIL);
}

inline int FieldReader::readByte(FailureSite site) {
  if (position_ < limit_) {
    auto byte = static_cast<unsigned char>(buffer_[position_]);
    if (byte != END_OF_FILE_CHARACTER) {
      ++position_;
      return byte;
    }
    ended_ = true;
    return END_OF_DATA;
  }
  return readByteFromNextBlock(site);
}

int FieldReader::readByteFromNextBlock(FailureSite site) {
  if (!refill(site)) return END_OF_DATA;
  auto byte = static_cast<unsigned char>(buffer_[position_]);
  if (byte == END_OF_FILE_CHARACTER) {
    ended_ = true;
    return END_OF_DATA;
  }
  ++position_;
  return byte;
}

inline void FieldReader::append(const char* bytes, std::size_t count,
                                FailureSite site) {
  if (count > MAX_TEXT_LENGTH - textLength_) {
    stopWithFailure(FailureKind::OUT_OF_STRING_SPACE, site);
  }
  std::memcpy(text_.get() + textLength_, bytes, count);
  textLength_ += count;
}

inline void FieldReader::appendByte(char byte, FailureSite site) {
  if (textLength_ == MAX_TEXT_LENGTH) {
    stopWithFailure(FailureKind::OUT_OF_STRING_SPACE, site);
  }
  text_[textLength_++] = byte;
}

int FieldReader::skipBlanks(FailureSite site) {
  for (;;) {
    const char* block = buffer_.get();
    while (position_ < limit_ && block[position_] == ' ') ++position_;
    if (position_ < limit_) return readByte(site);
    if (!refill(site)) return END_OF_DATA;
  }
}

int FieldReader::collectUntil(const bool* stops, FailureSite site) {
  for (;;) {
    const char* block = buffer_.get();
    std::size_t scan = position_;
    while (scan < limit_ && !stops[static_cast<unsigned char>(block[scan])]) {
      ++scan;
    }
    append(block + position_, scan - position_, site);
    position_ = scan;
    if (scan < limit_) return readByte(site);
    if (!refill(site)) return END_OF_DATA;
  }
}

bool FieldReader::scanFieldInBlock(FieldKind kind, std::string_view& field) {
  const char* block = buffer_.get();
  const char* end = block + limit_;
  const char* start = block + position_;
  while (start != end && *start == ' ') ++start;
  if (start == end) return false;
  bool quoted = kind == FieldKind::TEXT && *start == '"';
  const bool* stops = quoted                      ? QUOTED_STOPS.data()
                      : kind == FieldKind::NUMBER ? NUMBER_STOPS.data()
                                                  : TEXT_STOPS.data();
  const char* stop = quoted ? start + 1 : start;
  while (stop != end && !stops[static_cast<unsigned char>(*stop)]) ++stop;
  if (stop == end || static_cast<std::size_t>(stop - start) > MAX_TEXT_LENGTH) {
    return false;
  }
  const char* next = stop + 1;
  if (*stop == ' ' || (quoted && *stop == '"')) {
    while (next != end && *next == ' ') ++next;
    if (next == end) return false;
    if (*next == ',') {
      ++next;
    } else if (*next == '\r') {
      ++next;
      if (next == end) return false;
      if (*next == '\n') ++next;
    }
  } else if (*stop == '\r' && !quoted) {
    if (next == end) return false;
    if (*next == '\n') ++next;
  } else if (*stop != ',' || quoted) {
    return false;  // a NUL, an LF or the end of the data
  }
  field = {start, static_cast<std::size_t>(stop - start)};
  position_ = static_cast<std::size_t>(next - block);
  return true;
}

std::string_view FieldReader::scanField(FieldKind kind, FailureSite site) {
  std::string_view field;
  if (scanFieldInBlock(kind, field)) return field;
  textLength_ = 0;
  int byte = skipBlanks(site);
  if (byte == END_OF_DATA) {
    stopWithFailure(FailureKind::INPUT_PAST_END_OF_FILE, site);
  }
  const bool* stops =
      kind == FieldKind::NUMBER ? NUMBER_STOPS.data() : TEXT_STOPS.data();
  bool quoted = false;
  if (kind == FieldKind::TEXT && byte == '"') {
    // Inside quotes only the closing quote ends the field; the opening one
    // stays in the text, where the text's value rule finds it.
    quoted = true;
    stops = QUOTED_STOPS.data();
    appendByte('"', site);
    byte = readByte(site);
  }
  for (;;) {
    // A field cut short by the end of the data ends with what it has.
    if (byte == END_OF_DATA) return text();
    if (!quoted && byte == '\r') {
      finishLineEnd(site);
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
      finishField(byte, site);
      return text();
    }
    if (byte != '\0') appendByte(static_cast<char>(byte), site);
    byte = collectUntil(stops, site);
  }
}

void FieldReader::finishField(int endByte, FailureSite site) {
  if (endByte == ',') return;
  // Behind a number's blank or a closing quote: blanks, then one comma or
  // line end belong to this field; anything else begins the next request.
  int byte = skipBlanks(site);
  if (byte == ',' || byte == END_OF_DATA) return;
  if (byte == '\r') {
    finishLineEnd(site);
    return;
  }
  unreadByte();
}

void FieldReader::finishLineEnd(FailureSite site) {
  int byte = readByte(site);
  if (byte != '\n' && byte != END_OF_DATA) unreadByte();
}

bool FieldReader::atEndOfDataSlowly(FailureSite site) {
  if (readByte(site) == END_OF_DATA) return true;
  unreadByte();
  return false;
}

inline bool FieldReader::readPlainTextInBlock(std::string_view& value) {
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
  std::size_t next = stop + 1;
  if (block[stop] == ',') {
    // The field ends here.
  } else if (block[stop] == '\r') {
    if (next == limit_) return false;
    if (block[next] == '\n') ++next;
  } else {
    return false;  // a NUL, an LF or the end of the data
  }
  while (stop != start && block[stop - 1] == ' ') --stop;
  value = {block + start, stop - start};
  position_ = next;
  return true;
}

std::string_view FieldReader::readTextField(FailureSite site) {
  if (std::string_view value; readPlainTextInBlock(value)) return value;
  return readTextFieldSlowly(site);
}

std::string_view FieldReader::readTextFieldSlowly(FailureSite site) {
  return textFieldValue(scanField(FieldKind::TEXT, site));
}

inline bool FieldReader::skipPlainNumberInBlock() {
  std::size_t position;
  if (!plainNumberStart(position)) return false;
  const auto length = static_cast<unsigned>(
      std::countr_zero(stopBitsFrom(numberStops_.get(), position)));
  if (length > PLAIN_FIELD_BYTES) return false;
  // Digits, points and signs alone, sixteen at most, read as a number below
  // 10^16 whatever their order: nothing in them can stop the conversion.
  // The field holds no comma, which ends it, so the map of other bytes
  // tells.
  const std::uint64_t field = (std::uint64_t{1} << length) - 1;
  if ((stopBitsFrom(otherBytes_.get(), position) & field) != 0) return false;
  std::size_t next;
  if (!nextBehindNumber(position + length, next)) return false;
  position_ = next;
  return true;
}

void FieldReader::skipNumberField(FailureSite site) {
  if (skipPlainNumberInBlock()) return;
  readNumberFieldSlowly(site);
}

float FieldReader::readNumberFieldSlowly(FailureSite site) {
  float value = singleOfNumberField(
      numberValue(scanField(FieldKind::NUMBER, site), site), site);
  // A tiny negative number reads as 0, not as a negative zero.
  return value == 0.0f ? 0.0f : value;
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
      finishLineEnd(site);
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
    byte = collectUntil(LINE_STOPS.data(), site);
  }
  return text();
}

}  // namespace tervix
