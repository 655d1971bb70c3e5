// What the checker can report about a data file: each diagnostic's name,
// severity, explanation and example, and one finding at a byte offset.
#ifndef TERVIX_CHECK_DIAGNOSTICS_H_
#define TERVIX_CHECK_DIAGNOSTICS_H_

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/failure.h"
#include "records/listers.h"

namespace tervix {

enum class Severity { ERROR, WARNING, NOTE };

// In the order the summary and --help list them.
enum class DiagnosticId {
  CUT_SHORT,
  RUN_STOPS,
  ENDLESS_NULS,
  LF_LINE_END,
  BYTE_ORDER_MARK,
  FOREIGN_SEPARATOR,
  EOF_CHARACTER,
  QUOTE_SPANS_LINES,
  RECORD_SPANS_LINES,
  EXTRA_FIELDS,
  FOREIGN_TAG,
  FOREIGN_TAG_DROPS_LINE,
  LEADING_COMMA,
  DEGREE_WITHOUT_COMMA,
  EMPTY_DEGREE_FIELD,
  SIGN_LOST,
  BLANK_IN_DEGREES,
  NOT_A_NUMBER,
  TEXT_BEHIND_NUMBER,
  BLANK_IN_NUMBER,
  TYPE_MARK,
  BASED_NUMBER,
  OUT_OF_RANGE,
  COMPASS_DISAGREE,
  COMPASS_MISSING,
  BOTH_COMPASS_MISSING,
  NO_COLLECTION,
  MEAN_BEFORE_SITE,
  BEFORE_ORIENTATION,
  VERTICAL_DIRECTION,
  POLE_LONGITUDE_MEANINGLESS,
};
constexpr std::size_t DIAGNOSTIC_COUNT =
    static_cast<std::size_t>(DiagnosticId::POLE_LONGITUDE_MEANINGLESS) + 1;

struct DiagnosticInfo {
  DiagnosticId id;
  std::string_view name;  // shown in brackets behind each finding
  Severity severity;
  std::string_view explanation;
  // A small data file that gives the diagnostic, for --help.
  std::string_view example;
};

const DiagnosticInfo& diagnosticInfo(DiagnosticId id);

// "error", "warning" or "note".
std::string_view severityName(Severity severity);

// The option words of a command line, one bit per word in OptionWord order.
using OptionMask = std::uint16_t;
constexpr std::size_t OPTION_MASK_COUNT = std::size_t{1} << OPTION_WORD_COUNT;
// A set of command lines, told apart by the option words they hold.
using CommandLines = std::bitset<OPTION_MASK_COUNT>;

// Where tervix stops, for an error: with which failure, how many bytes of
// the data file it had consumed, and under which command lines.
struct StopFacts {
  Failure failure;
  std::uint64_t position = 0;
  CommandLines lines;
};

// One finding: where in the data file it points, and what it says the
// listing program will do with the data there.
struct Diagnostic {
  std::uint64_t offset;
  DiagnosticId id;
  std::string message;
  // The offset's line and column, from 1, in bytes; lines end at LF.
  std::uint64_t line = 1;
  std::uint64_t column = 1;
  std::optional<StopFacts> stop;  // for an error
};

// The bytes as a finding quotes them: printable ASCII as it is, a double
// quote and a backslash behind a backslash, TAB, CR, LF and NUL as \t, \r,
// \n and \0, other bytes as \xNN; at most `limit` bytes, then "...".
std::string quotedText(std::string_view bytes, std::size_t limit = 40);
// The same, appended to `text`.
void appendQuotedText(std::string& text, std::string_view bytes,
                      std::size_t limit = 40);

}  // namespace tervix

#endif  // TERVIX_CHECK_DIAGNOSTICS_H_
