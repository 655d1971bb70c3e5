// The one stop of the program.
#include "driver/failure.h"

#include <array>
#include <cstdlib>
#include <utility>

#include "datafile/field_reader.h"
#include "listing/listing_writer.h"
#include "platform/platform.h"

namespace tervix {
namespace {

// The stop acts through these alone; the driver sets them.
Platform* failurePlatform = nullptr;
ListingWriter* openListing = nullptr;
FieldReader* openData = nullptr;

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
static_assert(MESSAGES.size() ==
              static_cast<std::size_t>(FailureKind::DEVICE_IO_ERROR) + 1);

void appendHex(std::string& text, std::uint16_t value) {
  constexpr char DIGITS[] = "0123456789ABCDEF";
  for (int shift = 12; shift >= 0; shift -= 4) {
    text += DIGITS[(value >> shift) & 0xF];
  }
}

}  // namespace

std::string_view messageText(FailureKind kind) {
  return MESSAGES[static_cast<std::size_t>(kind)];
}

std::string failureReport(FailureKind kind, FailureSite site) {
  std::string report = "\r\n";
  report += messageText(kind);
  // The module name is a field of eight characters.
  report += " in module TERVIX   at address ";
  appendHex(report, site.segment);
  report += ':';
  appendHex(report, site.offset);
  report += "\r\n";
  return report;
}

void setFailurePlatform(Platform* platform) { failurePlatform = platform; }

void setFailureFiles(ListingWriter* listing, FieldReader* data) {
  openListing = listing;
  openData = data;
}

void stopWithFailure(FailureKind kind, FailureSite site) {
  Platform& platform = *failurePlatform;
  platform.writeConsole(failureReport(kind, site));
  // Closing the listing writes what is still held back; when that fails, the
  // stop is entered once more with the new message, and the listing is no
  // longer ours to close.
  if (ListingWriter* listing = std::exchange(openListing, nullptr)) {
    listing->close();
  }
  if (FieldReader* data = std::exchange(openData, nullptr)) {
    data->close();
  }
  if (platform.isConsoleWatched()) {
    platform.writeConsole("\r\nHit any key to return to system");
    platform.waitForKey();
    platform.writeConsole("\r\n");
  }
  platform.endProgram(1);
  std::abort();  // endProgram does not return
}

}  // namespace tervix
