// The report of a stop of the reading, placed as tervix-check places it.
#include "plot/stop_report.h"

#include <array>

namespace tervix {

// Finds line and column by reading the file again from its start and counting up to the offset.
// Columns count bytes, so a character of two bytes takes two. Nothing is returned when opening or
// reading fails, and the handle is closed on each way out after a successful opening.
std::optional<TextPosition> positionInFile(Platform& platform,
                                           std::string_view name,
                                           std::uint64_t offset,
                                           bool skipBlanks) {
  OpenResult opened = platform.openForReading(name);
  if (opened.failure) return std::nullopt;
  TextPosition position;
  // Counts across blocks, since an offset may lie beyond the first 65536 bytes.
  std::uint64_t at = 0;
  std::array<char, 1 << 16> block;
  bool found = false;
  while (!found) {
    ReadResult read =
        platform.readBytes(opened.handle, block.data(), block.size());
    if (read.failure) {
      platform.close(opened.handle);
      return std::nullopt;
    }
    // When the file ends before the offset, the position just behind its last byte is given.
    if (read.count == 0) break;
    for (std::size_t i = 0; i < read.count; ++i, ++at) {
      char c = block[i];
      // The data ends at an end-of-file character, as the reader ends it.
      if (c == '\x1a') {
        found = true;
        break;
      }
      // With skipBlanks, an offset of 10 in front of three blanks moves on to byte 13. A line end
      // is not a blank and stops the search.
      if (at >= offset && !(skipBlanks && c == ' ')) {
        found = true;
        break;
      }
      if (c == '\n') {
        ++position.line;
        position.column = 1;
      } else {
        ++position.column;
      }
    }
  }
  platform.close(opened.handle);
  return position;
}

std::string stopReport(std::string_view shownName, TextPosition position,
                       const ReadingStop& stop) {
  std::string says = "tervix stops with \"" +
                     std::string(messageText(stop.failure.kind)) + "\" here";
  std::string message;
  if (stop.endOfFileBlanks) {
    // Cutting seven characters drops "tervix " from the phrase, because the sentence has already
    // named it.
    message =
        "the file ends in blanks behind its last line end: tervix reads "
        "them as the first field of a record, finds the end of the "
        "file, and " +
        says.substr(7);
  } else if (stop.tag.empty()) {
    // Tested before the cases below, as they put the tag into their text.
    message = "the first field of a record cannot be read: " + says;
  } else if (stop.failure.kind == FailureKind::INPUT_PAST_END_OF_FILE) {
    message = stop.tag + " record cut short by the end of the file; " + says;
  } else if (stop.fieldFailed) {
    message = "a field of this " + stop.tag + " record cannot be read: " + says;
  } else {
    message =
        "a value of this " + stop.tag + " record cannot be worked out: " + says;
  }
  return std::string(shownName) + ":" + std::to_string(position.line) + ":" +
         std::to_string(position.column) + ": error: " + message +
         "; no plot is written\n";
}

}  // namespace tervix
