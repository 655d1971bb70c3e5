// The block and its stop maps: each new block is marked sixteen or 32 bytes
// at a time, with the vector registers the processor has, so that the short
// cuts find the ends of the common fields in a step.
#include "datafile/block_scan.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "datafile/field_syntax.h"

namespace tervix {
namespace {

// The stop maps: a bit per byte of a block, and behind them room for a word
// read from any byte of the block and for the chunks of sixteen.
constexpr std::size_t STOP_MAP_TAIL = 16;
constexpr std::size_t STOP_MAP_BYTES =
    BlockScan::BLOCK_SIZE / 8 + 2 * STOP_MAP_TAIL;

// One bit per byte of the sixteen at `bytes`, the first lowest: set for the
// digits, the points and the signs.
std::uint32_t numberBytes(const char* bytes) {
#if defined(__SSE2__)
  const __m128i chunk =
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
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

BlockScan::BlockScan(std::uint64_t offset)
    // Zeroed once, since the stop maps are made sixteen bytes at a time,
    // beyond the end of a short block too.
    : buffer_(std::make_unique<char[]>(BLOCK_SIZE)),
      blockStart_(offset),
      textStops_(std::make_unique<std::uint8_t[]>(STOP_MAP_BYTES)),
      numberStops_(std::make_unique<std::uint8_t[]>(STOP_MAP_BYTES)),
      otherBytes_(std::make_unique<std::uint8_t[]>(STOP_MAP_BYTES)) {}

void BlockScan::load(std::size_t count) {
  blockStart_ += limit_;
  position_ = 0;
  limit_ = count;
  markStops();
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
  const __m256i endOfFile = _mm256_set1_epi8(END_OF_FILE_BYTE);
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

void BlockScan::markStops() {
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
  const __m128i endOfFile = _mm_set1_epi8(END_OF_FILE_BYTE);
  const __m128i blank = _mm_set1_epi8(' ');
  for (std::size_t chunk = first; chunk < chunks; ++chunk) {
    const __m128i bytes =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * chunk));
    const __m128i textStops = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, comma), _mm_cmpeq_epi8(bytes, cr)),
        _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, nul)),
            _mm_cmpeq_epi8(bytes, endOfFile)));
    const auto textBits =
        static_cast<std::uint16_t>(_mm_movemask_epi8(textStops));
    const auto numberBits = static_cast<std::uint16_t>(_mm_movemask_epi8(
        _mm_or_si128(textStops, _mm_cmpeq_epi8(bytes, blank))));
    const auto otherBits =
        static_cast<std::uint16_t>(~numberBytes(block + 16 * chunk));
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

}  // namespace tervix
