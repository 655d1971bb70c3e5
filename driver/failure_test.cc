#include "driver/failure.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "platform/memory_platform.h"
#include "tests/run_in_memory.h"

namespace tervix {
namespace {

TEST(FailureReport, LayoutByteForByte) {
  EXPECT_EQ(failureReport(FailureKind::FILE_NOT_FOUND, {0x1000, 0x0010}),
            "\r\nFile not found in module TERVIX   at address 1000:0010\r\n");
  EXPECT_EQ(failureReport(FailureKind::DEVICE_IO_ERROR, {0xABCD, 0x00EF}),
            "\r\nDevice I/O error in module TERVIX   at address ABCD:00EF\r\n");
}

TEST(FailureReport, EveryMessageAsWritten) {
  const std::pair<FailureKind, std::string_view> messages[] = {
      {FailureKind::INPUT_PAST_END_OF_FILE, "Input past end of file"},
      {FailureKind::OVERFLOW, "Overflow"},
      {FailureKind::DIVISION_BY_ZERO, "Division by zero"},
      {FailureKind::ILLEGAL_FUNCTION_CALL, "Illegal function call"},
      {FailureKind::TYPE_MISMATCH, "Type mismatch"},
      {FailureKind::OUT_OF_STRING_SPACE, "Out of string space"},
      {FailureKind::BAD_FILE_NAME_OR_NUMBER, "Bad file name or number"},
      {FailureKind::BAD_FILE_NAME, "Bad file name"},
      {FailureKind::FILE_NOT_FOUND, "File not found"},
      {FailureKind::PATH_NOT_FOUND, "Path not found"},
      {FailureKind::FILE_ALREADY_OPEN, "File already open"},
      {FailureKind::PATH_FILE_ACCESS_ERROR, "Path/File access error"},
      {FailureKind::PERMISSION_DENIED, "Permission denied"},
      {FailureKind::TOO_MANY_FILES, "Too many files"},
      {FailureKind::DISK_FULL, "Disk full"},
      {FailureKind::DISK_NOT_READY, "Disk not ready"},
      {FailureKind::DISK_MEDIA_ERROR, "Disk-media error"},
      {FailureKind::DEVICE_UNAVAILABLE, "Device unavailable"},
      {FailureKind::OUT_OF_PAPER, "Out of paper"},
      {FailureKind::DEVICE_TIMEOUT, "Device timeout"},
      {FailureKind::DEVICE_FAULT, "Device fault"},
      {FailureKind::DEVICE_IO_ERROR, "Device I/O error"},
  };
  for (const auto& [kind, text] : messages) EXPECT_EQ(messageText(kind), text);
}

TEST(FailureSites, EachPlaceHasItsOwnLocation) {
  std::set<std::pair<int, int>> seen;
  for (FailureSite site : sites::ALL) {
    EXPECT_TRUE(seen.insert({site.segment, site.offset}).second)
        << std::hex << site.segment << ":" << site.offset;
  }
}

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

TEST(StopWithFailure, FailureAtTheCloseIsReportedAfterTheFirst) {
  MemoryPlatform platform;
  platform.watched = true;
  platform.files["DADOS.DAT"] = "COL,X7,3,TITULO\r\nCOL,X8";
  platform.closeFailure = FailureKind::DISK_FULL;
  RunOutcome outcome = runOn(platform, "SAIDA.LST DADOS.DAT");
  EXPECT_EQ(visible(outcome.console),
            visible("\r\nInput past end of file in module TERVIX   at address "
                    "1100:0040\r\n"
                    "\r\nDisk full in module TERVIX   at address 3000:0020\r\n"
                    "\r\nHit any key to return to system\r\n"));
  EXPECT_EQ(platform.keysAwaited, 1);
  EXPECT_EQ(outcome.listing, "\"COLECAO\" \"X7\" \"TITULO\"\r\n");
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

TEST(StartUp, HelpWordAmongOthersIsAName) {
  RunOutcome outcome = runInMemory("--help DADOS.DAT", "COL,A,1,T\r\n");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.listing, "\"COLECAO\" \"A\" \"T\"\r\n");
}

}  // namespace
}  // namespace tervix
