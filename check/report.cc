// The report: the findings' lines as they come, and the summary.
#include "check/report.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>

namespace tervix {
namespace {

// The lines are given to the output in pieces of about this size.
constexpr std::size_t OUTPUT_PIECE = std::size_t{1} << 15;

std::string plural(std::uint64_t count, std::string_view word) {
  return std::to_string(count) + " " + std::string(word) +
         (count == 1 ? "" : "s");
}

}  // namespace

ReportWriter::ReportWriter(std::string_view name, const ReportOptions& options,
                           Output output)
    : name_(name), options_(options), output_(std::move(output)) {}

void ReportWriter::flush() {
  if (unwrittenSize_ > 0) {
    output_(std::string_view(unwritten_).substr(0, unwrittenSize_));
  }
  unwrittenSize_ = 0;
}

void ReportWriter::take(const Diagnostic& finding) {
  const auto id = static_cast<std::size_t>(finding.id);
  if (!options_.selected[id]) return;
  const DiagnosticInfo& info = diagnosticInfo(finding.id);
  std::uint64_t earlier = found_[id]++;
  ++bySeverity_[static_cast<std::size_t>(info.severity)];
  if (counts(info.severity)) ++counted_;
  if (options_.quiet && !counts(info.severity)) return;
  if (earlier >= options_.maxFindings) return;
  const std::string_view severity = severityName(info.severity);
  constexpr std::size_t DIGITS = 20;
  // The name, two numbers, the severity, the message, the diagnostic's name
  // and the nine bytes of punctuation between them.
  const std::size_t most = name_.size() + 2 * DIGITS + severity.size() +
                           finding.message.size() + info.name.size() + 9;
  if (unwrittenSize_ + most > unwritten_.size()) {
    flush();
    unwritten_.resize(std::max(OUTPUT_PIECE, most));
  }
  char* const start = unwritten_.data() + unwrittenSize_;
  char* at = start;
  auto put = [&](std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    at += text.size();
  };
  put(name_);
  *at++ = ':';
  at = std::to_chars(at, at + DIGITS, finding.line).ptr;
  *at++ = ':';
  at = std::to_chars(at, at + DIGITS, finding.column).ptr;
  put(": ");
  put(severity);
  put(": ");
  put(finding.message);
  put(" [");
  put(info.name);
  put("]\n");
  unwrittenSize_ += static_cast<std::size_t>(at - start);
}

void ReportWriter::finish(const RecordCounts& counts) {
  for (std::size_t i = 0; i < DIAGNOSTIC_COUNT; ++i) {
    const DiagnosticInfo& info = diagnosticInfo(static_cast<DiagnosticId>(i));
    if (options_.quiet && !this->counts(info.severity)) continue;
    if (found_[i] <= options_.maxFindings) continue;
    flush();
    output_(name_ + ": " + std::to_string(found_[i] - options_.maxFindings) +
            " more " + std::string(info.name) + " not shown (--max-findings " +
            std::to_string(options_.maxFindings) + ")\n");
  }
  flush();
  if (options_.quiet) return;

  std::uint64_t records = counts.foreignRecords;
  std::string kinds;
  for (std::size_t i = 0; i < KNOWN_TAGS.size(); ++i) {
    records += counts.records[i];
    if (counts.records[i] == 0) continue;
    if (!kinds.empty()) kinds += ", ";
    kinds +=
        std::to_string(counts.records[i]) + " " + std::string(KNOWN_TAGS[i]);
  }
  if (counts.foreignRecords > 0) {
    if (!kinds.empty()) kinds += ", ";
    kinds += std::to_string(counts.foreignRecords) + " foreign";
  }
  std::string summary = name_ + ": " + plural(records, "record");
  if (!kinds.empty()) summary += " (" + kinds + ")";
  summary += "\n";

  summary += name_ + ": " + plural(bySeverity_[0], "error") + ", " +
             plural(bySeverity_[1], "warning") + ", " +
             plural(bySeverity_[2], "note");
  std::string each;
  for (std::size_t i = 0; i < DIAGNOSTIC_COUNT; ++i) {
    if (found_[i] == 0) continue;
    if (!each.empty()) each += ", ";
    each += std::to_string(found_[i]) + " " +
            std::string(diagnosticInfo(static_cast<DiagnosticId>(i)).name);
  }
  if (!each.empty()) summary += " (" + each + ")";
  summary += "\n";
  if (counts.lfLines > 0) {
    summary +=
        name_ + ": " + plural(counts.lfLines, "line") + " end in LF alone\n";
  }
  output_(summary);
}

std::string formatReport(std::string_view name, const CheckResult& result,
                         const ReportOptions& options) {
  std::string report;
  ReportWriter writer(name, options,
                      [&](std::string_view text) { report += text; });
  for (const Diagnostic& d : result.diagnostics) writer.take(d);
  writer.finish(result.counts);
  return report;
}

std::string formatReport(std::string_view name, const CheckResult& result,
                         bool quiet) {
  ReportOptions options;
  options.quiet = quiet;
  return formatReport(name, result, options);
}

int checkStatus(const CheckResult& result) {
  for (const Diagnostic& d : result.diagnostics) {
    if (diagnosticInfo(d.id).severity == Severity::ERROR) return 1;
  }
  return 0;
}

}  // namespace tervix
