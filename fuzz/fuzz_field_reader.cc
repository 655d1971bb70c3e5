// The field reader over arbitrary bytes: the first byte says how many of the
// bytes behind it are requests, the rest is the data file. Each request
// consumes bytes only forward, the run ends, and any stop is one of the
// reader's own messages. The requests are made twice, the second time
// passing over each number field instead of reading it: both times must
// consume the same bytes after every request and stop at the same one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "datafile/field_reader.h"
#include "platform/memory_platform.h"

namespace tervix {
namespace {

bool isReaderMessage(std::string_view console) {
  for (std::string_view message : {"Input past end of file", "Overflow",
                                   "Type mismatch", "Out of string space"}) {
    if (console == "\r\n" + std::string(message) +
                       " in module TERVIX   at address 2000:0010\r\n") {
      return true;
    }
  }
  return false;
}

// What one pass made of the requests: the bytes consumed after each, and
// the console of the stop, if any.
struct Pass {
  std::vector<std::uint64_t> consumed;
  std::string stop;
};

Pass makeRequests(std::string_view requests, const std::string& data,
                  std::size_t readChunk, bool skipNumbers) {
  MemoryPlatform platform;
  platform.files["DADOS.DAT"] = data;
  platform.readChunk = readChunk;
  setFailurePlatform(&platform);
  constexpr FailureSite SITE{0x2000, 0x0010};
  Pass pass;
  {
    FieldReader reader(platform, platform.openForReading("DADOS.DAT").handle);
    std::uint64_t consumed = 0;
    try {
      for (char request : requests) {
        switch (static_cast<unsigned char>(request) % 5) {
          case 0:
            if (reader.readTextField(SITE).size() > MAX_TEXT_LENGTH)
              std::abort();
            break;
          case 1:
            if (skipNumbers) {
              reader.skipNumberField(SITE);
            } else {
              reader.readNumberField(SITE);
            }
            break;
          case 2:
            reader.readChar(SITE);
            break;
          case 3:
            if (reader.readLine(SITE).size() > MAX_TEXT_LENGTH) std::abort();
            break;
          case 4:
            reader.atEndOfData(SITE);
            break;
        }
        if (reader.bytesConsumed() < consumed) std::abort();
        consumed = reader.bytesConsumed();
        pass.consumed.push_back(consumed);
      }
    } catch (const ProgramEnded& ended) {
      if (ended.status != 1 || !isReaderMessage(platform.console)) std::abort();
      pass.stop = platform.console;
    }
  }
  setFailurePlatform(nullptr);
  return pass;
}

}  // namespace
}  // namespace tervix

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace tervix;
  if (size == 0) return 0;
  std::size_t requestCount = std::min<std::size_t>(data[0] % 64, size - 1);
  std::string_view requests(reinterpret_cast<const char*>(data) + 1,
                            requestCount);
  const std::string file(reinterpret_cast<const char*>(data) + 1 + requestCount,
                         size - 1 - requestCount);
  const std::size_t readChunk = 1 + (data[0] >> 6) * 7;
  const Pass read = makeRequests(requests, file, readChunk, false);
  const Pass skipped = makeRequests(requests, file, readChunk, true);
  if (read.consumed != skipped.consumed || read.stop != skipped.stop) {
    std::abort();
  }
  return 0;
}
