// The command tail.
#include "driver/command_line.h"

namespace tervix {
namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

}  // namespace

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
  for (char c : trimmed) line.commandText += upper(c);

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
  return name.size() == 3 && upper(name[0]) == 'P' && upper(name[1]) == 'R' &&
         upper(name[2]) == 'N';
}

}  // namespace tervix
