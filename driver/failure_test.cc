/*
 * Runs the whole program on a platform held in memory and compares its console bytes, exit status
 * and listing. Each test prepares a MemoryPlatform, hands it to runOn with a command tail, and
 * reads the result from the RunOutcome and from the platform's own counters. A FaultyPlatform
 * wrapped around it makes a chosen operation fail.
 */
#include <gtest/gtest.h>
#include <utility>

#include "driver/program_stop.h"
#include "platform/memory_platform.h"
#include "tests/faulty_platform.h"
#include "tests/run_in_memory.h"

namespace tervix {
namespace {

// No DADOS.DAT is put on the platform, so the run fails at opening it.
TEST(StopWithFailure, PromptsForAKeyOnlyWhenWatched) {
  for (bool watched : {false, true}) {
    MemoryPlatform platform;
    platform.watched = watched;
    RunOutcome outcome = runOn(platform, "SAIDA.LST DADOS.DAT");
    std::string expected =
        "\r\nFile not found in module TERVIX   at address 1000:0010\r\n";
    if (watched) expected += "\r\nHit any key to return to system\r\n";
    EXPECT_EQ(outcome.console, expected);
    EXPECT_EQ(platform.keysAwaited, watched ? 1 : 0);
    EXPECT_EQ(outcome.status, 1);
  }
}

// The second record ends after X8, which raises the first failure. Its report is written before
// the listing is closed; that close fails and enters the stop again. The listing pointer was
// already cleared, so the second pass goes on to the data file and the prompt, which therefore
// appears once, behind both reports.
TEST(StopWithFailure, FailureAtTheCloseIsReportedAfterTheFirst) {
  MemoryPlatform platform;
  platform.watched = true;
  platform.files["DADOS.DAT"] = "COL,X7,3,TITULO\r\nCOL,X8";
  FaultyPlatform faults(platform);
  faults.closeFailure = FailureKind::DISK_FULL;
  RunOutcome outcome = runOn(platform, "SAIDA.LST DADOS.DAT", faults);
  EXPECT_EQ(visible(outcome.console),
            visible("\r\nInput past end of file in module TERVIX   at address "
                    "1100:0040\r\n"
                    "\r\nDisk full in module TERVIX   at address 3000:0020\r\n"
                    "\r\nHit any key to return to system\r\n"));
  EXPECT_EQ(platform.keysAwaited, 1);
  EXPECT_EQ(outcome.listing, "\"COLECAO\" \"X7\" \"TITULO\"\r\n");
  // Both handles are gone, even though closing the listing reported a failure.
  EXPECT_EQ(platform.openHandles(), 0u);
}

TEST(StartUp, UsageLineAndVersionTouchNoFile) {
  const std::string usage =
      "Uso:   TERVIX   PRN|arquivo-de-saida   [SIT] [BLO] [CIL] [MED] [POL] "
      "[AMO] [MRN] [SUS] [ANI] [DIR]   arquivo-dos-dados\r\n";
  const std::pair<std::string_view, std::string> cases[] = {
      {"", usage},
      {"   ", usage},
      {"--version", "TERVIX " TERVIX_VERSION "\r\n"},
  };
  for (const auto& [tail, console] : cases) {
    SCOPED_TRACE(tail);
    MemoryPlatform platform;
    RunOutcome outcome = runOn(platform, tail);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.console, console);
    EXPECT_TRUE(platform.files.empty());
  }
}

// Here --help is the output file's name, so the run lists the COL record into it.
TEST(StartUp, HelpWordAmongOthersIsAName) {
  RunOutcome outcome = runInMemory("--help DADOS.DAT", "COL,A,1,T\r\n");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.listing, "\"COLECAO\" \"A\" \"T\"\r\n");
}

}  // namespace
}  // namespace tervix
