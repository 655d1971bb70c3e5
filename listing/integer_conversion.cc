// The whole-number conversions whose rounding decides the listed digits.
#include "listing/integer_conversion.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace tervix {
namespace {

static_assert(std::numeric_limits<long double>::digits == 64,
              "whole numbers are taken from the 80-bit extended format");

// An extended value taken apart: value = (-1)^negative x significand x
// 2^(power - 63), the significand's top bit being the integer bit.
struct Extended {
  std::uint64_t significand;
  int power;
  bool negative;
};

Extended takeApart(long double value) {
  unsigned char bytes[10];
  std::memcpy(bytes, &value, sizeof bytes);
  Extended parts;
  std::memcpy(&parts.significand, bytes, 8);
  const unsigned signAndExponent =
      static_cast<unsigned>(bytes[8]) | static_cast<unsigned>(bytes[9]) << 8;
  parts.negative = (signAndExponent & 0x8000u) != 0;
  parts.power = static_cast<int>(signAndExponent & 0x7FFFu) - 16383;
  return parts;
}

// The magnitude rounded to a whole number, to nearest with ties to even as
// nearbyint rounds in the default mode, for a magnitude below 2^63 (a power
// below 63). It works on the bits alone, so it needs no library call and no
// change of the floating-point environment.
std::uint64_t roundedMagnitude(const Extended& parts) {
  if (parts.power < -1) return 0;      // below one half
  const int shift = 63 - parts.power;  // 1 to 64 places below the units
  const std::uint64_t whole = shift == 64 ? 0 : parts.significand >> shift;
  const std::uint64_t rest =
      shift == 64 ? parts.significand
                  : parts.significand & ((std::uint64_t{1} << shift) - 1);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  return whole + (rest > half || (rest == half && (whole & 1) != 0) ? 1 : 0);
}

// Rounds to nearest with ties to even and checks the range on the rounded
// value, before any cast. A magnitude of 2^63 or more, an infinity and NaN
// are beyond every range.
template <typename Int>
Int toInteger(long double value, FailureSite site) {
  const Extended parts = takeApart(value);
  if (parts.power >= 63) stopWithFailure(FailureKind::OVERFLOW, site);
  const std::uint64_t magnitude = roundedMagnitude(parts);
  constexpr std::uint64_t HIGHEST = std::numeric_limits<Int>::max();
  if (magnitude > HIGHEST + (parts.negative ? 1 : 0)) {
    stopWithFailure(FailureKind::OVERFLOW, site);
  }
  const std::int64_t whole = static_cast<std::int64_t>(magnitude);
  return static_cast<Int>(parts.negative ? -whole : whole);
}

}  // namespace

std::int16_t toInt16(long double value, FailureSite site) {
  return toInteger<std::int16_t>(value, site);
}

std::int32_t toInt32(long double value, FailureSite site) {
  return toInteger<std::int32_t>(value, site);
}

long double wholePart(long double value) {
  // floor on the bits, as roundedMagnitude rounds: the places below the
  // units are dropped, and a negative value with any of them goes one down.
  // A zero keeps its sign; infinities, NaN and magnitudes from 2^63 are
  // whole already.
  const Extended parts = takeApart(value);
  if (parts.power >= 63 || value == 0.0L) return value;
  std::uint64_t whole = 0;
  bool rest = true;
  if (parts.power >= 0) {
    const int shift = 63 - parts.power;
    whole = parts.significand >> shift;
    rest = (parts.significand & ((std::uint64_t{1} << shift) - 1)) != 0;
  }
  if (!parts.negative) return static_cast<long double>(whole);
  return -static_cast<long double>(whole + (rest ? 1 : 0));
}

std::int32_t longRemainder(std::int32_t a, std::int32_t b, FailureSite site) {
  if (b == 0) stopWithFailure(FailureKind::DIVISION_BY_ZERO, site);
  // In 64 bits, since INT32_MIN % -1 overflows a 32-bit division. The result
  // is smaller than |b| and so fits again.
  return static_cast<std::int32_t>(static_cast<std::int64_t>(a) %
                                   static_cast<std::int64_t>(b));
}

}  // namespace tervix
