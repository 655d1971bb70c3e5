// The --help text: each diagnostic is shown with its example checked on the
// spot, so the text cannot drift from what the checker says.
#include "check/help.h"

#include "check/checker.h"
#include "check/diagnostics.h"
#include "check/report.h"

namespace tervix {
namespace {

// The explanation folded to lines of at most 72 characters, indented.
std::string folded(std::string_view text, std::string_view indent) {
  // Words are taken one at a time, and the line in hand grows until the next word no longer fits.
  // Empty text still gives one line, the indent alone.
  std::string out;
  std::string line(indent);
  while (!text.empty()) {
    std::size_t space = text.find(' ');
    std::string_view word = text.substr(0, space);
    // The last word has no space behind it: npos + 1 would wrap to 0, remove nothing and keep the
    // loop from ever ending.
    text.remove_prefix(space == std::string_view::npos ? text.size()
                                                       : space + 1);
    // The limit of 76 counts the indent and the joining space. With an indent of 6 and a line of
    // 70, a word of 5 fits (70 + 1 + 5 = 76) and one of 6 starts a new line. A line with no word
    // yet is not broken off, so an overlong word stands uncut on its own line.
    if (line.size() > indent.size() && line.size() + 1 + word.size() > 76) {
      out += line + "\n";
      line = indent;
    }
    if (line.size() > indent.size()) line += ' ';
    line += word;
  }
  // The loop writes a line only when the next word overflows it, so the last one is still in hand
  // here.
  return out + line + "\n";
}

}  // namespace

std::string helpText() {
  std::string text = std::string(USAGE) + "\n\n";
  // The literals are joined with nothing between them, so each piece but the last must end in a
  // space, or two words run together.
  text += folded(
      "Reads DATAFILE as tervix reads it, record by record with the same "
      "field reader and record readers, and reports what would make its "
      "listing differ from what was meant. Each finding is one line, "
      "NAME:LINE:COLUMN: SEVERITY: MESSAGE [DIAGNOSTIC], where LINE and "
      "COLUMN count from 1, in bytes, lines ending at LF. The findings come "
      "in the order of their positions; then two summary lines give the "
      "records read by tag and the findings by severity and by diagnostic.",
      "");
  text += "\n";
  text += folded(
      "An error is a place where tervix stops, for some command line: the "
      "message names the option words under which it does when not every "
      "command line stops there. A warning means the listing will likely not "
      "be what the file's author meant; a note is a rule applied as "
      "designed.",
      "");
  text += "\n";
  text += folded(
      "--quiet (-q) prints only the findings that count for the exit status, "
      "without the summary. --strict makes warnings count, as errors do. "
      "--ignore NAME[,NAME...] leaves out the diagnostics named, --only "
      "NAME[,NAME...] reports those alone. --max-findings N prints at most N "
      "findings of each diagnostic, then one line saying how many more. Exit "
      "status: 0 when nothing counts, 1 when something does, 2 when DATAFILE "
      "cannot be read, the report cannot be written or the command line is "
      "wrong. Before listing: tervix-check --strict --quiet DADOS.DAT && "
      "tervix SAIDA.LST SIT MED DADOS.DAT",
      "");
  text += "\n";
  text += folded(
      "Environment: TERVIX_JOBS=N checks a data file of more than a megabyte "
      "on N threads (at most 8; by default on every processor, up to 8); "
      "TERVIX_JOBS=1 checks on one. The report is the same either way.",
      "");
  text += "\nDiagnostics:\n";
  // The cast relies on the DiagnosticId values running from 0 to DIAGNOSTIC_COUNT - 1 without a
  // gap.
  for (std::size_t i = 0; i < DIAGNOSTIC_COUNT; ++i) {
    const DiagnosticInfo& info = diagnosticInfo(static_cast<DiagnosticId>(i));
    text += "\n  " + std::string(info.name) + " (" +
            std::string(severityName(info.severity)) + ")\n";
    text += folded(info.explanation, "      ");
    // Some cases need more bytes than an example can show.
    if (info.example.empty()) continue;
    text += "      Example, the file EX.DAT holding \"" +
            quotedText(info.example, 200) + "\":\n";
    CheckResult result = checkData(info.example);
    std::string report = formatReport("EX.DAT", result, false);
    // The findings of the example, without its summary.
    std::size_t start = 0;
    for (std::size_t end; (end = report.find('\n', start)) != std::string::npos;
         start = end + 1) {
      std::string_view line(report.data() + start, end - start);
      // "EX.DAT:" has 7 characters, so line[7] is the first behind the colon: a digit there begins
      // a finding's line number. The prefix must stay the same as the name given to formatReport,
      // or no finding is shown.
      if (line.starts_with("EX.DAT:") && line[7] >= '0' && line[7] <= '9') {
        text += "        " + std::string(line) + "\n";
      }
    }
  }
  return text;
}

}  // namespace tervix
