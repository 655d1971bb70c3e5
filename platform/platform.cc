// The defaults of the services a platform need not offer: they keep a run
// on one thread.
#include "platform/platform.h"

namespace tervix {

ReadResult Platform::readBytesAt(FileHandle, std::uint64_t, char*,
                                 std::size_t) {
  return {0, FailureKind::DEVICE_IO_ERROR};
}

std::optional<std::uint64_t> Platform::regularFileSize(FileHandle) {
  return std::nullopt;
}

unsigned Platform::availableCores() { return 1; }

std::optional<std::string> Platform::environmentValue(std::string_view) {
  return std::nullopt;
}

}  // namespace tervix
