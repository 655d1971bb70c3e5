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
#include <vector>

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

class StretchReport;

// Writes each finding's line, NAME:LINE:COL: SEVERITY: MESSAGE [DIAGNOSTIC],
// as it is taken, and keeps only counts. The lines go to the output in
// pieces of some kilobytes, the last with the summary.
class ReportWriter final : public FindingSink {
 public:
  using Output = std::function<void(std::string_view)>;
  ReportWriter(std::string_view name, const ReportOptions& options,
               Output output);

  void take(const Diagnostic& finding) override;
  // The findings of a stretch, as if each had been taken here in turn.
  void takeStretch(const StretchReport& stretch);
  // The lines for the findings not shown, and the summary: the records read
  // by tag, the findings by severity and by diagnostic, the lines that end
  // in LF alone. All that is written is then given to the output.
  void finish(const RecordCounts& counts);
  // 1 when a finding that counts was taken, else 0.
  int status() const { return counted_ > 0 ? 1 : 0; }

  const std::string& name() const { return name_; }
  const ReportOptions& options() const { return options_; }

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

// What a stretch's report leaves free, when it counts as nearly full, for
// the findings of the record it is in.
constexpr std::size_t STRETCH_REPORT_HEADROOM = std::size_t{16} << 10;

// The findings of one stretch of the data file, taken as a ReportWriter
// takes them and kept as the lines it would write, for the ReportWriter to
// take later in one piece: so that the lines of stretches checked at once
// are made at once too.
class StretchReport final : public FindingSink {
 public:
  // Keeps at most `cap` bytes of lines, in `memory` (emptied first).
  StretchReport(const ReportWriter& writer, std::string memory,
                std::size_t cap);

  void take(const Diagnostic& finding) override;
  bool nearlyFull() const override;
  bool full() const override { return overflowed_; }
  // True when the lines outgrew the cap: they are then not all kept.
  bool overflowed() const { return overflowed_; }
  // Every finding taken, reported or not.
  std::uint64_t taken() const { return taken_; }
  // The memory of the lines, for the next stretch.
  std::string releaseMemory() { return std::move(lines_); }

 private:
  friend class ReportWriter;
  // Where a line stands among its diagnostic's, for --max-findings.
  struct Line {
    std::size_t id;
    std::uint64_t earlier;
    std::size_t length;
  };

  const std::string* name_;
  const ReportOptions* options_;
  std::string lines_;
  std::size_t size_ = 0;
  std::size_t cap_;
  bool overflowed_ = false;
  std::uint64_t taken_ = 0;
  std::vector<Line> index_;  // only under --max-findings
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
