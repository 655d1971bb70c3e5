// Whole runs inside the test process.
#include "tests/run_in_memory.h"

#include "base/failure.h"
#include "driver/run.h"

namespace tervix {

// Runs the program inside the test process and turns its ending, console and listing into a
// RunOutcome. The run may go through a wrapper, but results are read from the memory platform
// behind it. The other functions prepare fuzz inputs and text for comparison.
RunOutcome runOn(MemoryPlatform& platform, std::string_view commandTail) {
  return runOn(platform, commandTail, platform);
}

RunOutcome runOn(MemoryPlatform& platform, std::string_view commandTail,
                 Platform& through) {
  RunOutcome outcome;
  try {
    runProgram(through, commandTail);
  } catch (const ProgramEnded& ended) {
    // Without a ProgramEnded the status stays -1.
    outcome.status = ended.status;
  }
  outcome.console = platform.console;
  std::string_view tail = commandTail;
  // For a blank tail the search gives npos, and the minimum then removes everything.
  tail.remove_prefix(std::min(tail.find_first_not_of(' '), tail.size()));
  std::string_view output = tail.substr(0, tail.find(' '));
  if (output.size() == 3 && (output[0] | 0x20) == 'p' &&
      (output[1] | 0x20) == 'r' && (output[2] | 0x20) == 'n') {
    outcome.listing = platform.printed;
  } else if (auto file = platform.files.find(output);
             file != platform.files.end()) {
    outcome.listing = file->second;
  }
  return outcome;
}

std::string reportText(std::string_view message, std::string_view address) {
  return "\r\n" + std::string(message) + " in module TERVIX   at address " +
         std::string(address) + "\r\n";
}

std::string visible(std::string_view bytes) {
  std::string shown;
  for (char c : bytes) {
    if (c == '\r') {
      shown += "\\r";
    } else if (c == '\n') {
      // Keeps a real line break, so differences appear line by line.
      shown += "\\n\n";
    } else {
      shown += c;
    }
  }
  return shown;
}

FuzzRun fuzzRunOf(std::string_view input) {
  std::size_t split = input.find('\n');
  std::string_view options =
      split == std::string_view::npos ? input : input.substr(0, split);
  FuzzRun run;
  // A view into `input`, which must outlive the result.
  run.data = split == std::string_view::npos ? "" : input.substr(split + 1);
  run.commandTail = "SAIDA.LST ";
  for (char c : options.substr(0, 64)) {
    if (c != ' ' && c >= 33 && c < 127) run.commandTail += c;
  }
  run.commandTail += " DADOS.DAT";
  return run;
}

}  // namespace tervix
