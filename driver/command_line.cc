// The command tail.
#include "driver/command_line.h"

#include "base/ascii.h"

namespace tervix {
namespace {}  // namespace

bool isUsageRequest(std::string_view commandTail) {
  return commandTail.find_first_not_of(' ') == std::string_view::npos;
}

CommandLine parseCommandTail(std::string_view commandTail) {
  std::size_t first = commandTail.find_first_not_of(' ');
  std::size_t last = commandTail.find_last_not_of(' ');
  std::string_view trimmed = first == std::string_view::npos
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

bool namesPrinter(std::string_view name) {
  return name.size() == 3 && asciiUpper(name[0]) == 'P' &&
         asciiUpper(name[1]) == 'R' && asciiUpper(name[2]) == 'N';
}

}  // namespace tervix
