// The checker on a whole data file: it ends, with a report whose findings
// come in the order of their offsets, each at a real line and column; it
// has an error exactly when the stop it names is one for some command line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "check/checker.h"
#include "check/report.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace tervix;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckResult result = checkData(bytes);
  std::uint64_t last = 0;
  std::uint64_t lines = 1;
  for (char c : bytes) lines += c == '\n';
  for (const Diagnostic& d : result.diagnostics) {
    if (d.offset < last || d.line < 1 || d.line > lines || d.column < 1) {
      std::abort();
    }
    last = d.offset;
    bool error = diagnosticInfo(d.id).severity == Severity::ERROR;
    if (error != d.stop.has_value()) std::abort();
    if (d.stop && (d.stop->lines.none() || d.stop->position > size)) {
      std::abort();
    }
  }
  std::string report = formatReport("F.DAT", result, false);
  if (!report.ends_with("\n")) std::abort();
  if (checkStatus(result) != 0 && checkStatus(result) != 1) std::abort();
  return 0;
}
