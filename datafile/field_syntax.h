// The field syntax of the data file that the reader's general rule and the
// block scan's short cuts share: the limits, the bytes that end a field, and
// what follows a field's end.
#ifndef TERVIX_DATAFILE_FIELD_SYNTAX_H_
#define TERVIX_DATAFILE_FIELD_SYNTAX_H_

#include <array>
#include <concepts>
#include <cstddef>
#include <string_view>

namespace tervix {

// No text (a field, a number field's text, a rest of line, a degree text) may
// grow beyond this; a longer one stops with OUT_OF_STRING_SPACE. It keeps
// memory bounded whatever the data file holds.
constexpr std::size_t MAX_TEXT_LENGTH = 32767;

// The end-of-file character: the data ends on it, wherever it stands, and it
// is never consumed.
constexpr char END_OF_FILE_BYTE = 26;

// A field ends at a comma or a line end; a number field also at a blank.
enum class FieldKind { TEXT, NUMBER };

// One mark per byte value: the bytes a scan stops at.
using StopTable = std::array<bool, 256>;

// The bytes given, plus NUL (dropped everywhere) and the end-of-file
// character.
constexpr StopTable stopsAt(std::string_view bytes) {
  StopTable stops{};
  stops['\0'] = true;
  stops[END_OF_FILE_BYTE] = true;
  for (char c : bytes) stops[static_cast<unsigned char>(c)] = true;
  return stops;
}

inline constexpr StopTable TEXT_STOPS = stopsAt(",\r\n");
inline constexpr StopTable NUMBER_STOPS = stopsAt(", \r\n");
inline constexpr StopTable QUOTED_STOPS = stopsAt("\"");
inline constexpr StopTable LINE_STOPS = stopsAt("\r\n");

// The bytes behind a field's end, as the rule below looks at them: peek()
// gives the next byte (0 to 255), or a negative value where there is none
// to give, and take() consumes the byte that peek() gave. The general rule
// reads them from the data file across block joins; a short cut reads them
// from its block alone.
template <typename Bytes>
concept FieldEndBytes = requires(Bytes bytes) {
  { bytes.peek() } -> std::same_as<int>;
  bytes.take();
};

// Behind a CR that ends a field or a line: an LF goes with it.
template <FieldEndBytes Bytes>
inline void passLineEnd(Bytes& bytes) {
  if (bytes.peek() == '\n') bytes.take();
}

// What follows the byte that ended a field. Behind a comma nothing belongs
// to the field, behind a CR its LF. Behind a blank (which ends a number
// field) or a closing quote: blanks, then one comma or line end; any other
// byte begins the next request.
template <FieldEndBytes Bytes>
inline void passFieldEnd(char endByte, Bytes& bytes) {
  if (endByte == ',') return;
  if (endByte != '\r') {
    int byte;
    while ((byte = bytes.peek()) == ' ') bytes.take();
    if (byte == ',') {
      bytes.take();
      return;
    }
    if (byte != '\r') return;
    bytes.take();
  }
  passLineEnd(bytes);
}

}  // namespace tervix

#endif  // TERVIX_DATAFILE_FIELD_SYNTAX_H_
