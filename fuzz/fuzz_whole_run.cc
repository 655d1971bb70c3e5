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
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t split = input.find('\n');
  std::string_view options =
      split == std::string_view::npos ? input : input.substr(0, split);
  std::string_view bytes =
      split == std::string_view::npos ? "" : input.substr(split + 1);
  // The output and data names are fixed, so that every input lists into a
  // file; the option words come from the input.
  std::string tail = "SAIDA.LST ";
  for (char c : options.substr(0, 64)) {
    if (c != ' ' && c >= 33 && c < 127) tail += c;
  }
  tail += " DADOS.DAT";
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
