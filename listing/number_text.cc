// The number texts of the listing, built from the sixteen significant decimal
// digits of a single-precision value.
#include "listing/number_text.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace tervix {
namespace {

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
// exactly, and to_chars rounds the exact double value. Trailing zeros are
// dropped; zero is the single digit 0.
Digits decimalDigits(float magnitude) {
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

// The digit of the given power of ten; 0 outside the significant digits.
char digitAt(const Digits& d, int power) {
  int index = d.leadPower - power;
  return index >= 0 && index < d.count ? d.digit[index] : '0';
}

void appendZeros(ShortText& text, int count) {
  for (int i = 0; i < count; ++i) text.append('0');
}

// A power of ten with its sign and at least two digits.
void appendPower(ShortText& text, int power) {
  text.append(power < 0 ? '-' : '+');
  int magnitude = power < 0 ? -power : power;
  char buffer[8];
  std::to_chars_result written = std::to_chars(buffer, buffer + 8, magnitude);
  if (written.ptr - buffer < 2) text.append('0');
  text.append(
      std::string_view(buffer, static_cast<std::size_t>(written.ptr - buffer)));
}

// Infinities and NaN never reach the listing, since storing one stops the run
// with "Overflow"; should one arrive anyway it gets a plain marker.
bool appendNonFinite(ShortText& text, float value) {
  if (std::isnan(value)) {
    text.append("NAN");
    return true;
  }
  if (std::isinf(value)) {
    text.append("INF");
    return true;
  }
  return false;
}

}  // namespace

ShortText numberText(float value) {
  ShortText text;
  // A negative zero is not negative: it gets the blank.
  text.append(value < 0.0f ? '-' : ' ');
  if (appendNonFinite(text, value)) return text;

  Digits d = decimalDigits(std::fabs(value));
  roundHalfUp(d, SHOWN_DIGITS);
  std::string_view digits(d.digit, static_cast<std::size_t>(d.count));
  const int n = d.count;
  const int e = d.leadPower - n + 1;  // value = digits x 10^e
  if (e >= -SHOWN_DIGITS && e + n <= SHOWN_DIGITS) {
    if (e >= 0) {
      text.append(digits);
      appendZeros(text, e);
    } else if (e + n > 0) {
      std::size_t whole = static_cast<std::size_t>(e + n);
      text.append(digits.substr(0, whole));
      text.append('.');
      text.append(digits.substr(whole));
    } else {
      // No zero stands before the point.
      text.append('.');
      appendZeros(text, -(e + n));
      text.append(digits);
    }
    return text;
  }
  text.append(digits.front());
  if (n > 1) {
    text.append('.');
    text.append(digits.substr(1));
  }
  text.append('E');
  appendPower(text, d.leadPower);
  return text;
}

ShortText compactNumber(float value) {
  ShortText full = numberText(value);
  if (value < 0.0f) return full;
  ShortText text;
  text.append(full.view().substr(1));
  return text;
}

ShortText templateText(float value) {
  ShortText text;
  const bool negative = value < 0.0f;
  if (!std::isfinite(value)) {
    text.append('%');
    text.append(negative ? '-' : ' ');
    appendNonFinite(text, value);
    text.append(' ');
    return text;
  }
  const Digits d = decimalDigits(std::fabs(value));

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

  if (k + s <= 2) {
    // Two places before the point, right-aligned; below 1 the place holds 0.
    int used = s + static_cast<int>(whole.size());
    if (used < 2) text.append(' ');
    if (negative) text.append('-');
    text.append(whole);
  } else if (k + s <= 6) {
    // Too wide for the template: marked, and the field grows to the right.
    text.append('%');
    if (negative) text.append('-');
    text.append(whole);
  } else {
    text.append('%');
    text.append(negative ? '-' : ' ');
    Digits two = d;
    roundHalfUp(two, 2);
    text.append(two.digit[0]);
    text.append('.');
    text.append(two.count > 1 ? two.digit[1] : '0');
    text.append('E');
    appendPower(text, two.leadPower);
    text.append(' ');
    return text;
  }
  text.append('.');
  text.append(tenth);
  text.append(' ');
  return text;
}

}  // namespace tervix
