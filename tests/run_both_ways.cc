// Whole runs in memory, each repeated through the built program, so that
// every whole-run case also shows what the program itself does.
#include <gtest/gtest.h>
#include <string>

#include "tests/program_runner.h"
#include "tests/run_in_memory.h"

namespace tervix {

RunOutcome runInMemory(std::string_view commandTail, std::string_view data) {
  MemoryPlatform platform;
  platform.files["DADOS.DAT"] = std::string(data);
  RunOutcome inMemory = runOn(platform, commandTail);

  std::string_view tail = commandTail;
  tail.remove_prefix(std::min(tail.find_first_not_of(' '), tail.size()));
  std::string output(tail.substr(0, tail.find(' ')));
  // The printer is the system spooler and a name with a directory needs
  // that directory: those runs stay in memory.
  bool printer = output.size() == 3 && (output[0] | 0x20) == 'p' &&
                 (output[1] | 0x20) == 'r' && (output[2] | 0x20) == 'n';
  if (printer || output.empty() ||
      output.find_first_of("/\\") != std::string::npos) {
    return inMemory;
  }

  ScratchDirectory directory;
  directory.write("DADOS.DAT", data);
  ProgramOutcome program =
      runTervix({std::string(commandTail)}, directory.path());
  EXPECT_EQ(program.status, inMemory.status) << "the built program differs";
  EXPECT_EQ(visible(program.console), visible(inMemory.console))
      << "the built program differs";
  EXPECT_EQ(visible(directory.read(output)), visible(inMemory.listing))
      << "the built program differs";
  return inMemory;
}

}  // namespace tervix
