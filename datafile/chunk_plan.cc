// Where the chunks of a run on several threads start, and what comes
// before each.
#include "datafile/chunk_plan.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>
#include <system_error>

#include "base/ascii.h"

namespace tervix {
namespace {

constexpr unsigned MAX_WORKERS = 64;
// How far behind a nominal chunk start a line end is looked for.
constexpr std::size_t LINE_END_SEARCH = std::size_t{1} << 16;
// What is read first of that search.
constexpr std::size_t FIRST_SEARCH = 512;

// The address sanitizer keeps megabytes of its own for every thread, more
// than the memory bound of a run allows; its builds list on one thread
// unless TERVIX_JOBS asks for more (as the tests of the parallel run do).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZER_KEEPS_THREAD_MEMORY = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool SANITIZER_KEEPS_THREAD_MEMORY = true;
#else
constexpr bool SANITIZER_KEEPS_THREAD_MEMORY = false;
#endif
#else
constexpr bool SANITIZER_KEEPS_THREAD_MEMORY = false;
#endif

std::optional<std::uint64_t> positiveNumber(
    const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  std::uint64_t value = 0;
  const char* end = text->data() + text->size();
  auto [next, error] = std::from_chars(text->data(), end, value);
  if (error != std::errc() || next != end || value == 0) return std::nullopt;
  return value;
}

// The first position at or after `nominal` behind a CR LF in `bytes`, which
// lie in the file from `from`.
std::optional<std::uint64_t> lineStartBehind(std::string_view bytes,
                                             std::uint64_t from,
                                             std::uint64_t nominal) {
  for (std::size_t i = 1; i < bytes.size(); ++i) {
    const std::uint64_t behind = from + i + 1;
    if (bytes[i - 1] == '\r' && bytes[i] == '\n' && behind >= nominal) {
      return behind;
    }
  }
  return std::nullopt;
}

// The tags whose records leave the context: COL, SIT, the orientations,
// AMO; -1 for any other line. Leading blanks are passed over, as the
// record's first field passes them.
int contextKind(std::string_view line) {
  std::size_t at = 0;
  while (at < line.size() && line[at] == ' ') ++at;
  if (line.size() - at < 3) return -1;
  const char tag[3] = {asciiUpper(line[at]), asciiUpper(line[at + 1]),
                       asciiUpper(line[at + 2])};
  const std::string_view t(tag, 3);
  if (t == "COL") return 0;
  if (t == "SIT") return 1;
  if (t == "BLO" || t == "BPB" || t == "CIL" || t == "BPC") return 2;
  if (t == "AMO") return 3;
  return -1;
}

// The start of the last whole line of `bytes` that is a COL record, found
// from its "O"; a line cut by the start of `bytes` counts only when
// `atLineStart`.
std::optional<std::size_t> lastCollectionLine(std::string_view bytes,
                                              bool atLineStart) {
  std::optional<std::size_t> last;
  for (char o : {'O', 'o'}) {
    const char* data = bytes.data();
    for (const char* at = data;
         (at = static_cast<const char*>(std::memchr(
              at, o, static_cast<std::size_t>(data + bytes.size() - at)))) !=
         nullptr;
         ++at) {
      const std::size_t position = static_cast<std::size_t>(at - data);
      if (position == 0) continue;
      // Most hits are the O of another word (AMO): only one between a C
      // and an L, in either case, can begin a COL tag.
      if (position + 1 >= bytes.size() || (data[position - 1] | 0x20) != 'c' ||
          (data[position + 1] | 0x20) != 'l') {
        continue;
      }
      const std::size_t before = bytes.rfind('\n', position);
      if (before == std::string_view::npos && !atLineStart) continue;
      const std::size_t start =
          before == std::string_view::npos ? 0 : before + 1;
      if (contextKind(bytes.substr(start)) == 0 && (!last || start > *last)) {
        last = start;
      }
    }
  }
  return last;
}

}  // namespace

std::optional<std::size_t> readFully(Platform& platform, FileHandle file,
                                     std::uint64_t offset, char* buffer,
                                     std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    ReadResult read =
        platform.readBytesAt(file, offset + done, buffer + done, size - done);
    if (read.failure) return std::nullopt;
    if (read.count == 0) break;
    done += read.count;
  }
  return done;
}

std::vector<std::uint64_t> chunkStarts(Platform& platform, FileHandle file,
                                       std::uint64_t size,
                                       const ParallelPlan& plan) {
  std::vector<std::uint64_t> starts{0};
  const std::size_t chunk = std::max<std::size_t>(plan.chunkBytes, 1);
  const std::size_t search = std::min(LINE_END_SEARCH, chunk) + 2;
  std::vector<char> bytes(search);
  for (std::uint64_t nominal = chunk; nominal < size; nominal += chunk) {
    if (nominal <= starts.back()) continue;
    if (plan.chunksAnywhere) {
      starts.push_back(nominal);
      continue;
    }
    const std::uint64_t from = nominal - std::min<std::uint64_t>(nominal, 2);
    // A line end is most often a few bytes on: a short read finds it, and
    // only a longer line costs the whole search. The first line end of the
    // short read is the first of the whole search.
    std::optional<std::uint64_t> lineStart;
    bool readable = true;
    for (std::size_t wanted : {std::min(FIRST_SEARCH, search), search}) {
      std::optional<std::size_t> count =
          readFully(platform, file, from, bytes.data(), wanted);
      if (!count) {
        readable = false;
        break;
      }
      lineStart = lineStartBehind(std::string_view(bytes.data(), *count), from,
                                  nominal);
      if (lineStart || *count < wanted) break;
    }
    if (!readable) break;
    if (lineStart && *lineStart < size) starts.push_back(*lineStart);
  }
  return starts;
}

std::string contextLines(Platform& platform, FileHandle file,
                         std::uint64_t from, std::uint64_t to, char* piece,
                         std::optional<std::uint64_t> (*found)[4]) {
  struct Found {
    std::uint64_t start = 0;
    std::string line;
    bool found = false;
  };
  Found kinds[4];
  int missing = 4;
  std::vector<std::size_t> lineStarts;
  std::uint64_t end = to;
  while (end > from && missing > 0) {
    const std::uint64_t pieceStart =
        end - std::min<std::uint64_t>(end - from, LOOK_PIECE);
    const std::size_t size = static_cast<std::size_t>(end - pieceStart);
    std::optional<std::size_t> count =
        readFully(platform, file, pieceStart, piece, size);
    if (!count || *count != size) break;
    const std::string_view bytes(piece, size);
    if (missing == 1 && !kinds[0].found) {
      // Only the collection is missing, most often for the whole chunk:
      // its "O" is rare in the data, so the lines are looked at only
      // around one.
      if (std::optional<std::size_t> start =
              lastCollectionLine(bytes, pieceStart == from)) {
        std::size_t lineEnd = bytes.find('\n', *start);
        lineEnd = lineEnd == std::string_view::npos ? size : lineEnd + 1;
        kinds[0] = {pieceStart + *start,
                    std::string(bytes.substr(*start, lineEnd - *start)), true};
        break;
      }
      const std::size_t first = bytes.find('\n');
      end = pieceStart + (first == std::string_view::npos || pieceStart == from
                              ? 0
                              : first + 1);
      if (pieceStart == from) break;
      continue;
    }
    // The starts of the piece's lines, found forwards (memchr is quick),
    // then taken from the last.
    lineStarts.clear();
    if (pieceStart == from) lineStarts.push_back(0);
    for (const char* at = piece;
         (at = static_cast<const char*>(std::memchr(
              at, '\n', static_cast<std::size_t>(piece + size - 1 - at)))) !=
         nullptr;
         ++at) {
      lineStarts.push_back(static_cast<std::size_t>(at + 1 - piece));
    }
    std::size_t lineEnd = size;
    while (!lineStarts.empty() && missing > 0) {
      const std::size_t start = lineStarts.back();
      lineStarts.pop_back();
      int kind = contextKind(bytes.substr(start, lineEnd - start));
      if (kind >= 0 && !kinds[kind].found) {
        kinds[kind] = {pieceStart + start,
                       std::string(bytes.substr(start, lineEnd - start)), true};
        --missing;
      }
      lineEnd = start;
    }
    // The line cut by the piece's start is read whole with the next piece;
    // one longer than a piece is passed over.
    end = pieceStart + (lineEnd == size ? 0 : lineEnd);
  }
  if (found != nullptr) {
    for (int kind = 0; kind < 4; ++kind) {
      (*found)[kind] = kinds[kind].found
                           ? std::optional<std::uint64_t>(kinds[kind].start)
                           : std::nullopt;
    }
  }
  std::sort(std::begin(kinds), std::end(kinds),
            [](const Found& a, const Found& b) { return a.start < b.start; });
  std::string lines;
  for (const Found& kind : kinds) {
    if (!kind.found) continue;
    lines += kind.line;
    if (!lines.ends_with("\r\n")) lines += "\r\n";
  }
  return lines;
}

ParallelPlan parallelPlan(Platform& platform, ParallelPlan defaults) {
  ParallelPlan plan = defaults;
  std::uint64_t workers =
      SANITIZER_KEEPS_THREAD_MEMORY ? 1 : platform.availableCores();
  if (std::optional<std::uint64_t> jobs =
          positiveNumber(platform.environmentValue("TERVIX_JOBS"))) {
    workers = *jobs;
  }
  plan.workers =
      static_cast<unsigned>(std::clamp<std::uint64_t>(workers, 1, MAX_WORKERS));
  if (std::optional<std::uint64_t> chunk =
          positiveNumber(platform.environmentValue("TERVIX_CHUNK_BYTES"))) {
    plan.chunkBytes = static_cast<std::size_t>(
        std::min<std::uint64_t>(*chunk, MAX_CHUNK_BYTES));
    plan.smallestFile = 0;
  }
  plan.chunksAnywhere = platform.environmentValue("TERVIX_CHUNK_SPLIT") ==
                        std::optional<std::string>("ANY");
  return plan;
}
}  // namespace tervix
