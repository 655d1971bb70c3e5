// A whole run in memory: the input's first line is the command tail, the rest
// the data file. The run ends; a complete listing has every line ended by
// CR LF; a failed one stops with one report.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tests/run_in_memory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace tervix;
  const FuzzRun run =
      fuzzRunOf(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string& tail = run.commandTail;
  std::string_view bytes = run.data;
  MemoryPlatform platform;
  platform.files["DADOS.DAT"] = std::string(bytes);
  RunOutcome outcome = runOn(platform, tail);
  if (platform.openHandles() != 0) std::abort();
  if (outcome.status == 0) {
    if (!outcome.console.empty()) std::abort();
    std::string_view listing = outcome.listing;
    if (!listing.empty() && !listing.ends_with("\r\n")) std::abort();
  } else if (outcome.status == 1) {
    if (!outcome.console.starts_with("\r\n") ||
        outcome.console.find(" in module TERVIX   at address ") ==
            std::string::npos) {
      std::abort();
    }
  } else {
    std::abort();
  }
  return 0;
}
