// The run on several threads against the run on one thread: the input's
// first line is the command tail's option words, the rest the data file; a
// small chunk size, chosen from the data's length, puts chunk starts all
// over it. The two runs must end alike, with the same console and listing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tests/run_in_memory.h"

namespace {

tervix::RunOutcome runOnce(std::string_view tail, std::string_view data,
                           std::size_t chunkBytes, bool anywhere) {
  tervix::MemoryPlatform platform;
  platform.files["DADOS.DAT"] = std::string(data);
  if (chunkBytes != 0) {
    platform.environment["TERVIX_JOBS"] = std::to_string(2 + chunkBytes % 3);
    platform.environment["TERVIX_CHUNK_BYTES"] = std::to_string(chunkBytes);
    if (anywhere) platform.environment["TERVIX_CHUNK_SPLIT"] = "ANY";
  }
  tervix::RunOutcome outcome = tervix::runOn(platform, tail);
  if (platform.openHandles() != 0) std::abort();
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const tervix::FuzzRun run = tervix::fuzzRunOf(
      std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string& tail = run.commandTail;
  std::string_view bytes = run.data;
  tervix::RunOutcome alone = runOnce(tail, bytes, 0, false);
  for (std::size_t chunk :
       {std::size_t{1}, 3 + bytes.size() % 29, 1 + bytes.size() / 4}) {
    for (bool anywhere : {false, true}) {
      tervix::RunOutcome cut = runOnce(tail, bytes, chunk, anywhere);
      if (cut.status != alone.status || cut.console != alone.console ||
          cut.listing != alone.listing) {
        std::abort();
      }
    }
  }
  return 0;
}
