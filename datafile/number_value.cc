// The number syntax of the data file, and the one rounding step from extended
// precision to a stored single.
#include "datafile/number_value.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace tervix {
namespace {

static_assert(std::numeric_limits<double>::is_iec559);
static_assert(std::numeric_limits<float>::is_iec559);
// Every formula of the listers is evaluated with a 64-bit significand; the
// listed digits depend on it.
static_assert(std::numeric_limits<long double>::digits == 64);

// A number text is examined up to this many bytes behind its leading blanks.
constexpr std::size_t MAX_NUMBER_BYTES = 255;
// Significant digits kept; the rest only move the decimal point.
constexpr int MAX_DIGITS = 18;
// Exponents written in the text are held at this magnitude.
constexpr int MAX_EXPONENT = 32767;
// Up to this many digits and this power of ten the short cut of
// readDecimalNumber is exact.
constexpr int EXACT_DIGITS = EXACT_DECIMAL_DIGITS;
constexpr int EXACT_POWER = static_cast<int>(EXACT_POWERS_OF_TEN.size()) - 1;

bool isPassedOver(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// What was read of a number: its value, and whether its form allows the
// whole-number type marks.
struct ReadNumber {
  double value = 0.0;
  bool wholeForm = true;  // written without a decimal point or exponent
};

class NumberScanner {
 public:
  explicit NumberScanner(std::string_view text) : text_(text) {}

  bool atEnd() const { return position_ >= text_.size(); }
  char peek() const { return text_[position_]; }
  void advance() { ++position_; }
  bool take(char c) {
    if (atEnd() || peek() != c) return false;
    ++position_;
    return true;
  }
  void skipPassedOver() {
    while (!atEnd() && isPassedOver(peek())) ++position_;
  }
  // The byte at the position, passing over blanks, TABs, LFs and CRs first;
  // 0 at the end (a NUL never fits the number form either).
  char peekPastBlanks() {
    skipPassedOver();
    return atEnd() ? '\0' : peek();
  }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
};

int digitInBase(char c, int base) {
  int digit = -1;
  if (isDigit(c)) {
    digit = c - '0';
  } else if (c >= 'A' && c <= 'F') {
    digit = c - 'A' + 10;
  } else if (c >= 'a' && c <= 'f') {
    digit = c - 'a' + 10;
  }
  return digit < base ? digit : -1;
}

// A whole number behind "&": hexadecimal behind H, octal behind O or nothing.
ReadNumber readBasedNumber(NumberScanner& scanner, FailureSite site) {
  int base = 8;
  if (!scanner.atEnd() && (scanner.peek() == 'H' || scanner.peek() == 'h')) {
    base = 16;
    scanner.advance();
  } else if (!scanner.atEnd() &&
             (scanner.peek() == 'O' || scanner.peek() == 'o')) {
    scanner.advance();
  }
  bool negative = scanner.take('-');
  if (!negative) scanner.take('+');
  std::uint64_t digits = 0;
  while (!scanner.atEnd()) {
    int digit = digitInBase(scanner.peek(), base);
    if (digit < 0) break;
    digits = digits * static_cast<std::uint64_t>(base) +
             static_cast<std::uint64_t>(digit);
    // Digits beyond 32 bits have no value of their own here.
    if (digits > UINT32_MAX) stopWithFailure(FailureKind::OVERFLOW, site);
    scanner.advance();
  }
  // Digits that fit 16 bits are a signed 16-bit number (&HFFFF is -1),
  // longer ones a signed 32-bit number.
  std::int64_t value =
      digits <= UINT16_MAX
          ? static_cast<std::int16_t>(static_cast<std::uint16_t>(digits))
          : static_cast<std::int32_t>(static_cast<std::uint32_t>(digits));
  if (negative) value = -value;
  return {static_cast<double>(value), true};
}

// A decimal number; blanks, TABs, LFs and CRs anywhere inside are passed over.
ReadNumber readDecimalNumber(NumberScanner& scanner, FailureSite site) {
  ReadNumber number;
  bool negative = false;
  char c = scanner.peekPastBlanks();
  if (c == '+' || c == '-') {
    negative = c == '-';
    scanner.advance();
  }

  // The significant digits, as text for the exact conversion and as an
  // integer for the short cut; `scale` is the power of ten they stand at.
  std::array<char, MAX_DIGITS + 8> digitText;
  int digitCount = 0;
  std::uint64_t mantissa = 0;
  int scale = 0;
  bool point = false;
  for (;;) {
    c = scanner.peekPastBlanks();
    if (isDigit(c)) {
      if (digitCount == 0 && c == '0') {
        // Leading zeros are not significant, but behind the point they
        // still move it.
        if (point) --scale;
      } else if (digitCount < MAX_DIGITS) {
        digitText[static_cast<std::size_t>(digitCount++)] = c;
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
        if (point) --scale;
      } else if (!point) {
        // Digits past the eighteenth are dropped, not rounded.
        ++scale;
      }
    } else if (c == '.' && !point) {
      point = true;
      number.wholeForm = false;
    } else {
      break;
    }
    scanner.advance();
  }

  if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
    scanner.advance();
    number.wholeForm = false;
    bool negativeExponent = false;
    c = scanner.peekPastBlanks();
    if (c == '+' || c == '-') {
      negativeExponent = c == '-';
      scanner.advance();
    }
    int exponent = 0;
    for (c = scanner.peekPastBlanks(); isDigit(c);
         c = scanner.peekPastBlanks()) {
      exponent = exponent * 10 + (c - '0');
      if (exponent > MAX_EXPONENT) exponent = MAX_EXPONENT;
      scanner.advance();
    }
    scale += negativeExponent ? -exponent : exponent;
  }

  if (digitCount == 0) return number;  // no digits: 0, whatever the sign

  double magnitude = 0.0;
  if (digitCount <= EXACT_DIGITS && scale >= -EXACT_POWER &&
      scale <= EXACT_POWER) {
    double power =
        EXACT_POWERS_OF_TEN[static_cast<std::size_t>(std::abs(scale))];
    double integer = static_cast<double>(mantissa);
    magnitude = scale < 0 ? integer / power : integer * power;
  } else {
    char* end = digitText.data() + digitCount;
    *end++ = 'e';
    end = std::to_chars(end, digitText.data() + digitText.size(), scale).ptr;
    auto [unused, error] = std::from_chars(digitText.data(), end, magnitude);
    if (error == std::errc::result_out_of_range || magnitude == 0.0) {
      // Out of range either way: only a positive power of ten can overflow;
      // a negative one underflows to zero.
      if (scale > 0) {
        stopWithFailure(FailureKind::OVERFLOW, site);
      }
      return number;
    }
  }
  number.value = negative ? -magnitude : magnitude;
  return number;
}

// The usual number, a sign and up to 15 digits with at most one point, is
// the exact division that the general conversion makes of it; this only
// spares the scan. It may be followed by any byte that can neither continue
// the number (blanks, TABs, LFs and CRs are passed over inside it, and an
// exponent letter begins an exponent) nor be a type mark with a condition
// ("%" and "&"): "#", "!" and every other byte end it and change nothing, as a
// cylinder's letter behind a block number does. False for anything else.
bool plainShortDecimal(std::string_view text, double& value) {
  const char* next = text.data();
  const char* end = next + text.size();
  bool negative = false;
  if (next != end && (*next == '-' || *next == '+')) negative = *next++ == '-';
  // Digits beyond the exact ones only wrap the mantissa; they are refused.
  std::uint64_t mantissa = 0;
  const char* whole = next;
  while (next != end && isDigit(*next)) {
    mantissa = mantissa * 10 + static_cast<std::uint64_t>(*next++ - '0');
  }
  int fractionDigits = 0;
  int digitCount = static_cast<int>(next - whole);
  if (next != end && *next == '.') {
    const char* fraction = ++next;
    while (next != end && isDigit(*next)) {
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(*next++ - '0');
    }
    fractionDigits = static_cast<int>(next - fraction);
    digitCount += fractionDigits;
  }
  if (digitCount == 0 || digitCount > EXACT_DIGITS) return false;
  if (next != end) {
    switch (*next) {
      case ' ':
      case '\t':
      case '\n':
      case '\r':
      case 'E':
      case 'e':
      case 'D':
      case 'd':
      case '%':
      case '&':
        return false;
      default:
        break;
    }
  }
  value = exactDecimalValue(mantissa, -fractionDigits, negative);
  return true;
}

// The general rules, for a text behind its leading blanks, TABs and LFs. Kept
// out of numberValue, so that the short cut needs no frame of its own.
[[gnu::noinline]] double generalNumberValue(std::string_view text,
                                            FailureSite site) {
  NumberScanner scanner(text.substr(0, MAX_NUMBER_BYTES));
  ReadNumber number = scanner.take('&') ? readBasedNumber(scanner, site)
                                        : readDecimalNumber(scanner, site);
  switch (scanner.peekPastBlanks()) {
    case '%':
      if (!number.wholeForm || number.value < -32768.0 ||
          number.value > 32767.0) {
        stopWithFailure(FailureKind::TYPE_MISMATCH, site);
      }
      break;
    case '&':
      if (!number.wholeForm || number.value < -2147483648.0 ||
          number.value > 2147483647.0) {
        stopWithFailure(FailureKind::TYPE_MISMATCH, site);
      }
      break;
    default:
      break;  // "#", "!" or anything else changes nothing
  }
  return number.value;
}

}  // namespace

double numberValue(std::string_view text, FailureSite site) {
  std::size_t start = 0;
  while (start < text.size() &&
         (text[start] == ' ' || text[start] == '\t' || text[start] == '\n')) {
    ++start;
  }
  text.remove_prefix(start);
  if (double value; plainShortDecimal(text, value)) return value;
  return generalNumberValue(text, site);
}

}  // namespace tervix
