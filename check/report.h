// The report of a check: one line per finding, written as it is found, then
// the summary.
#ifndef TERVIX_CHECK_REPORT_H_
#define TERVIX_CHECK_REPORT_H_

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "check/checker.h"

namespace tervix {

struct ReportOptions {
  // Only the findings that count for the exit status are printed.
  bool quiet = false;
  // Warnings count for the exit status, as errors do.
  bool strict = false;
  // The diagnostics reported at all (--only, --ignore).
  std::bitset<DIAGNOSTIC_COUNT> selected =
      std::bitset<DIAGNOSTIC_COUNT>().set();
  // At most this many lines per diagnostic; then one saying how many more.
  std::uint64_t maxFindings = UINT64_MAX;
};

// Writes each finding's line, NAME:LINE:COL: SEVERITY: MESSAGE [DIAGNOSTIC],
// as it is taken, and keeps only counts. The lines go to the output in
// pieces of some kilobytes, the last with the summary.
class ReportWriter final : public FindingSink {
 public:
  using Output = std::function<void(std::string_view)>;
  ReportWriter(std::string_view name, const ReportOptions& options,
               Output output);

  void take(const Diagnostic& finding) override;
  // The lines for the findings not shown, and the summary: the records read
  // by tag, the findings by severity and by diagnostic, the lines that end
  // in LF alone. All that is written is then given to the output.
  void finish(const RecordCounts& counts);
  // 1 when a finding that counts was taken, else 0.
  int status() const { return counted_ > 0 ? 1 : 0; }

 private:
  bool counts(Severity severity) const {
    return severity == Severity::ERROR ||
           (options_.strict && severity == Severity::WARNING);
  }

  // Gives the lines written so far to the output.
  void flush();

  std::string name_;
  ReportOptions options_;
  Output output_;
  // The lines not yet given out: the first unwrittenSize_ bytes.
  std::string unwritten_;
  std::size_t unwrittenSize_ = 0;
  std::array<std::uint64_t, DIAGNOSTIC_COUNT> found_{};
  std::array<std::uint64_t, 3> bySeverity_{};
  std::uint64_t counted_ = 0;
};

// The whole report of findings already collected, as tervix-check prints
// it; with `quiet`, the error lines alone.
std::string formatReport(std::string_view name, const CheckResult& result,
                         bool quiet);
std::string formatReport(std::string_view name, const CheckResult& result,
                         const ReportOptions& options);

// 1 when there is an error, else 0.
int checkStatus(const CheckResult& result);

}  // namespace tervix

#endif  // TERVIX_CHECK_REPORT_H_
