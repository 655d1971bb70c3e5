// The number texts of the listing, built from the sixteen significant decimal
// digits of a single-precision value.
#include "listing/number_text.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace tervix {
namespace {

// The digit words are stored as they lie in memory.
static_assert(std::endian::native == std::endian::little);

constexpr int SOURCE_DIGITS = 16;
constexpr int SHOWN_DIGITS = 7;
// "d." + fifteen digits + "e-" + up to three exponent digits, with room.
constexpr int SCIENTIFIC_CAPACITY = 32;
// A carry place, up to 39 integer places and the tenths.
constexpr int TENTHS_CAPACITY = 48;

// The significant digits of a magnitude, most significant first, and the power
// of ten of the first one: value = d0.d1d2... x 10^leadPower.
struct Digits {
  char digit[SOURCE_DIGITS];
  int count = 0;
  int leadPower = 0;
};

// The exact expansion rounded to sixteen digits; a float widens to double
// exactly, and to_chars rounds the exact double value (an exact tie to the
// even digit). Trailing zeros are dropped; zero is the single digit 0.
Digits generalDigits(float magnitude) {
  Digits d;
  if (magnitude == 0.0f) {
    d.digit[0] = '0';
    d.count = 1;
    return d;
  }
  char buffer[SCIENTIFIC_CAPACITY];
  std::to_chars_result written = std::to_chars(
      buffer, buffer + SCIENTIFIC_CAPACITY, static_cast<double>(magnitude),
      std::chars_format::scientific, SOURCE_DIGITS - 1);
  std::string_view text(buffer, static_cast<std::size_t>(written.ptr - buffer));
  std::size_t mark = text.find('e');
  for (char c : text.substr(0, mark)) {
    if (c != '.') d.digit[d.count++] = c;
  }
  std::string_view power = text.substr(mark + 1);
  if (power.front() == '+') power.remove_prefix(1);
  std::from_chars(power.data(), power.data() + power.size(), d.leadPower);
  while (d.count > 1 && d.digit[d.count - 1] == '0') --d.count;
  return d;
}

// Keeps the first `keep` digits, adding one to the last kept digit when the
// next one is 5 or more; all nines carry into a new leading 1. Trailing zeros
// are dropped again.
void roundHalfUp(Digits& d, int keep) {
  if (d.count <= keep) return;
  bool up = d.digit[keep] >= '5';
  d.count = keep;
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.digit[i] == '9') d.digit[i--] = '0';
    if (i >= 0) {
      ++d.digit[i];
    } else {
      d.digit[0] = '1';
      d.count = 1;
      ++d.leadPower;
    }
  }
  while (d.count > 1 && d.digit[d.count - 1] == '0') --d.count;
}

// The exact integer short cut. A normal float is m x 2^e with m below 2^24;
// multiplied by 10^(15 - leadPower) its exact value has sixteen digits before
// the point, and for magnitudes from 1E-16 to below 1E+16 that product is
// exact in 128 bits. Its whole part and the bits below the point give the
// sixteen-digit rounding the general conversion makes.
__extension__ typedef unsigned __int128 Wide;

constexpr std::uint64_t TEN_TO_9 = 1'000'000'000;
constexpr std::uint64_t TEN_TO_15 = 1'000'000'000'000'000;
constexpr std::uint64_t TEN_TO_16 = 10 * TEN_TO_15;
constexpr std::uint64_t SHOWN_LIMIT = 10'000'000;  // 10^SHOWN_DIGITS
// 2^24 x 10^31 is still below 2^128.
constexpr int MAX_SCALE = 31;

constexpr std::array<Wide, MAX_SCALE + 1> WIDE_POWERS_OF_TEN = [] {
  std::array<Wide, MAX_SCALE + 1> powers{};
  Wide power = 1;
  for (Wide& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

// value = digits x 10^(leadPower - 15), with digits from 10^15 to 10^16 - 1.
struct SixteenDigits {
  std::uint64_t digits;
  int leadPower;
};

// False, leaving the value to the general conversion, for zero, subnormals,
// non-finite values and magnitudes outside the range above.
bool sixteenDigits(float magnitude, SixteenDigits& result) {
  const auto bits = std::bit_cast<std::uint32_t>(magnitude);
  const int biased = static_cast<int>(bits >> 23);
  if (biased == 0 || biased >= 255) return false;
  const std::uint64_t m = (bits & 0x7FFFFFu) | 0x800000u;
  const int e = biased - 150;
  // floor(log10(2^(biased - 127))), exact over the float exponents: the lead
  // power or one below it.
  int lead = ((biased - 127) * 78913) >> 18;
  for (;;) {
    const int scale = 15 - lead;
    if (scale < 0 || scale > MAX_SCALE) return false;
    const Wide scaled =
        Wide{m} * WIDE_POWERS_OF_TEN[static_cast<std::size_t>(scale)];
    std::uint64_t whole = 0;
    bool up = false;
    if (e >= 0) {
      // A whole number below 10^17 once scaled, with nothing below the point.
      whole = static_cast<std::uint64_t>(scaled << e);
    } else {
      const int shift = -e;
      whole = static_cast<std::uint64_t>(scaled >> shift);
      const Wide rest = scaled & ((Wide{1} << shift) - 1);
      const Wide half = Wide{1} << (shift - 1);
      up = rest > half || (rest == half && (whole & 1) != 0);
    }
    if (whole >= TEN_TO_16) {
      ++lead;
      continue;
    }
    if (whole < TEN_TO_15) return false;  // never, by the estimate above
    whole += up ? 1 : 0;
    if (whole == TEN_TO_16) {
      whole = TEN_TO_15;
      ++lead;
    }
    result = {whole, lead};
    return true;
  }
}

// Writes the low `count` decimal digits of `value` at `out`.
void putDecimal(std::uint64_t value, int count, char* out) {
  for (int i = count - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

// The sixteen digits of a magnitude, trailing zeros dropped.
Digits sourceDigits(float magnitude) {
  SixteenDigits s;
  if (!sixteenDigits(magnitude, s)) return generalDigits(magnitude);
  Digits d;
  std::uint64_t digits = s.digits;
  d.count = SOURCE_DIGITS;
  while (digits % 10 == 0) {
    digits /= 10;
    --d.count;
  }
  putDecimal(digits, d.count, d.digit);
  d.leadPower = s.leadPower;
  return d;
}

Digits generalShownDigits(float magnitude) {
  Digits d = generalDigits(magnitude);
  roundHalfUp(d, SHOWN_DIGITS);
  return d;
}

// The digit of the given power of ten; 0 outside the significant digits.
char digitAt(const Digits& d, int power) {
  int index = d.leadPower - power;
  return index >= 0 && index < d.count ? d.digit[index] : '0';
}

char* putBytes(char* out, const char* bytes, std::size_t count) {
  std::memcpy(out, bytes, count);
  return out + count;
}

char* putZeros(char* out, int count) {
  for (int i = 0; i < count; ++i) *out++ = '0';
  return out;
}

// A power of ten with its sign and at least two digits.
char* putPower(char* out, int power) {
  *out++ = power < 0 ? '-' : '+';
  int magnitude = power < 0 ? -power : power;
  if (magnitude < 10) *out++ = '0';
  return std::to_chars(out, out + 8, magnitude).ptr;
}

// Infinities and NaN never reach the listing, since storing one stops the run
// with "Overflow"; should one arrive anyway it gets a plain marker.
char* putNonFinite(char* out, float value) {
  return putBytes(out, std::isnan(value) ? "NAN" : "INF", 3);
}

// The digits of numberText behind the sign place, in fixed or exponent form.
char* putShownDigits(char* out, const Digits& d) {
  const int n = d.count;
  const int e = d.leadPower - n + 1;  // value = digits x 10^e
  if (e >= -SHOWN_DIGITS && e + n <= SHOWN_DIGITS) {
    if (e >= 0) {
      out = putBytes(out, d.digit, static_cast<std::size_t>(n));
      return putZeros(out, e);
    }
    if (e + n > 0) {
      std::size_t whole = static_cast<std::size_t>(e + n);
      out = putBytes(out, d.digit, whole);
      *out++ = '.';
      return putBytes(out, d.digit + whole,
                      static_cast<std::size_t>(n) - whole);
    }
    // No zero stands before the point.
    *out++ = '.';
    out = putZeros(out, -(e + n));
    return putBytes(out, d.digit, static_cast<std::size_t>(n));
  }
  *out++ = d.digit[0];
  if (n > 1) {
    *out++ = '.';
    out = putBytes(out, d.digit + 1, static_cast<std::size_t>(n) - 1);
  }
  *out++ = 'E';
  return putPower(out, d.leadPower);
}

// The seven-digit short cut of numberText. With L the lead power, the
// digits shown are q = floor(x / 10^(L - 6)), plus one when the sixteen-digit
// rounding (to nearest, ties to even) of the rest leaves 5 or more in the
// eighth place: exactly when the fraction f of x / 10^(L - 6) is at least
// 0.4999999995, a tie there going up to the even 500000000. q and f come
// from the exact product m x 10^(6 - L) by a shift. The digits end as ASCII
// bytes in one word, most significant first; the eighth byte is "0".
struct ShownWord {
  std::uint64_t digits;
  int count;
  int leadPower;
};

constexpr std::array<std::uint64_t, 20> POWERS_OF_TEN = [] {
  std::array<std::uint64_t, 20> powers{};
  std::uint64_t power = 1;
  for (std::uint64_t& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

constexpr std::uint64_t ASCII_ZEROS = 0x3030303030303030;

// The eight decimal digits of a value below 10^8 as ASCII bytes, the most
// significant first in memory: halves, then quarters, then single digits
// are split off in all lanes at once.
std::uint64_t eightDigitWord(std::uint32_t value) {
  std::uint64_t merged = value / 10000 | std::uint64_t{value % 10000} << 32;
  const std::uint64_t hundreds =
      (merged * 10486 >> 20) & 0x0000007F0000007F;  // each lane / 100
  merged = hundreds | (merged - 100 * hundreds) << 16;
  const std::uint64_t tens =
      (merged * 103 >> 10) & 0x000F000F000F000F;  // each lane / 10
  merged = tens | (merged - 10 * tens) << 8;
  return merged + ASCII_ZEROS;
}

// The binades the short cut takes: normal floats from 2^-17 (above 1E-6) up
// to 2^23. There m x 10^(6 - L) stays below 2^64, and x = m / 2^shift with a
// shift from 1 to 40.
constexpr int FAST_LOWEST_BIASED = 110;
constexpr int FAST_END_BIASED = 150;
constexpr int FAST_MAX_SHIFT = FAST_END_BIASED - FAST_LOWEST_BIASED;

// Per binade: the lead power of its smallest value, and the smallest
// mantissa (from 2^23; 2^24 for none) whose value reaches the next power of
// ten, found by exact integer comparison.
struct Binade {
  std::uint32_t nextDecade;
  int lead;
};

constexpr std::array<Binade, FAST_END_BIASED - FAST_LOWEST_BIASED> BINADES =
    [] {
      std::array<Binade, FAST_END_BIASED - FAST_LOWEST_BIASED> binades{};
      for (int biased = FAST_LOWEST_BIASED; biased < FAST_END_BIASED;
           ++biased) {
        // floor(log10(2^(biased - 127))), exact over these exponents.
        const int lead = ((biased - 127) * 78913) >> 18;
        const int shift = FAST_END_BIASED - biased;
        const int next = lead + 1;
        // m / 2^shift >= 10^next
        Wide threshold = 0;
        if (next >= 0) {
          threshold = WIDE_POWERS_OF_TEN[static_cast<std::size_t>(next)]
                      << shift;
        } else {
          const Wide power =
              WIDE_POWERS_OF_TEN[static_cast<std::size_t>(-next)];
          threshold = ((Wide{1} << shift) + power - 1) / power;
        }
        const Wide none = Wide{1} << 24;
        binades[static_cast<std::size_t>(biased - FAST_LOWEST_BIASED)] = {
            static_cast<std::uint32_t>(threshold < none ? threshold : none),
            lead};
      }
      return binades;
    }();

// The least rest (the bits below the point, over 2^shift) with a fraction of
// at least 0.4999999995; that bound times 2^shift is never a whole number.
constexpr std::array<std::uint64_t, FAST_MAX_SHIFT + 1> ROUNDING_REST = [] {
  std::array<std::uint64_t, FAST_MAX_SHIFT + 1> rests{};
  for (int shift = 0; shift <= FAST_MAX_SHIFT; ++shift) {
    rests[static_cast<std::size_t>(shift)] = static_cast<std::uint64_t>(
        (Wide{TEN_TO_9 - 1} << shift) / (2 * TEN_TO_9) + 1);
  }
  return rests;
}();

bool shownWord(float magnitude, ShownWord& result) {
  const auto bits = std::bit_cast<std::uint32_t>(magnitude);
  const int biased = static_cast<int>(bits >> 23);
  if (biased < FAST_LOWEST_BIASED || biased >= FAST_END_BIASED) return false;
  const std::uint64_t m = (bits & 0x7FFFFFu) | 0x800000u;
  const int shift = FAST_END_BIASED - biased;
  const Binade& binade =
      BINADES[static_cast<std::size_t>(biased - FAST_LOWEST_BIASED)];
  int lead = binade.lead + (m >= binade.nextDecade ? 1 : 0);
  const std::uint64_t scaled =
      m * POWERS_OF_TEN[static_cast<std::size_t>(SHOWN_DIGITS - 1 - lead)];
  std::uint64_t shown = scaled >> shift;
  const std::uint64_t rest = scaled & ((std::uint64_t{1} << shift) - 1);
  // Never, by the lead power found above.
  if (shown < SHOWN_LIMIT / 10 || shown >= SHOWN_LIMIT) return false;
  if (rest >= ROUNDING_REST[static_cast<std::size_t>(shift)] &&
      ++shown == SHOWN_LIMIT) {
    shown = SHOWN_LIMIT / 10;
    ++lead;
  }
  result.digits = eightDigitWord(static_cast<std::uint32_t>(shown * 10));
  // Trailing zeros are the high bytes that hold "0".
  // The leading digit is never 0, so some bit is set.
  const auto zeroBits =
      static_cast<unsigned>(std::countl_zero(result.digits - ASCII_ZEROS));
  result.count = 8 - static_cast<int>(zeroBits / 8);
  result.leadPower = lead;
  return true;
}

// Writes the eight bytes of `word` at `out`; the caller keeps those it needs.
void putWord(char* out, std::uint64_t word) {
  std::memcpy(out, &word, sizeof word);
}

// putShownDigits from the digit word: whole words are stored and the end is
// moved to where the text ends, which `out` has room for.
char* putShownWord(char* out, const ShownWord& w) {
  const int n = w.count;
  const int lead = w.leadPower;
  const int e = lead - n + 1;
  if (lead >= 0 && lead < SHOWN_DIGITS) {
    // The whole places are the first lead + 1 bytes, zeros included; the
    // point and the fraction digits behind them count only when there are
    // fraction digits. Both are stored either way, so that the kind of
    // number decides no branch.
    putWord(out, w.digits);
    out[lead + 1] = '.';
    putWord(out + lead + 2, w.digits >> (8 * (lead + 1)));
    return out + (n > lead + 1 ? n + 1 : lead + 1);
  }
  if (lead < 0 && e >= -SHOWN_DIGITS) {
    *out++ = '.';
    putWord(out, ASCII_ZEROS);
    out -= lead + 1;
    putWord(out, w.digits);
    return out + n;
  }
  putWord(out, w.digits);
  out += 1;
  if (n > 1) {
    *out = '.';
    putWord(out + 1, w.digits >> 8);
    out += n;
  }
  *out++ = 'E';
  return putPower(out, lead);
}

using DigitsOf = Digits (*)(float magnitude);

// The digits of putNumber behind the sign place, from the general
// conversion. Kept out of line, so that the short cut needs no frame.
[[gnu::noinline]] char* putGeneralNumber(float value, char* out) {
  if (!std::isfinite(value)) return putNonFinite(out, value);
  return putShownDigits(out, generalShownDigits(std::fabs(value)));
}

// numberText, or compactNumber without the blank sign place; `general`
// leaves the short cut out.
template <bool general>
char* putNumber(float value, bool signPlace, char* out) {
  // A negative zero is not negative: it gets the blank. The sign is stored
  // and then kept or not, since values of either sign come in any order.
  const bool negative = value < 0.0f;
  if (signPlace) {
    *out++ = negative ? '-' : ' ';
  } else {
    *out = '-';
    out += negative ? 1 : 0;
  }
  const float magnitude = std::fabs(value);
  if (ShownWord word; !general && shownWord(magnitude, word)) {
    return putShownWord(out, word);
  }
  return putGeneralNumber(value, out);
}

// The template's fixed form: a value whose rounded whole part (`whole`, its
// digits, "0" below 1) and sign take at most six places.
char* putTemplateTenths(char* out, bool negative, std::string_view whole,
                        char tenth) {
  const int k = whole == "0" ? 0 : static_cast<int>(whole.size());
  const int s = negative ? 1 : 0;
  if (k + s <= 2) {
    // Two places before the point, right-aligned; below 1 the place holds 0.
    int used = s + static_cast<int>(whole.size());
    if (used < 2) *out++ = ' ';
    if (negative) *out++ = '-';
  } else {
    // Too wide for the template: marked, and the field grows to the right.
    *out++ = '%';
    if (negative) *out++ = '-';
  }
  out = putBytes(out, whole.data(), whole.size());
  *out++ = '.';
  *out++ = tenth;
  *out++ = ' ';
  return out;
}

// The exact integer short cut of the template, for magnitudes from 0.01 to
// below 10^6: with the sixteen digits D and lead power L, the magnitude in
// tenths is D / 10^(14 - L), one more when the hundredths digit, the first
// of the rest, is 5 or more. False for any other value.
bool putTemplateShortly(float value, char*& out) {
  constexpr int LOWEST_LEAD = -2;
  constexpr int HIGHEST_LEAD = 5;
  SixteenDigits d;
  if (!sixteenDigits(std::fabs(value), d) || d.leadPower < LOWEST_LEAD ||
      d.leadPower > HIGHEST_LEAD) {
    return false;
  }
  const std::uint64_t divisor =
      POWERS_OF_TEN[static_cast<std::size_t>(14 - d.leadPower)];
  std::uint64_t tenths = d.digits / divisor;
  if (d.digits % divisor >= divisor / 2) ++tenths;
  std::uint64_t whole = tenths / 10;
  const bool negative = value < 0.0f;
  // The fixed form only: the whole part and the sign in six places at most.
  if (whole >= (negative ? 100'000u : 1'000'000u)) return false;
  char digits[8];
  char* first = digits + sizeof digits;
  do {
    *--first = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  const std::string_view wholeText(
      first, static_cast<std::size_t>(digits + sizeof digits - first));
  out = putTemplateTenths(out, negative, wholeText,
                          static_cast<char>('0' + tenths % 10));
  return true;
}

template <DigitsOf source>
char* putTemplate(float value, char* out) {
  const bool negative = value < 0.0f;
  if (!std::isfinite(value)) {
    *out++ = '%';
    *out++ = negative ? '-' : ' ';
    out = putNonFinite(out, value);
    *out++ = ' ';
    return out;
  }
  if constexpr (source == sourceDigits) {
    if (putTemplateShortly(value, out)) return out;
  }
  const Digits d = source(std::fabs(value));

  // The magnitude rounded half up to tenths: its digits from the highest
  // integer place (the units place for a value below 1) down to the tenths,
  // behind one spare place for a carry.
  const int highPlace = d.leadPower > 0 ? d.leadPower : 0;
  const int last = highPlace + 2;  // index of the tenths digit
  char rounded[TENTHS_CAPACITY];
  rounded[0] = '0';
  for (int i = 1; i <= last; ++i) rounded[i] = digitAt(d, highPlace + 1 - i);
  if (digitAt(d, -2) >= '5') {
    int i = last;
    while (rounded[i] == '9') rounded[i--] = '0';
    ++rounded[i];
  }
  int start = 0;
  while (start < last - 1 && rounded[start] == '0') ++start;
  const std::string_view whole(rounded + start,
                               static_cast<std::size_t>(last - start));
  const char tenth = rounded[last];
  const int k = whole == "0" ? 0 : static_cast<int>(whole.size());
  const int s = negative ? 1 : 0;
  if (k + s <= 6) return putTemplateTenths(out, negative, whole, tenth);

  *out++ = '%';
  *out++ = negative ? '-' : ' ';
  Digits two = d;
  roundHalfUp(two, 2);
  *out++ = two.digit[0];
  *out++ = '.';
  *out++ = two.count > 1 ? two.digit[1] : '0';
  *out++ = 'E';
  out = putPower(out, two.leadPower);
  *out++ = ' ';
  return out;
}

// A ShortText filled by one of the writers above.
template <typename Put>
ShortText shortTextOf(Put put) {
  char bytes[ShortText::CAPACITY];
  char* end = put(bytes);
  ShortText text;
  text.append(std::string_view(bytes, static_cast<std::size_t>(end - bytes)));
  return text;
}

}  // namespace

char* putNumberText(float value, char* out) {
  return putNumber<false>(value, true, out);
}

char* putCompactNumber(float value, char* out) {
  return putNumber<false>(value, false, out);
}

char* putTemplateText(float value, char* out) {
  return putTemplate<sourceDigits>(value, out);
}

ShortText numberText(float value) {
  return shortTextOf([value](char* out) { return putNumberText(value, out); });
}

ShortText compactNumber(float value) {
  return shortTextOf(
      [value](char* out) { return putCompactNumber(value, out); });
}

ShortText templateText(float value) {
  return shortTextOf(
      [value](char* out) { return putTemplateText(value, out); });
}

ShortText generalNumberText(float value) {
  return shortTextOf(
      [value](char* out) { return putNumber<true>(value, true, out); });
}

ShortText generalTemplateText(float value) {
  return shortTextOf(
      [value](char* out) { return putTemplate<generalDigits>(value, out); });
}

}  // namespace tervix
