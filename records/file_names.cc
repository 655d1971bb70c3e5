// File names as tervix takes them.
#include "records/file_names.h"

namespace tervix {
namespace {

bool isLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

std::optional<FailureKind> fileNameFault(std::string_view name) {
  if (name.empty()) return FailureKind::BAD_FILE_NAME_OR_NUMBER;
  for (std::size_t i = 0; i < name.size(); ++i) {
    auto c = static_cast<unsigned char>(name[i]);
    bool driveColon = c == ':' && i == 1 && isLetter(name[0]);
    if (c < 32 || (c == ':' && !driveColon) ||
        std::string_view("\"+,;<=>[]|*?").find(char(c)) !=
            std::string_view::npos) {
      return FailureKind::BAD_FILE_NAME;
    }
  }
  // A drive letter names a unit this system does not have.
  if (name.size() >= 2 && name[1] == ':')
    return FailureKind::DEVICE_UNAVAILABLE;
  return std::nullopt;
}

std::string systemFileName(std::string_view name) {
  std::string spelled(name);
  for (char& c : spelled) {
    if (c == '\\') c = '/';
  }
  return spelled;
}

}  // namespace tervix
