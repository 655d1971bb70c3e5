// The three text forms of a number in the listing: the plain number text,
// the compact number and the one-decimal template "##.# ".
#ifndef TERVIX_LISTING_NUMBER_TEXT_H_
#define TERVIX_LISTING_NUMBER_TEXT_H_

#include <cstddef>
#include <cstring>
#include <string_view>

namespace tervix {

// A short text held by value, so that writing a number allocates nothing.
class ShortText {
 public:
  static constexpr std::size_t CAPACITY = 32;
  std::string_view view() const { return {bytes_, length_}; }
  void append(char c) { bytes_[length_++] = c; }
  void append(std::string_view s) {
    std::memcpy(bytes_ + length_, s.data(), s.size());
    length_ += s.size();
  }

 private:
  char bytes_[CAPACITY];
  std::size_t length_ = 0;
};

// The sign place (blank, or "-" for a negative value) and at most seven
// significant digits, in fixed form when the value needs no more than seven
// digit places either side of the point, otherwise as d.ddddddE+xx.
ShortText numberText(float value);

// numberText without the blank sign place of a value that is zero or
// positive. Never begins with a blank.
ShortText compactNumber(float value);

// The value through the template "##.# ", closing blank included; "%" marks a
// value that does not fit the two places before the point.
ShortText templateText(float value);

// The same three texts written at `out`, which has room for
// ShortText::CAPACITY bytes; each returns the end of what it wrote. The
// listing writer puts numbers straight into its block this way.
char* putNumberText(float value, char* out);
char* putCompactNumber(float value, char* out);
char* putTemplateText(float value, char* out);

// numberText and templateText taken from the general decimal conversion of
// the value alone. The functions above take an exact integer short cut for
// most values instead; these let the tests hold the two against each other.
ShortText generalNumberText(float value);
ShortText generalTemplateText(float value);

}  // namespace tervix

#endif  // TERVIX_LISTING_NUMBER_TEXT_H_
