// The messages of the failures and their console report.
#include "base/failure.h"

#include <array>

namespace tervix {
namespace {

// Indexed by the value of FailureKind, so the order must be that of the enumerators: OVERFLOW is 1
// and finds "Overflow".
constexpr std::array<std::string_view, 22> MESSAGES = {
    "Input past end of file",
    "Overflow",
    "Division by zero",
    "Illegal function call",
    "Type mismatch",
    "Out of string space",
    "Bad file name or number",
    "Bad file name",
    "File not found",
    "Path not found",
    "File already open",
    "Path/File access error",
    "Permission denied",
    "Too many files",
    "Disk full",
    "Disk not ready",
    "Disk-media error",
    "Device unavailable",
    "Out of paper",
    "Device timeout",
    "Device fault",
    "Device I/O error",
};
// The last kind is 21, so 22 messages are needed. A kind added without its message does not
// compile; two messages in the wrong order do, and only the test tells.
static_assert(MESSAGES.size() ==
              static_cast<std::size_t>(FailureKind::DEVICE_IO_ERROR) + 1);

void appendHex(std::string& text, std::uint16_t value) {
  constexpr char DIGITS[] = "0123456789ABCDEF";
  // Four bits at a time from the top, with no zero skipped, so the width is always four: 0x00EF
  // gives 00EF.
  for (int shift = 12; shift >= 0; shift -= 4) {
    text += DIGITS[(value >> shift) & 0xF];
  }
}

}  // namespace

std::string_view messageText(FailureKind kind) {
  return MESSAGES[static_cast<std::size_t>(kind)];
}

std::string failureReport(Failure failure) {
  std::string report = "\r\n";
  report += messageText(failure.kind);
  // The module name is a field of eight characters.
  report += " in module TERVIX   at address ";
  appendHex(report, failure.site.segment);
  report += ':';
  appendHex(report, failure.site.offset);
  report += "\r\n";
  return report;
}

}  // namespace tervix
