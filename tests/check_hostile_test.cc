// Hostile data files through the built tervix-check: whatever the file
// holds and however many findings it gives, the check ends with its report
// in bounded memory.
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

#include "tests/program_runner.h"

namespace tervix {
namespace {

constexpr long MEMORY_LIMIT_KIB = 16 * 1024;

// The checker is built with the same flags as this test. Under the
// sanitizers its runtime's own memory and the slowed-down runs of these
// sizes say nothing of the checker's bound.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED_BUILD = true;
#else
constexpr bool SANITIZED_BUILD = false;
#endif

std::string repeated(std::string_view piece, std::size_t count) {
  std::string bytes;
  bytes.reserve(piece.size() * count);
  for (std::size_t i = 0; i < count; ++i) bytes += piece;
  return bytes;
}

struct CheckHostileCase {
  std::string name;
  // Makes the data file "D.DAT" in the folder, or gives the shell command
  // that streams it into the checker's standard input.
  std::function<void(const ScratchDirectory&)> write;
  std::string stream;
  int status;
  std::string lastLines;  // the report ends with these

  friend void PrintTo(const CheckHostileCase& c, std::ostream* out) {
    *out << c.name;
  }
};

std::vector<CheckHostileCase> hostileCases() {
  auto file = [](std::function<std::string()> bytes) {
    return [bytes](const ScratchDirectory& d) { d.write("D.DAT", bytes()); };
  };
  return {
      {"ThreeMillionFindings",
       file([] { return repeated("XYZ,1\r\n", 3'000'000); }), "", 0,
       "D.DAT: 2999999 more foreign-tag not shown (--max-findings 1)\n"
       "D.DAT: 3000000 records (3000000 foreign)\n"
       "D.DAT: 0 errors, 3000000 warnings, 0 notes (3000000 foreign-tag)\n"},
      {"EmptySiteRecords",
       file([] { return repeated("SIT,,,,,,,,,,,,\r\n", 500'000); }), "", 0,
       "D.DAT: 250000 records (250000 SIT)\n"
       "D.DAT: 0 errors, 3500000 warnings, 0 notes (250000 "
       "record-spans-lines, 250000 extra-fields, 500000 empty-degree-field, "
       "2500000 not-a-number)\n"},
      {"CommasStreamed64MB", nullptr,
       "head -c 67108864 /dev/zero | tr '\\0' ','", 0,
       "D.DAT: 0 records\nD.DAT: 0 errors, 0 warnings, 0 notes\n"},
      {"DevZero", nullptr, "cat /dev/zero", 1,
       "D.DAT: 0 records\n"
       "D.DAT: 1 error, 0 warnings, 0 notes (1 endless-nuls)\n"},
      {"SparseGigabyteOfNuls",
       [](const ScratchDirectory& d) {
         d.write("D.DAT", "COL,X7,3,");
         std::filesystem::resize_file(d.path() + "/D.DAT",
                                      std::uintmax_t{1} << 30);
       },
       "", 1,
       "D.DAT: 0 records\n"
       "D.DAT: 1 error, 0 warnings, 0 notes (1 endless-nuls)\n"},
      {"Blanks100MB", file([] { return std::string(100 << 20, ' '); }), "", 1,
       "D.DAT: 0 records\n"
       "D.DAT: 1 error, 0 warnings, 0 notes (1 cut-short)\n"},
      {"NoCommaNoLineEnd100MB",
       file([] { return std::string(100 << 20, 'x'); }), "", 1,
       "D.DAT: 0 records\n"
       "D.DAT: 1 error, 0 warnings, 0 notes (1 run-stops)\n"},
  };
}

class CheckHostileInput : public testing::TestWithParam<CheckHostileCase> {};

TEST_P(CheckHostileInput, EndsWithItsReportInBoundedMemory) {
  if (SANITIZED_BUILD) {
    GTEST_SKIP() << "the memory bound is the unsanitized program's";
  }
  const CheckHostileCase& c = GetParam();
  ScratchDirectory directory;
  std::string checker = std::string("'") + TERVIX_CHECK_BINARY + "'";
  std::string command = c.write ? checker + " --max-findings 1 D.DAT"
                                : c.stream + " | " + checker +
                                      " --max-findings 1 /dev/stdin" +
                                      " | sed 's|^/dev/stdin|D.DAT|'";
  if (c.write) c.write(directory);
  ProgramOutcome outcome = runCommand(
      {"/bin/bash", "-o", "pipefail", "-c", command}, directory.path(), 120);
  EXPECT_FALSE(outcome.timedOut);
  EXPECT_EQ(outcome.status, c.status);
  EXPECT_TRUE(outcome.console.ends_with(c.lastLines)) << outcome.console;
  EXPECT_GE(outcome.peakMemoryKib, 0) << "install the time package";
  EXPECT_LE(outcome.peakMemoryKib, MEMORY_LIMIT_KIB);
}

INSTANTIATE_TEST_SUITE_P(Files, CheckHostileInput,
                         testing::ValuesIn(hostileCases()),
                         [](const testing::TestParamInfo<CheckHostileCase>& c) {
                           return c.param.name;
                         });

// On several threads, whose chunks each keep their report lines: floods of
// findings between records of megabytes, and records of megabytes on every
// thread at once, every finding reported. The report is the one of a check
// on one thread, and memory stays within the same bound.
TEST(CheckHostileInput, ThreadsOfFloodsAndLongRecordsStayInBoundedMemory) {
  if (SANITIZED_BUILD) {
    GTEST_SKIP() << "the memory bound is the unsanitized program's";
  }
  const std::string longRecord =
      "SIT," + std::string(3 << 20, ' ') +
      "1,2,3,760,-23,33,12,-46,43,30,-21.9,-38.5\r\n";
  const std::string flood = repeated("SIT,,,,,,,,,,,,\r\n", 100'000);
  const std::string files[] = {repeated(longRecord, 12),
                               flood + repeated(longRecord, 8) + flood};
  for (const std::string& data : files) {
    ScratchDirectory directory;
    directory.write("D.DAT", data);
    auto run = [&](const char* jobs) {
      // Only the report's end is kept here: the whole of it is large.
      return runCommand({"/bin/bash", "-o", "pipefail", "-c",
                         std::string("TERVIX_JOBS=") + jobs + " '" +
                             TERVIX_CHECK_BINARY + "' D.DAT | tail -n 3"},
                        directory.path(), 120);
    };
    const ProgramOutcome alone = run("1");
    const ProgramOutcome threads = run("8");
    EXPECT_FALSE(threads.timedOut);
    EXPECT_EQ(threads.status, alone.status);
    EXPECT_EQ(threads.console, alone.console);
    EXPECT_GE(threads.peakMemoryKib, 0) << "install the time package";
    EXPECT_LE(threads.peakMemoryKib, MEMORY_LIMIT_KIB);
  }
}

}  // namespace
}  // namespace tervix
