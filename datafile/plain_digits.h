// The digits of a plain number field, read eight bytes at a time: the
// block scan's short cut for the common number field.
#ifndef TERVIX_DATAFILE_PLAIN_DIGITS_H_
#define TERVIX_DATAFILE_PLAIN_DIGITS_H_

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "datafile/number_value.h"

namespace tervix::plain_digits {

// Plain number fields are read a word of eight bytes at a time.
constexpr int WORD_BYTES = 8;
constexpr std::uint64_t ASCII_ZEROS = 0x3030303030303030;
inline constexpr std::array<std::uint64_t, WORD_BYTES> WORD_POWERS_OF_TEN = {
    1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

static_assert(std::endian::native == std::endian::little,
              "a word's first byte is its lowest");
static_assert(2 * (WORD_BYTES - 1) <= EXACT_DECIMAL_DIGITS);

inline std::uint64_t loadWord(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// How many bytes at the start of the word are digits; 8 when all are.
inline int leadingDigits(std::uint64_t word) {
  // A digit becomes its value, 0 to 9; any other byte a value from 10 up,
  // whose byte then gets its high bit set. A carry out of a marked byte
  // disturbs only the bytes behind it, which do not count.
  const std::uint64_t values = word ^ ASCII_ZEROS;
  const std::uint64_t marks =
      ((values + 0x7676767676767676) | values) & 0x8080808080808080;
  return marks == 0 ? WORD_BYTES : std::countr_zero(marks) / 8;
}

// The number written by the first `count` bytes of the word, all digits, for
// a count up to 8: the digits are moved to the top, behind zeros, and then
// joined in pairs, in fours and in eights, all lanes at once.
inline std::uint64_t digitsValue(std::uint64_t word, int count) {
  if (count == 0) return 0;
  std::uint64_t values = (word ^ ASCII_ZEROS) << (8 * (WORD_BYTES - count));
  values = values * 10 + (values >> 8);
  values = ((values & 0x000000FF000000FF) * (100 + (1000000ull << 32)) +
            ((values >> 16) & 0x000000FF000000FF) * (1 + (10000ull << 32))) >>
           32;
  return values;
}

}  // namespace tervix::plain_digits

#endif  // TERVIX_DATAFILE_PLAIN_DIGITS_H_
