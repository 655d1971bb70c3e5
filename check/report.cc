// The report: the findings' lines and the summary.
#include "check/report.h"

#include <array>
#include <string>

namespace tervix {
namespace {

std::string plural(std::size_t count, std::string_view word) {
  return std::to_string(count) + " " + std::string(word) +
         (count == 1 ? "" : "s");
}

}  // namespace

std::string formatReport(std::string_view name, const CheckResult& result,
                         bool quiet) {
  std::string report;
  std::array<std::size_t, DIAGNOSTIC_COUNT> counts{};
  std::array<std::size_t, 3> bySeverity{};
  for (const Diagnostic& d : result.diagnostics) {
    const DiagnosticInfo& info = diagnosticInfo(d.id);
    ++counts[static_cast<std::size_t>(d.id)];
    ++bySeverity[static_cast<std::size_t>(info.severity)];
    if (quiet && info.severity != Severity::ERROR) continue;
    report += std::string(name) + ":" + std::to_string(d.line) + ":" +
              std::to_string(d.column) + ": " +
              std::string(severityName(info.severity)) + ": " + d.message +
              " [" + std::string(info.name) + "]\n";
  }
  if (quiet) return report;

  std::size_t records = result.foreignRecords;
  std::string kinds;
  for (std::size_t i = 0; i < KNOWN_TAGS.size(); ++i) {
    records += result.records[i];
    if (result.records[i] == 0) continue;
    if (!kinds.empty()) kinds += ", ";
    kinds +=
        std::to_string(result.records[i]) + " " + std::string(KNOWN_TAGS[i]);
  }
  if (result.foreignRecords > 0) {
    if (!kinds.empty()) kinds += ", ";
    kinds += std::to_string(result.foreignRecords) + " foreign";
  }
  report += std::string(name) + ": " + plural(records, "record");
  if (!kinds.empty()) report += " (" + kinds + ")";
  report += "\n";

  report += std::string(name) + ": " + plural(bySeverity[0], "error") + ", " +
            plural(bySeverity[1], "warning") + ", " +
            plural(bySeverity[2], "note");
  std::string each;
  for (std::size_t i = 0; i < DIAGNOSTIC_COUNT; ++i) {
    if (counts[i] == 0) continue;
    if (!each.empty()) each += ", ";
    each += std::to_string(counts[i]) + " " +
            std::string(diagnosticInfo(static_cast<DiagnosticId>(i)).name);
  }
  if (!each.empty()) report += " (" + each + ")";
  report += "\n";
  return report;
}

int checkStatus(const CheckResult& result) {
  for (const Diagnostic& d : result.diagnostics) {
    if (diagnosticInfo(d.id).severity == Severity::ERROR) return 1;
  }
  return 0;
}

}  // namespace tervix
