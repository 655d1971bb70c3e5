// The check on several threads against the check on one thread: small
// chunks, chosen from the data's length, put chunk starts behind line ends
// all over it, and small shares of the report memory make chunks end early
// or be checked again. The two reports must be the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "check/checker.h"
#include "check/parallel_check.h"
#include "check/report.h"
#include "platform/memory_platform.h"

namespace {

std::string reportOf(std::string_view data, unsigned workers,
                     std::size_t chunkBytes, std::size_t budget) {
  tervix::MemoryPlatform platform;
  platform.files["D.DAT"] = std::string(data);
  tervix::OpenResult in = platform.openForReading("D.DAT");
  std::string text;
  tervix::ReportOptions options;
  tervix::ReportWriter report("D.DAT", options,
                              [&](std::string_view piece) { text += piece; });
  tervix::RecordCounts counts;
  std::optional<tervix::RecordCounts> cut;
  if (workers > 1) {
    tervix::ParallelPlan plan;
    plan.workers = workers;
    plan.chunkBytes = chunkBytes;
    plan.smallestFile = 0;
    cut = tervix::checkFileInParallel(platform, in.handle, report, plan,
                                      nullptr, budget);
  }
  if (cut) {
    counts = *cut;
    platform.close(in.handle);
  } else {
    counts = tervix::checkFile(platform, in.handle, report);
  }
  report.finish(counts);
  if (platform.openHandles() != 0) std::abort();
  return text + std::to_string(report.status());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string alone = reportOf(bytes, 1, 0, 0);
  for (std::size_t chunk :
       {std::size_t{1}, 3 + bytes.size() % 29, 1 + bytes.size() / 4}) {
    for (std::size_t budget :
         {tervix::REPORT_BUDGET, std::size_t{2000} + bytes.size() % 5000}) {
      const auto workers = static_cast<unsigned>(2 + chunk % 3);
      if (reportOf(bytes, workers, chunk, budget) != alone) std::abort();
    }
  }
  return 0;
}
