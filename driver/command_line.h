// The command tail: the command text the option words are looked for in, and
// the two file names cut from it.
#ifndef TERVIX_DRIVER_COMMAND_LINE_H_
#define TERVIX_DRIVER_COMMAND_LINE_H_

#include <optional>
#include <string>
#include <string_view>

#include "base/failure.h"
#include "records/file_names.h"  // fileNameFault, systemFileName

namespace tervix {

constexpr std::string_view USAGE_LINE =
    "Uso:   TERVIX   PRN|arquivo-de-saida   [SIT] [BLO] [CIL] [MED] [POL] "
    "[AMO] [MRN] [SUS] [ANI] [DIR]   arquivo-dos-dados";

// The answer to --version.
constexpr std::string_view VERSION_LINE = "TERVIX " TERVIX_VERSION;

struct CommandLine {
  // The tail without leading and trailing blanks, a to z upper-cased.
  std::string commandText;
  // The first and the last word, in the letter case they were typed; empty
  // when the text holds no blank.
  std::string outputName;
  std::string dataFileName;
};

// True when the tail is empty or blanks only: the usage line is due.
bool isUsageRequest(std::string_view commandTail);

// Only the blank separates words; a TAB is part of a word.
CommandLine parseCommandTail(std::string_view commandTail);

// True for the printer's name, PRN in any letter case.
bool namesPrinter(std::string_view name);

}  // namespace tervix

#endif  // TERVIX_DRIVER_COMMAND_LINE_H_
