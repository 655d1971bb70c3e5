// The field reader over arbitrary bytes: the first byte says how many of the
// bytes behind it are requests, the rest is the data file. Each request
// consumes bytes only forward, the run ends, and any stop is one of the
// reader's own messages.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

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

}  // namespace
}  // namespace tervix

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace tervix;
  if (size == 0) return 0;
  std::size_t requestCount = std::min<std::size_t>(data[0] % 64, size - 1);
  std::string_view requests(reinterpret_cast<const char*>(data) + 1,
                            requestCount);
  MemoryPlatform platform;
  platform.files["DADOS.DAT"].assign(
      reinterpret_cast<const char*>(data) + 1 + requestCount,
      size - 1 - requestCount);
  platform.readChunk = 1 + (data[0] >> 6) * 7;
  setFailurePlatform(&platform);
  constexpr FailureSite SITE{0x2000, 0x0010};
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
            reader.readNumberField(SITE);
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
      }
    } catch (const ProgramEnded& ended) {
      if (ended.status != 1 || !isReaderMessage(platform.console)) std::abort();
    }
  }
  setFailurePlatform(nullptr);
  return 0;
}
