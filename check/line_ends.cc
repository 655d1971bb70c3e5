// The line ends of the data: each record's bytes, and what lies between the
// records, looked at once each for line ends in LF alone.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "check/checker_internal.h"
#include "check/plain_field.h"

namespace tervix {

// True when the bytes from lineEndsChecked_ to the record's end are at hand
// and hold no CR or LF but the CR LF that ends them: checkLineSpan and
// checkLineEnds would find nothing in them.
bool Checker::isOneWholeLine() {
  const std::string_view kept = window_.keptData();
  const std::uint64_t keptFrom = window_.keptFrom();
  if (lineEndsChecked_ < keptFrom || lineEndsChecked_ > recordStart_ ||
      recordEnd_ < recordStart_ + 2 || recordEnd_ - keptFrom > kept.size()) {
    return false;
  }
  const char* const end = kept.data() + (recordEnd_ - keptFrom);
  if (end[-2] != '\r' || end[-1] != '\n') return false;
  return !holdsLineEndByte(kept.data() + (lineEndsChecked_ - keptFrom), end - 2,
                           window_.keptMemoryEnd());
}

// Each line end in LF alone up to `end`, the data's bytes looked at once
// each; the first is reported, with the fix, and all are counted.
void Checker::checkLineEnds(std::uint64_t end) {
  constexpr std::uint64_t PIECE = std::uint64_t{1} << 16;
  std::string_view piece;
  // A record's bytes are at hand: one piece, looked at as the loop below
  // would look at them.
  if (end != UINT64_MAX && lineEndsChecked_ < end &&
      window_.keptBytes(lineEndsChecked_, end, piece)) {
    checkLineEndsIn(piece);
    return;
  }
  while (lineEndsChecked_ < end && window_.inData(lineEndsChecked_)) {
    // Bytes of an overlong record that the window let go are not looked at.
    lineEndsChecked_ = std::max(lineEndsChecked_, window_.keptFrom());
    piece = window_.bytes(lineEndsChecked_,
                          std::min(end, lineEndsChecked_ + PIECE));
    checkLineEndsIn(piece);
    if (end == UINT64_MAX) window_.release(lineEndsChecked_);
  }
}

// The line ends of the bytes from lineEndsChecked_ on, which then moves on
// behind them.
void Checker::checkLineEndsIn(std::string_view piece) {
  if (piece.empty()) return;
  const char* const start = piece.data();
  const char* const end = start + piece.size();
  // A short piece, mostly a record's few bytes, is looked at without a call.
  constexpr std::size_t SHORT_PIECE = 16;
  if (piece.size() < SHORT_PIECE && std::find(start, end, '\n') == end) {
    previousByte_ = piece.back();
    lineEndsChecked_ += piece.size();
    return;
  }
  for (const char* at = start;
       (at = static_cast<const char*>(std::memchr(
            at, '\n', static_cast<std::size_t>(end - at)))) != nullptr;
       ++at) {
    char before = at > start ? at[-1] : previousByte_;
    if (before != '\r' && counts_.lfLines++ == 0) {
      // Given at the start of its line, so that it comes before what it
      // causes there (a field that takes the LF in); never before a finding
      // already passed on.
      const std::uint64_t lf =
          lineEndsChecked_ + static_cast<std::uint64_t>(at - start);
      const std::uint64_t lineStart = lf - (window_.positionAt(lf).column - 1);
      add(std::max(lineStart, passedUpTo_), DiagnosticId::LF_LINE_END,
          "line ends in LF alone: tervix ends no field there, so a text "
          "field runs on into the next line and a number field takes the "
          "LF into its text; give the file CR LF line ends, as with "
          "sed -i 's/$/\\r/' FILE");
    }
  }
  previousByte_ = piece.back();
  lineEndsChecked_ += piece.size();
}

}  // namespace tervix
