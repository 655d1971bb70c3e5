// Whether the bytes of a number request are a plain field: blanks, a plain
// decimal number and the comma, CR or CR LF that ends it, and nothing else.
// Such a field has no finding. The rule is isPlainField; most fields are
// digits with a point, and isPlainFieldInWords answers for them a word of
// eight bytes at a time, leaving the rest to the rule. So does
// holdsLineEndByte, for the bytes of a record that has no line end inside.
#ifndef TERVIX_CHECK_PLAIN_FIELD_H_
#define TERVIX_CHECK_PLAIN_FIELD_H_

#include <cstdint>
#include <cstring>
#include <string_view>

namespace tervix {

// The rule.
inline bool isPlainField(std::string_view bytes) {
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  const char* start = bytes.data();
  const char* end = start + bytes.size();
  while (start != end && *start == ' ') ++start;
  if (end - start >= 2 && end[-2] == '\r' && end[-1] == '\n') {
    end -= 2;
  } else if (start != end && (end[-1] == ',' || end[-1] == '\r')) {
    end -= 1;
  } else {
    return false;
  }
  auto digitsFrom = [&](const char* at) {
    while (at != end && isDigit(*at)) ++at;
    return at;
  };
  const char* at = start;
  if (at != end && (*at == '+' || *at == '-')) ++at;
  const char* behind = digitsFrom(at);
  bool digits = behind != at;
  if (behind != end && *behind == '.') {
    at = behind + 1;
    behind = digitsFrom(at);
    digits = digits || behind != at;
  }
  if (!digits) return false;
  if (behind == end) return true;
  if (*behind != 'E' && *behind != 'e' && *behind != 'D' && *behind != 'd') {
    return false;
  }
  at = behind + 1;
  if (at != end && (*at == '+' || *at == '-')) ++at;
  behind = digitsFrom(at);
  return behind != at && behind == end;
}

namespace plain_field {

constexpr std::uint64_t HIGH_BITS = 0x8080808080808080;
constexpr std::uint64_t LOW_SEVEN = 0x7F7F7F7F7F7F7F7F;
constexpr std::uint64_t EACH_BYTE = 0x0101010101010101;

inline std::uint64_t loadWord(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// The high bit of each byte of the word that is not a digit; no sum carries
// into the next byte, so every byte is judged on its own.
inline std::uint64_t nonDigits(std::uint64_t word) {
  const std::uint64_t values = word ^ (EACH_BYTE * '0');
  return (((values & LOW_SEVEN) + EACH_BYTE * 0x76) | values) & HIGH_BITS;
}

// The high bit of each byte of the word that is a point.
inline std::uint64_t points(std::uint64_t word) {
  const std::uint64_t other = word ^ (EACH_BYTE * '.');
  return ~(((other & LOW_SEVEN) + LOW_SEVEN) | other) & HIGH_BITS;
}

// The high bits of the first `count` bytes of a word, for 0 to 8.
inline std::uint64_t firstBytes(std::size_t count) {
  return count >= 8 ? HIGH_BITS
                    : HIGH_BITS & ((std::uint64_t{1} << (8 * count)) - 1);
}

// The high bit of each byte of the word that is zero.
inline std::uint64_t zeros(std::uint64_t word) {
  return ~(((word & LOW_SEVEN) + LOW_SEVEN) | word) & HIGH_BITS;
}

}  // namespace plain_field

// True when a CR or an LF stands between `start` and `end`, where the bytes
// up to `limit` may be read.
inline bool holdsLineEndByte(const char* start, const char* end,
                             const char* limit) {
  using namespace plain_field;
  const char* at = start;
  for (; limit - at >= 8 && at < end; at += 8) {
    const std::uint64_t word = loadWord(at);
    const std::uint64_t marks =
        (zeros(word ^ (EACH_BYTE * '\r')) | zeros(word ^ (EACH_BYTE * '\n'))) &
        firstBytes(static_cast<std::size_t>(end - at));
    if (marks != 0) return true;
  }
  for (; at < end; ++at) {
    if (*at == '\r' || *at == '\n') return true;
  }
  return false;
}

// isPlainField of the bytes from `start` to `end`, where the bytes up to
// `limit` may be read: a field of a sign, then at most sixteen digits with
// at most one point among them, and its comma, CR or CR LF is judged in
// words; any other goes to the rule.
inline bool isPlainFieldInWords(const char* start, const char* end,
                                const char* limit) {
  using namespace plain_field;
  const char* body = start;
  if (body != end && (*body == '+' || *body == '-')) ++body;
  const char* bodyEnd = end;
  if (end - body >= 2 && end[-1] == '\n' && end[-2] == '\r') {
    bodyEnd -= 2;
  } else if (end != body && (end[-1] == ',' || end[-1] == '\r')) {
    bodyEnd -= 1;
  }
  const auto length = static_cast<std::size_t>(bodyEnd - body);
  if (bodyEnd != end && length >= 1 && length <= 16 && limit - body >= 16) {
    const std::uint64_t first = loadWord(body);
    const std::uint64_t second = loadWord(body + 8);
    const std::uint64_t inFirst = firstBytes(length);
    const std::uint64_t inSecond = length > 8 ? firstBytes(length - 8) : 0;
    const std::uint64_t firstPoints = points(first) & inFirst;
    const std::uint64_t secondPoints = points(second) & inSecond;
    const std::uint64_t firstOthers = nonDigits(first) & inFirst & ~firstPoints;
    const std::uint64_t secondOthers =
        nonDigits(second) & inSecond & ~secondPoints;
    // Digits and at most one point, one digit at least.
    const bool pointAtMostOnce = (firstPoints == 0 || secondPoints == 0) &&
                                 (firstPoints & (firstPoints - 1)) == 0 &&
                                 (secondPoints & (secondPoints - 1)) == 0;
    const bool point = (firstPoints | secondPoints) != 0;
    if ((firstOthers | secondOthers) == 0 && pointAtMostOnce &&
        length > (point ? 1u : 0u)) {
      return true;
    }
  }
  return isPlainField({start, static_cast<std::size_t>(end - start)});
}

}  // namespace tervix

#endif  // TERVIX_CHECK_PLAIN_FIELD_H_
