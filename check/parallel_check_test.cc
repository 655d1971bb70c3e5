// The check on several threads, held against the check on one thread: tiny
// chunks put chunk starts behind every line end (inside records that span
// lines and quoted fields, behind a foreign tag that takes the next line,
// before the end-of-file byte and a stop), and the two reports must agree
// in every byte and in the exit status.
#include "check/parallel_check.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "check/report.h"
#include "platform/memory_platform.h"
#include "tests/example_data.h"
#include "tests/program_runner.h"
#include "tests/run_in_memory.h"

namespace tervix {
namespace {

// One way of cutting the data file: threads and chunk size.
struct Way {
  const char* name;
  unsigned workers;
  std::size_t chunkBytes;
};
constexpr Way WAYS[] = {
    {"TwoWorkersBehindEveryLineEnd", 2, 1},
    {"FourWorkersChunksOf40", 4, 40},
    {"ThreeWorkersChunksOf200", 3, 200},
    {"EightWorkersChunksOf1000", 8, 1000},
};

struct Checked {
  std::string report;
  int status = 0;
  ParallelCheckReport chunks;
};

// The report on `data` by the check on one thread, or cut in `way`.
Checked checkedReport(std::string_view data, const Way* way,
                      const ReportOptions& options = {},
                      std::size_t reportBudget = REPORT_BUDGET) {
  MemoryPlatform platform;
  platform.files["DADOS.DAT"] = std::string(data);
  OpenResult in = platform.openForReading("DADOS.DAT");
  Checked checked;
  ReportWriter report("DADOS.DAT", options,
                      [&](std::string_view text) { checked.report += text; });
  RecordCounts counts;
  if (way == nullptr) {
    counts = checkFile(platform, in.handle, report);
  } else {
    ParallelPlan plan;
    plan.workers = way->workers;
    plan.chunkBytes = way->chunkBytes;
    plan.smallestFile = 0;
    std::optional<RecordCounts> cut = checkFileInParallel(
        platform, in.handle, report, plan, &checked.chunks, reportBudget);
    if (cut) {
      counts = *cut;
      platform.close(in.handle);
    } else {
      // Files of one chunk are checked on one thread.
      counts = checkFile(platform, in.handle, report);
    }
  }
  report.finish(counts);
  checked.status = report.status();
  EXPECT_EQ(platform.openHandles(), 0u);
  return checked;
}

void expectSameReport(std::string_view data, const Way& way,
                      const ReportOptions& options = {},
                      std::size_t reportBudget = REPORT_BUDGET) {
  SCOPED_TRACE(way.name);
  const Checked alone = checkedReport(data, nullptr, options);
  const Checked cut = checkedReport(data, &way, options, reportBudget);
  EXPECT_EQ(cut.status, alone.status);
  if (cut.report != alone.report) {
    std::size_t at = 0;
    while (at < cut.report.size() && at < alone.report.size() &&
           cut.report[at] == alone.report[at]) {
      ++at;
    }
    ADD_FAILURE() << "reports differ from byte " << at << ": alone\n"
                  << visible(alone.report.substr(at, 200)) << "\ncut\n"
                  << visible(cut.report.substr(at, 200));
  }
}

void expectSameReportEveryWay(std::string_view data,
                              const ReportOptions& options = {}) {
  for (const Way& way : WAYS) expectSameReport(data, way, options);
}

// Data that ends each check in its own way, behind complete records.
const char* const ENDS[] = {
    "ZZZ\r\n",                                    // a foreign tag, no next line
    "SIT,1,2\r\n",                                // cut short by the file's end
    "COL,X9,1E39,T\r\n",                          // a stop of the read part
    "BLO,1E39,0,1,2,3,4,5,6\r\nDIR,1,2,3,X\r\n",  // stops of write parts
    "COL,\"unclosed,1,T\r\n",                     // a quote to the end
    "SIT,1,2,3\nAMO,1\n",                         // lines in LF alone
};

TEST(ParallelCheck, CorporaReportAsOnOneThread) {
  for (const char* corpus : {"checker", "whole_run"}) {
    for (const auto& entry : std::filesystem::directory_iterator(
             std::filesystem::path(TERVIX_SOURCE_DIR) / "fuzz" / "corpus" /
             corpus)) {
      SCOPED_TRACE(entry.path().filename().string());
      expectSameReportEveryWay(fileBytes(entry.path()));
    }
  }
}

TEST(ParallelCheck, ExampleAndItsEndsReportAsOnOneThread) {
  const std::string example = exampleData();
  ASSERT_FALSE(example.empty());
  expectSameReportEveryWay(example);
  for (const char* end : ENDS) {
    SCOPED_TRACE(visible(end));
    expectSameReportEveryWay(example + end);
    expectSameReportEveryWay(example + end + example);
  }
  // The end-of-file byte ends the data wherever it stands.
  expectSameReportEveryWay(example + "\x1a" + example);
  expectSameReportEveryWay(example.substr(0, 700) + "\x1a" + example);
  // A file that begins with semicolons between its fields.
  expectSameReportEveryWay("SIT;1;2;3\r\n" + example);
}

TEST(ParallelCheck, OptionsOfTheReportAsOnOneThread) {
  const std::string data = exampleData() + ENDS[3] + exampleData() + ENDS[5];
  ReportOptions quiet;
  quiet.quiet = true;
  ReportOptions strict;
  strict.strict = true;
  strict.quiet = true;
  ReportOptions fewer;
  fewer.maxFindings = 2;
  ReportOptions only;
  only.selected.reset();
  only.selected.set(static_cast<std::size_t>(DiagnosticId::COMPASS_DISAGREE));
  only.maxFindings = 1;
  for (const ReportOptions& options : {quiet, strict, fewer, only}) {
    expectSameReportEveryWay(data, options);
  }
}

TEST(ParallelCheck, EveryPrefixOfTheExampleReportsAsOnOneThread) {
  const std::string example = exampleData();
  ASSERT_FALSE(example.empty());
  for (std::size_t size = 0; size <= example.size(); ++size) {
    SCOPED_TRACE("prefix of " + std::to_string(size) + " bytes");
    expectSameReport(example.substr(0, size), WAYS[size % std::size(WAYS)]);
  }
}

TEST(ParallelCheck, MutatedExamplesReportAsOnOneThread) {
  const std::string example = exampleData();
  ASSERT_FALSE(example.empty());
  std::size_t step = 0;
  forEachMutation(example, 11,
                  [&](const std::string& mutated, const std::string& what) {
                    SCOPED_TRACE(what);
                    expectSameReport(mutated, WAYS[step++ % std::size(WAYS)]);
                  });
}

std::string generated(const char* profile) {
  ScratchDirectory directory;
  ProgramOutcome made = runCommand(
      {TERVIX_GENERATOR, "1", "7", "DADOS.DAT", profile}, directory.path());
  EXPECT_EQ(made.status, 0);
  return fileBytes(std::filesystem::path(directory.path()) / "DADOS.DAT");
}

// Generated collections, in both profiles: every chunk but those whose
// records span a chunk start is reported as its worker checked it.
TEST(ParallelCheck, GeneratedCollectionsAreReportedAsCheckedInChunks) {
  for (const char* profile : {"lab", "mix"}) {
    SCOPED_TRACE(std::string("profile ") + profile);
    const std::string data = generated(profile);
    ASSERT_GT(data.size(), 100000u);
    constexpr Way LARGER[] = {{"FourWorkersChunksOf4096", 4, 4096},
                              {"EightWorkersChunksOf32768", 8, 32768}};
    for (const Way& way : LARGER) {
      expectSameReport(data, way);
      const Checked cut = checkedReport(data, &way);
      EXPECT_GT(cut.chunks.chunks, 10u);
      EXPECT_EQ(cut.chunks.accepted, cut.chunks.chunks);
      EXPECT_FALSE(cut.chunks.fromTheStart);
    }
  }
}

// Facts that only grow in the file and that no line of the context shows
// (a command line tervix stopped under, a line in LF alone, a sample before
// any collection): a chunk that assumed them wrong is checked again, and
// the chunks behind it learn them from the report's true state. How many
// chunks had started before the report learned a fact depends on the
// threads' timing (none, when the report was quick): only the bound holds
// in every run.
TEST(ParallelCheck, FactsLearnedLateAreCheckedAgainThenAssumed) {
  const std::string data = generated("lab");
  constexpr std::string_view CHANGES[] = {
      "BLO,1E39,0,1,2,3,4,5,6\r\nDIR,1,2,3,X\r\n",
      "REM,in LF alone\n",
  };
  const Way way{"FourWorkersChunksOf4096", 4, 4096};
  const std::size_t tenth = data.find("\r\n", data.size() / 10) + 2;
  for (std::string_view change : CHANGES) {
    SCOPED_TRACE(visible(change));
    const std::string changed =
        data.substr(0, tenth) + std::string(change) + data.substr(tenth);
    expectSameReport(changed, way);
    const Checked cut = checkedReport(changed, &way);
    EXPECT_LT(cut.chunks.checkedAgain, 12u);
    EXPECT_FALSE(cut.chunks.fromTheStart);
  }
  // The collection comes late: the samples before it are reported once.
  const std::size_t collection = data.find("COL");
  ASSERT_NE(collection, std::string::npos);
  const std::size_t line = data.find('\n', collection) + 1;
  const std::string late = data.substr(line, tenth - line) +
                           data.substr(collection, line - collection) +
                           data.substr(tenth);
  expectSameReport(late, way);
  EXPECT_LT(checkedReport(late, &way).chunks.checkedAgain, 12u);
}

// A chunk whose report lines nearly fill its share of the memory ends at the
// next line; the rest of it is checked into the report, and the chunks
// behind it are still taken as checked.
TEST(ParallelCheck, ChunksWhoseReportFillsItsShareEndEarly) {
  std::string data;
  for (int i = 0; i < 3000; ++i) data += "XYZ,1\r\n";
  const Way way{"FourWorkersChunksOf2000", 4, 2000};
  // A chunk's share (a fifth, with five chunks out at once) holds fewer
  // lines than a chunk of unknown tags gives (about 28 kB), more than one
  // of the example gives.
  const std::size_t budget = 5 * 20000;
  expectSameReport(data, way, {}, budget);
  const std::string mixed = data + exampleData() + exampleData();
  expectSameReport(mixed, way, {}, budget);
  const Checked cut = checkedReport(mixed, &way, {}, budget);
  EXPECT_GT(cut.chunks.finishedHere, 0u);
  EXPECT_EQ(cut.chunks.checkedAgain, 0u);
  EXPECT_GT(cut.chunks.accepted, 0u);
  EXPECT_FALSE(cut.chunks.fromTheStart);
}

// A record whose findings alone outgrow the share: its chunk is checked
// again into the report.
TEST(ParallelCheck, ChunksWhoseReportOutgrowsItsShareAreCheckedAgain) {
  std::string data = exampleData();
  for (int i = 0; i < 40; ++i) {
    data += "SIT,1%,2%,3%,760%,-23!,33!,12!,-46!,43!,30!,-21.9!,-38.5!\r\n";
  }
  data += exampleData();
  const Way way{"FourWorkersChunksOf500", 4, 500};
  const std::size_t budget = 5 * 1000;
  expectSameReport(data, way, {}, budget);
  const Checked cut = checkedReport(data, &way, {}, budget);
  EXPECT_GT(cut.chunks.checkedAgain, 0u);
  EXPECT_FALSE(cut.chunks.fromTheStart);
}

// A record that outgrows the window lets its first bytes go at a place
// that depends on where the reading began: the check is then made again
// from the file's start, and only the findings behind those reported are
// taken from it.
TEST(ParallelCheck, RecordThatOutgrowsTheWindowIsCheckedFromTheStart) {
  const std::string example = exampleData();
  const std::string data =
      example + "SIT," + std::string(5 << 20, ' ') + "1,2,3\r\n" + example;
  const Way way{"FourWorkersChunksOf4096", 4, 4096};
  expectSameReport(data, way);
  const Checked cut = checkedReport(data, &way);
  EXPECT_TRUE(cut.chunks.fromTheStart);
}

TEST(ParallelCheck, PlanKeepsTheThreadsTheMemoryAllows) {
  MemoryPlatform platform;
  platform.environment["TERVIX_JOBS"] = "40";
  ParallelPlan plan = checkPlan(platform);
  EXPECT_EQ(plan.workers, 8u);
  EXPECT_GT(plan.smallestFile, 0u);
  // The check chooses the chunk size, for the report's name.
  EXPECT_EQ(plan.chunkBytes, 0u);
  platform.environment["TERVIX_JOBS"] = "3";
  platform.environment["TERVIX_CHUNK_BYTES"] = "100";
  platform.environment["TERVIX_CHUNK_SPLIT"] = "ANY";
  plan = checkPlan(platform);
  EXPECT_EQ(plan.workers, 3u);
  EXPECT_EQ(plan.chunkBytes, 100u);
  EXPECT_EQ(plan.smallestFile, 0u);
  // Chunks start behind line ends only: a check starts at a line's start.
  EXPECT_FALSE(plan.chunksAnywhere);
}

// Chunks whose report of a line per record of 7 bytes fits each one's share
// of the memory, with room left: smaller with more threads and with longer
// names.
TEST(ParallelCheck, ChunksLetAFloodOfFindingsFitTheirShare) {
  for (unsigned workers : {2u, 4u, 8u}) {
    for (std::size_t name : {5u, 40u, 200u}) {
      SCOPED_TRACE(std::to_string(workers) + " threads, name of " +
                   std::to_string(name));
      const std::size_t chunk = checkChunkBytes(workers, name);
      const std::size_t share = REPORT_BUDGET / (workers + 1);
      const std::size_t lines = chunk / 7;
      if (chunk > std::size_t{32} << 10) {
        EXPECT_LE(lines * (name + 100) + STRETCH_REPORT_HEADROOM, share);
      }
      EXPECT_GE(checkChunkBytes(workers, name / 2), chunk);
      EXPECT_GE(checkChunkBytes(workers - 1, name), chunk);
    }
  }
}

// The built program on a generated collection: on several threads and on
// one, the same report and status.
TEST(ParallelCheck, BuiltProgramReportsInChunksAsOnOneThread) {
  ScratchDirectory directory;
  const std::string data = generated("mix") + ENDS[3];
  {
    std::ofstream out(std::filesystem::path(directory.path()) / "DADOS.DAT",
                      std::ios::binary);
    out << data;
  }
  auto run = [&](const char* jobs, const char* chunk) {
    ChildSetup setup;
    setup.argv = {TERVIX_CHECK_BINARY, "DADOS.DAT"};
    setup.environment = {std::string("TERVIX_JOBS=") + jobs,
                         std::string("TERVIX_CHUNK_BYTES=") + chunk};
    setup.directory = directory.path();
    return runChild(setup);
  };
  const ProgramOutcome alone = run("1", "4096");
  EXPECT_EQ(alone.status, 1);
  for (const char* chunk : {"4096", "100000"}) {
    const ProgramOutcome cut = run("4", chunk);
    EXPECT_EQ(cut.status, alone.status);
    EXPECT_EQ(cut.console, alone.console);
  }
}

// Under any address-space limit the program either checks the whole file,
// with the report it gives without a limit, or says last that memory ran out:
// threads and chunk memory that cannot be had leave the check to the one
// thread, never to an abort.
TEST(ParallelCheck, BuiltProgramUnderAMemoryLimitChecksOrSaysSo) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer runtime needs more memory than the limits";
#endif
  ScratchDirectory directory;
  {
    std::ofstream out(std::filesystem::path(directory.path()) / "DADOS.DAT",
                      std::ios::binary);
    // More than the megabyte below which the check keeps to one thread.
    out << generated("mix") << generated("lab");
  }
  auto runUnder = [&](std::optional<long> kib, const char* arguments) {
    std::string limit =
        kib ? "ulimit -v " + std::to_string(*kib) + "; " : std::string();
    return runCommand({"/bin/sh", "-c",
                       limit + "TERVIX_JOBS=4 exec '" + TERVIX_CHECK_BINARY +
                           "' " + arguments + " 2>&1"},
                      directory.path());
  };
  const ProgramOutcome whole = runUnder(std::nullopt, "DADOS.DAT");
  ASSERT_NE(whole.status, 2) << whole.console.substr(0, 200);
  // The lowest address-space limit, in KiB, at which the program starts.
  long kib = 2048;
  while (runUnder(kib, "--version").status != 0) {
    kib += 256;
    ASSERT_LT(kib, 1L << 20) << "the program does not start";
  }
  const std::string shortOfMemory =
      "tervix-check: cannot check DADOS.DAT: Out of string space\n";
  bool checked = false;
  // From there up to where threads and their memory can be had.
  for (long more : {0L, 256L, 1024L, 4096L, 16384L, 65536L, 131072L, 262144L,
                    524288L, 1048576L}) {
    SCOPED_TRACE(std::to_string(kib + more) + " KiB");
    ProgramOutcome outcome = runUnder(kib + more, "DADOS.DAT");
    if (outcome.status == 2) {
      // The lines found before memory ran out stand before the message.
      EXPECT_TRUE(outcome.console.ends_with(shortOfMemory))
          << outcome.console.substr(0, 200);
      continue;
    }
    EXPECT_EQ(outcome.status, whole.status);
    EXPECT_TRUE(outcome.console == whole.console)
        << outcome.console.substr(0, 200);
    checked = true;
  }
  EXPECT_TRUE(checked) << "the check never had the memory it needs";
}

}  // namespace
}  // namespace tervix
