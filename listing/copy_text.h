// The writer's copy of a short text into its block: the hot inline code of
// the listing writer, kept apart from its interface.
#ifndef TERVIX_LISTING_COPY_TEXT_H_
#define TERVIX_LISTING_COPY_TEXT_H_

#include <cstddef>
#include <cstring>
#include <string_view>

namespace tervix {

// N bytes from `from` to `to`, through a register.
template <std::size_t N>
inline void moveBytes(char* to, const char* from) {
  char bytes[N];
  std::memcpy(bytes, from, N);
  std::memcpy(to, bytes, N);
}

// Copies `text` to `to`. Most texts are short: they are moved in two words
// or halves that may overlap, without a call.
inline void copyShortText(char* to, std::string_view text) {
  const std::size_t size = text.size();
  const char* from = text.data();
  if (size >= 8 && size <= 16) {
    moveBytes<8>(to, from);
    moveBytes<8>(to + size - 8, from + size - 8);
  } else if (size >= 4 && size < 8) {
    moveBytes<4>(to, from);
    moveBytes<4>(to + size - 4, from + size - 4);
  } else if (size > 0 && size < 4) {
    to[0] = from[0];
    to[size / 2] = from[size / 2];
    to[size - 1] = from[size - 1];
  } else if (size > 16) {
    std::memcpy(to, from, size);
  }
}

}  // namespace tervix

#endif  // TERVIX_LISTING_COPY_TEXT_H_
