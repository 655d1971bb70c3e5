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

// Only a count of 1 goes without the s: 0 gives "0 errors".
std::string plural(std::uint64_t count, std::string_view word) {
  return std::to_string(count) + " " + std::string(word) +
         (count == 1 ? "" : "s");
}

// The most a finding's line takes: the name, two numbers, the severity,
// the message, the diagnostic's name and the nine bytes of punctuation
// between them.
constexpr std::size_t DIGITS = 20;
std::size_t lineRoom(std::string_view name, const Diagnostic& finding,
                     const DiagnosticInfo& info) {
  return name.size() + 2 * DIGITS + severityName(info.severity).size() +
         finding.message.size() + info.name.size() + 9;
}

// Writes the finding's line at `at`, which has lineRoom bytes; gives its end.
char* writeLine(char* at, std::string_view name, const Diagnostic& finding,
                const DiagnosticInfo& info) {
  // Captures `at` by reference, so each piece starts where the last one ended.
  auto put = [&](std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    at += text.size();
  };
  put(name);
  *at++ = ':';
  // to_chars writes no terminator, and its ptr is the byte behind the last digit, where the next
  // piece goes.
  at = std::to_chars(at, at + DIGITS, finding.line).ptr;
  *at++ = ':';
  at = std::to_chars(at, at + DIGITS, finding.column).ptr;
  put(": ");
  put(severityName(info.severity));
  put(": ");
  put(finding.message);
  put(" [");
  put(info.name);
  put("]\n");
  return at;
}

}  // namespace

ReportWriter::ReportWriter(std::string_view name, const ReportOptions& options,
                           Output output)
    : name_(name), options_(options), output_(std::move(output)) {}

// Must run before anything is handed to output_ directly, or the lines still held would come out
// after it. The buffer keeps its size; only the count of bytes in use goes back to zero.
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
  // Counted before the quiet and maxFindings tests, because finish needs the findings that are not
  // printed too. With maxFindings 2, the third finding has earlier 2 and gets no line, and finish
  // reports 1 more.
  std::uint64_t earlier = found_[id]++;
  ++bySeverity_[static_cast<std::size_t>(info.severity)];
  if (counts(info.severity)) ++counted_;
  if (options_.quiet && !counts(info.severity)) return;
  if (earlier >= options_.maxFindings) return;
  const std::size_t most = lineRoom(name_, finding, info);
  // The buffer starts empty, so the first line makes it 32768 bytes long. The flush comes first
  // because the resize may also shrink a buffer that a longer line had stretched.
  if (unwrittenSize_ + most > unwritten_.size()) {
    flush();
    unwritten_.resize(std::max(OUTPUT_PIECE, most));
  }
  char* const start = unwritten_.data() + unwrittenSize_;
  // Moves on by the bytes really written, not by the room asked for, so the lines stand without
  // gaps.
  unwrittenSize_ +=
      static_cast<std::size_t>(writeLine(start, name_, finding, info) - start);
}

void ReportWriter::takeStretch(const StretchReport& stretch) {
  const std::string_view lines(stretch.lines_.data(), stretch.size_);
  // The index is empty when there is no bound on the findings, or when no line was kept; the lines
  // then need no choosing and go out in one piece.
  if (stretch.index_.empty()) {
    flush();
    if (!lines.empty()) output_(lines);
  } else {
    // Only the lines within --max-findings of all taken before.
    std::size_t at = 0;
    for (const StretchReport::Line& line : stretch.index_) {
      // `earlier` counts within the stretch, found_ before it. With maxFindings 5 and 3 found
      // before, the stretch's lines with earlier 0 and 1 are printed, and the one with 2 is not.
      if (found_[line.id] + line.earlier < options_.maxFindings) {
        flush();
        output_(lines.substr(at, line.length));
      }
      at += line.length;
    }
  }
  // Added only after the loop above, which compares with the counts as they stood before this
  // stretch.
  for (std::size_t i = 0; i < DIAGNOSTIC_COUNT; ++i) {
    found_[i] += stretch.found_[i];
  }
  for (std::size_t i = 0; i < bySeverity_.size(); ++i) {
    bySeverity_[i] += stretch.bySeverity_[i];
  }
  counted_ += stretch.counted_;
}

// Keeps pointers to the writer's name and options, so the writer must outlive this report and stay
// in place. Bytes already in `memory` do no harm, as size_ starts at 0 and lines are written over
// them.
StretchReport::StretchReport(const ReportWriter& writer, std::string memory,
                             std::size_t cap)
    : name_(&writer.name()),
      options_(&writer.options()),
      lines_(std::move(memory)),
      cap_(cap) {
  // Reserved whole, so that growing never copies (nor leaves the memory of
  // a copy behind); only the pages written are taken.
  lines_.reserve(cap_);
}

// The space left free is the headroom or a quarter of the cap, whichever is less. With a cap of
// 32768 that is 8192 bytes, so the answer turns true at 24577 bytes.
bool StretchReport::nearlyFull() const {
  return size_ + std::min(STRETCH_REPORT_HEADROOM, cap_ / 4) > cap_;
}

// Follows the steps of ReportWriter::take, and the two must stay alike for takeStretch to give the
// same report. The counts go on after an overflow; only the lines stop.
void StretchReport::take(const Diagnostic& finding) {
  ++taken_;
  const auto id = static_cast<std::size_t>(finding.id);
  if (!options_->selected[id]) return;
  const DiagnosticInfo& info = diagnosticInfo(finding.id);
  std::uint64_t earlier = found_[id]++;
  const bool counts = info.severity == Severity::ERROR ||
                      (options_->strict && info.severity == Severity::WARNING);
  ++bySeverity_[static_cast<std::size_t>(info.severity)];
  if (counts) ++counted_;
  if (options_->quiet && !counts) return;
  // Beyond the bound in this stretch alone: beyond it in the report too.
  if (earlier >= options_->maxFindings || overflowed_) return;
  const std::size_t most = lineRoom(*name_, finding, info);
  // Tested with the room asked for, so this can happen a little before the cap is reached. No
  // later line is kept, even a shorter one that would fit, so the lines have no hole in the
  // middle.
  if (size_ + most > cap_) {
    overflowed_ = true;
    return;
  }
  // Stays within the reserved cap, so the memory does not move. The size may run ahead of size_,
  // which alone says where the lines end.
  if (size_ + most > lines_.size()) lines_.resize(size_ + most);
  char* const start = lines_.data() + size_;
  const auto length =
      static_cast<std::size_t>(writeLine(start, *name_, finding, info) - start);
  size_ += length;
  // takeStretch needs the length of each line to cut out those beyond the bound; without a bound
  // it never cuts.
  if (options_->maxFindings != UINT64_MAX) {
    index_.push_back({id, earlier, length});
  }
}

void ReportWriter::finish(const RecordCounts& counts) {
  for (std::size_t i = 0; i < DIAGNOSTIC_COUNT; ++i) {
    const DiagnosticInfo& info = diagnosticInfo(static_cast<DiagnosticId>(i));
    // These findings were held back by quiet, not by the bound, so no line speaks of them.
    if (options_.quiet && !this->counts(info.severity)) continue;
    // With 12 found and a bound of 10, the line says 2 more.
    if (found_[i] <= options_.maxFindings) continue;
    flush();
    output_(name_ + ": " + std::to_string(found_[i] - options_.maxFindings) +
            " more " + std::string(info.name) + " not shown (--max-findings " +
            std::to_string(options_.maxFindings) + ")\n");
  }
  // Stands before the quiet return, or the last lines held in the buffer would be lost.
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

  // Relies on Severity numbering errors 0, warnings 1 and notes 2, since take uses the severity as
  // the index.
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

// finish has to follow the last take, as lines may wait in the writer's buffer until then.
std::string formatReport(std::string_view name, const CheckResult& result,
                         const ReportOptions& options) {
  std::string report;
  ReportWriter writer(name, options,
                      [&](std::string_view text) { report += text; });
  for (const Diagnostic& d : result.diagnostics) writer.take(d);
  writer.finish(result.counts);
  return report;
}

// strict keeps its default of false, so quiet leaves the errors alone.
std::string formatReport(std::string_view name, const CheckResult& result,
                         bool quiet) {
  ReportOptions options;
  options.quiet = quiet;
  return formatReport(name, result, options);
}

// Looks at the errors alone: unlike ReportWriter::status, it knows neither strict nor the selected
// diagnostics.
int checkStatus(const CheckResult& result) {
  for (const Diagnostic& d : result.diagnostics) {
    if (diagnosticInfo(d.id).severity == Severity::ERROR) return 1;
  }
  return 0;
}

}  // namespace tervix
