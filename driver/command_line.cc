// The command tail.
#include "driver/command_line.h"

#include "base/ascii.h"

namespace tervix {
namespace {

bool isLetter(char c) { return asciiUpper(c) >= 'A' && asciiUpper(c) <= 'Z'; }

}  // namespace

bool isUsageRequest(std::string_view commandTail) {
  return commandTail.find_first_not_of(' ') == std::string_view::npos;
}

CommandLine parseCommandTail(std::string_view commandTail) {
  std::size_t first = commandTail.find_first_not_of(' ');
  std::size_t last = commandTail.find_last_not_of(' ');
  std::string_view trimmed =
      first == std::string_view::npos
          ? std::string_view()
          : commandTail.substr(first, last - first + 1);

  CommandLine line;
  line.commandText.reserve(trimmed.size());
  for (char c : trimmed) line.commandText += asciiUpper(c);

  // The names are cut from the same places as in the command text, but keep
  // the case they were typed in: file systems here tell the cases apart.
  std::size_t lastBlank = trimmed.rfind(' ');
  if (lastBlank != std::string_view::npos) {
    line.dataFileName = trimmed.substr(lastBlank + 1);
    line.outputName = trimmed.substr(0, trimmed.find(' '));
  }
  return line;
}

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
  if (name.size() >= 2 && name[1] == ':') return FailureKind::DEVICE_UNAVAILABLE;
  return std::nullopt;
}

std::string systemFileName(std::string_view name) {
  std::string spelled(name);
  for (char& c : spelled) {
    if (c == '\\') c = '/';
  }
  return spelled;
}

bool namesPrinter(std::string_view name) {
  return name.size() == 3 && asciiUpper(name[0]) == 'P' &&
         asciiUpper(name[1]) == 'R' && asciiUpper(name[2]) == 'N';
}

}  // namespace tervix
