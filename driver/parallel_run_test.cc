// The run on several threads, held against the run on one thread: tiny
// chunks put chunk starts everywhere (inside records that span lines, inside
// quoted fields, behind a foreign tag that takes the next line, at the
// end-of-file byte, just before a failure), and the two runs must agree in
// every byte of the listing and the console and in the exit status.
#include "driver/parallel_run.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/stop.h"
#include "datafile/field_reader.h"
#include "driver/record_loop.h"
#include "listing/listing_writer.h"
#include "records/listers.h"
#include "tests/example_data.h"
#include "tests/faulty_platform.h"
#include "tests/program_runner.h"
#include "tests/run_in_memory.h"

namespace tervix {
namespace {

constexpr std::string_view ALL_WORDS =
    "SIT BLO CIL MED POL AMO MRN SUS ANI DIR";

// One way of cutting the data file: workers, chunk size, and whether chunks
// start anywhere or only behind a line end.
struct Way {
  const char* name;
  const char* jobs;
  const char* chunkBytes;
  bool anywhere;
};
constexpr Way WAYS[] = {
    {"TwoWorkersEveryByte", "2", "1", true},
    {"ThreeWorkersChunksOf5Anywhere", "3", "5", true},
    {"FourWorkersChunksOf13Anywhere", "4", "13", true},
    {"TwoWorkersBehindEveryLineEnd", "2", "1", false},
    {"FourWorkersChunksOf40", "4", "40", false},
    {"ThreeWorkersChunksOf200", "3", "200", false},
};

struct PlatformFaults {
  std::size_t readChunk = 1 << 16;
  std::optional<std::size_t> diskFullAfter;
  std::optional<FailureKind> closeFailure;
};

RunOutcome runWay(std::string_view tail, std::string_view data, const Way* way,
                  const PlatformFaults& setup = {}) {
  MemoryPlatform platform;
  platform.files["DADOS.DAT"] = std::string(data);
  platform.readChunk = setup.readChunk;
  FaultyPlatform faults(platform);
  faults.diskFullAfter = setup.diskFullAfter;
  faults.closeFailure = setup.closeFailure;
  if (way != nullptr) {
    platform.environment["TERVIX_JOBS"] = way->jobs;
    platform.environment["TERVIX_CHUNK_BYTES"] = way->chunkBytes;
    if (way->anywhere) platform.environment["TERVIX_CHUNK_SPLIT"] = "ANY";
  }
  RunOutcome outcome = runOn(platform, tail, faults);
  EXPECT_EQ(platform.openHandles(), 0u);
  return outcome;
}

// The run on one thread against the run cut in `way`.
void expectSameRun(std::string_view tail, std::string_view data, const Way& way,
                   const PlatformFaults& setup = {}) {
  SCOPED_TRACE(way.name);
  RunOutcome alone = runWay(tail, data, nullptr, setup);
  RunOutcome cut = runWay(tail, data, &way, setup);
  EXPECT_EQ(cut.status, alone.status);
  EXPECT_EQ(visible(cut.console), visible(alone.console));
  if (cut.listing != alone.listing) {
    // Shown only as far as they differ: the listings can be long.
    std::size_t at = 0;
    while (at < cut.listing.size() && at < alone.listing.size() &&
           cut.listing[at] == alone.listing[at]) {
      ++at;
    }
    ADD_FAILURE() << "listings differ from byte " << at << " (of "
                  << alone.listing.size() << " and " << cut.listing.size()
                  << "): alone\n"
                  << visible(alone.listing.substr(at, 120)) << "\ncut\n"
                  << visible(cut.listing.substr(at, 120));
  }
}

void expectSameRunEveryWay(std::string_view tail, std::string_view data,
                           const PlatformFaults& setup = {}) {
  for (const Way& way : WAYS) expectSameRun(tail, data, way, setup);
}

std::string tailWith(std::string_view words) {
  return "SAIDA.LST " + std::string(words) + " DADOS.DAT";
}

// A failure of each kind the data can raise, each behind complete records,
// so that a chunk start falls just before it in some way of cutting.
const char* const FAILING_ENDS[] = {
    "ZZZ\r\n",            // a foreign tag takes a line there is not
    "SIT,1,2\r\n",        // a record the file cuts short
    "COL,X9,1E39,T\r\n",  // a number past the single range
    "COL,X9,5.5%,T\r\n",  // a type mark the number does not allow
    "BLO,1E39,0,1,2,3,4,5,6\r\nDIR,1,2,3,X\r\n",  // a block number too large
    "COL,\"unclosed,1,T\r\n",  // a quoted field runs to the end
};

TEST(ParallelRun, WholeRunSeedsListAsOnOneThread) {
  for (const auto& entry : std::filesystem::directory_iterator(
           std::filesystem::path(TERVIX_SOURCE_DIR) / "fuzz" / "corpus" /
           "whole_run")) {
    SCOPED_TRACE(entry.path().filename().string());
    std::string input = fileBytes(entry.path());
    std::size_t split = input.find('\n');
    std::string words = input.substr(0, split);
    std::string data =
        split == std::string::npos ? "" : input.substr(split + 1);
    expectSameRunEveryWay(tailWith(words), data);
    expectSameRunEveryWay(tailWith(ALL_WORDS), data);
  }
}

TEST(ParallelRun, ExampleAndItsFailingEndsListAsOnOneThread) {
  const std::string example = exampleData();
  ASSERT_FALSE(example.empty());
  expectSameRunEveryWay(tailWith(ALL_WORDS), example);
  expectSameRunEveryWay(tailWith(""), example);
  for (const char* end : FAILING_ENDS) {
    SCOPED_TRACE(end);
    expectSameRunEveryWay(tailWith(ALL_WORDS), example + end);
    expectSameRunEveryWay(tailWith(ALL_WORDS), example + end + example);
  }
  // The end-of-file byte ends the data wherever it stands.
  expectSameRunEveryWay(tailWith(ALL_WORDS), example + "\x1a" + example);
  expectSameRunEveryWay(tailWith(ALL_WORDS),
                        example.substr(0, 700) + "\x1a" + example);
}

TEST(ParallelRun, EveryPrefixOfTheExampleListsAsOnOneThread) {
  const std::string example = exampleData();
  ASSERT_FALSE(example.empty());
  const std::string tail = tailWith(ALL_WORDS);
  constexpr std::size_t WAY_COUNT = std::size(WAYS);
  for (std::size_t size = 0; size <= example.size(); ++size) {
    SCOPED_TRACE("prefix of " + std::to_string(size) + " bytes");
    expectSameRun(tail, example.substr(0, size), WAYS[size % WAY_COUNT]);
    expectSameRun(tail, example.substr(0, size),
                  WAYS[(size / WAY_COUNT + 1) % WAY_COUNT]);
  }
}

TEST(ParallelRun, MutatedExamplesListAsOnOneThread) {
  const std::string example = exampleData();
  ASSERT_FALSE(example.empty());
  const std::string tail = tailWith(ALL_WORDS);
  std::size_t step = 0;
  forEachMutation(
      example, 7, [&](const std::string& mutated, const std::string& what) {
        SCOPED_TRACE(what);
        expectSameRun(tail, mutated, WAYS[step++ % std::size(WAYS)]);
      });
}

TEST(ParallelRun, ShortReadsAndOutputFaultsAsOnOneThread) {
  const std::string example = exampleData();
  const std::string data = example + example + example;
  const std::string tail = tailWith(ALL_WORDS);
  expectSameRunEveryWay(tail, data,
                        PlatformFaults{3, std::nullopt, std::nullopt});
  for (std::size_t full : {0u, 1u, 100u, 1000u, 4000u}) {
    SCOPED_TRACE("disk full after " + std::to_string(full));
    expectSameRunEveryWay(tail, data,
                          PlatformFaults{1 << 16, full, std::nullopt});
    expectSameRunEveryWay(tail, data + FAILING_ENDS[1],
                          PlatformFaults{1 << 16, full, std::nullopt});
  }
  expectSameRunEveryWay(
      tail, data,
      PlatformFaults{1 << 16, std::nullopt, FailureKind::DISK_FULL});
  expectSameRunEveryWay(
      tail, data + FAILING_ENDS[0],
      PlatformFaults{1 << 16, std::nullopt, FailureKind::DISK_FULL});
}

// Generated collections, written by the data generator, in both its
// profiles; with chunks large enough that most are accepted as listed.
TEST(ParallelRun, GeneratedCollectionsListAsOnOneThread) {
  ScratchDirectory directory;
  for (const char* profile : {"lab", "mix"}) {
    SCOPED_TRACE(std::string("profile ") + profile);
    ProgramOutcome generated = runCommand(
        {TERVIX_GENERATOR, "1", "1", "DADOS.DAT", profile}, directory.path());
    ASSERT_EQ(generated.status, 0);
    const std::string data =
        fileBytes(std::filesystem::path(directory.path()) / "DADOS.DAT");
    ASSERT_GT(data.size(), 100000u);
    constexpr Way LARGER[] = {
        {"FourWorkersChunksOf4096", "4", "4096", false},
        {"ThreeWorkersChunksOf999Anywhere", "3", "999", true},
        {"FifteenWorkersChunksOf65536", "15", "65536", false}};
    for (const Way& way : LARGER) {
      expectSameRun(tailWith(ALL_WORDS), data, way);
      expectSameRun(tailWith("MED"), data, way);
      expectSameRun(tailWith(ALL_WORDS),
                    data.substr(0, data.size() / 2) + FAILING_ENDS[2] + data,
                    way);
    }
  }
}

// The listing of `data` by the record loop on one thread, or by the
// parallel run with `plan`, whose report is filled.
std::string listingOf(std::string_view data, const ParallelPlan* plan,
                      ParallelReport* report) {
  MemoryPlatform platform;
  platform.files["DADOS.DAT"] = std::string(data);
  OpenResult in = platform.openForReading("DADOS.DAT");
  OpenResult out = platform.openForWriting("SAIDA.LST", in.handle);
  {
    FieldReader reader(platform, in.handle);
    ListingWriter writer(platform, out.handle, OutputKind::FILE);
    ListingContext context;
    OptionSet options(ALL_WORDS);
    ListingRun run{reader, writer, context, options};
    // A stop would come back as Stopped and fail the test.
    StopAsValue asValue;
    if (plan == nullptr) {
      listRecords(run);
    } else {
      EXPECT_TRUE(
          listRecordsInParallel(run, platform, in.handle, *plan, report));
    }
    writer.close();
    reader.close();
  }
  return platform.files["SAIDA.LST"];
}

std::string generated(const char* megabytes, const char* profile) {
  ScratchDirectory directory;
  ProgramOutcome made =
      runCommand({TERVIX_GENERATOR, megabytes, "7", "DADOS.DAT", profile},
                 directory.path());
  EXPECT_EQ(made.status, 0);
  return fileBytes(std::filesystem::path(directory.path()) / "DADOS.DAT");
}

TEST(ParallelRun, EveryChunkOfAGeneratedCollectionIsAcceptedAsListed) {
  for (const char* profile : {"lab", "mix"}) {
    SCOPED_TRACE(profile);
    const std::string data = generated("1", profile);
    ParallelPlan plan{.workers = 4, .chunkBytes = 16384, .smallestFile = 0};
    ParallelReport report;
    std::string listing = listingOf(data, &plan, &report);
    EXPECT_EQ(listing, listingOf(data, nullptr, nullptr));
    // Each chunk's assumed context, built on the one before, is the true
    // one: a collection code set once at the top reaches every chunk.
    EXPECT_GE(report.chunks, 60u);
    EXPECT_EQ(report.accepted, report.chunks);
    EXPECT_EQ(report.listedAgain, 0u);
    EXPECT_FALSE(report.finishedAlone);
  }
}

TEST(ParallelRun, ChunksStartBehindLinesLongerThanTheFirstLook) {
  // A chunk starts behind the first line end at its nominal start; lines of
  // some thousand bytes put most of those line ends beyond a short read.
  std::string data = "COL,BR1,1,Long comments\r\n";
  for (int i = 0; data.size() < 200000; ++i) {
    data += "DIR,1,2," + std::to_string(i) + "," +
            std::string(2000 + 37 * (i % 50), 'x') + "\r\n";
  }
  ParallelPlan plan{.workers = 3, .chunkBytes = 16384, .smallestFile = 0};
  ParallelReport report;
  // Compared whole, not printed: the listing is some hundred kilobytes.
  EXPECT_TRUE(listingOf(data, &plan, &report) ==
              listingOf(data, nullptr, nullptr));
  // Every nominal start but perhaps the last has a line end behind it.
  EXPECT_GE(report.chunks, data.size() / plan.chunkBytes);
  EXPECT_EQ(report.accepted, report.chunks);
}

TEST(ParallelRun, CollectionsInAnyCaseReachTheNextChunk) {
  // A COL record inside a chunk sets the collection the next one starts
  // with; the look back must find it in any case and behind blanks, or the
  // next chunk would be listed again.
  std::string data = generated("2", "lab");
  const char* const collections[] = {"COL,X1,1,T\r\n", "col,x2,1,T\r\n",
                                     "  Col,X3,1,T\r\n", "cOl,X4,1,T\r\n"};
  // Chunks longer than a piece of the look back, the COL record far from
  // their ends: the other context records are found behind it, and only
  // the search for a collection meets it.
  constexpr std::size_t CHUNK = 196608;
  std::size_t inserted = 0;
  for (std::size_t at = CHUNK / 3; at < data.size(); at += CHUNK) {
    at = data.find("\r\nLAV,", at) + 2;
    data.insert(at, collections[inserted++ % 4]);
  }
  ParallelPlan plan{.workers = 3, .chunkBytes = CHUNK, .smallestFile = 0};
  ParallelReport report;
  EXPECT_TRUE(listingOf(data, &plan, &report) ==
              listingOf(data, nullptr, nullptr));
  EXPECT_GE(inserted, 8u);
  EXPECT_EQ(report.accepted, report.chunks);
  EXPECT_EQ(report.listedAgain, 0u);
}

TEST(ParallelRun, RecordsAcrossChunkStartsAreListedAgainNotGivenUp) {
  // A quoted title holds a line end, so a chunk may start inside it; a
  // foreign tag alone on its line takes the next line with it.
  std::string data = generated("1", "mix");
  const std::string spanning =
      "COL,X9,1,\"two\r\nlines\"\r\nZZZ\r\nSIT,1,2,3\r\n";
  for (std::size_t at = data.size() / 5; at < data.size();
       at += data.size() / 5) {
    at = data.find("\r\nSIT,", at) + 2;
    data.insert(at, spanning);
  }
  ParallelPlan plan{.workers = 3, .chunkBytes = 8192, .smallestFile = 0};
  ParallelReport report;
  std::string listing = listingOf(data, &plan, &report);
  EXPECT_EQ(listing, listingOf(data, nullptr, nullptr));
  EXPECT_GT(report.accepted, report.chunks / 2);
  EXPECT_GT(report.listedAgain, 0u);
  EXPECT_FALSE(report.finishedAlone);
}

// The built program, on real files and threads, in chunks and on one
// thread: the same status, console and listing file.
TEST(ParallelRun, BuiltProgramListsInChunksAsOnOneThread) {
  const std::string example = exampleData();
  ScratchDirectory directory;
  std::vector<std::string> inputs = {example + example};
  for (const char* end : FAILING_ENDS) inputs.push_back(example + end);
  for (const std::string& data : inputs) {
    SCOPED_TRACE(visible(data.substr(example.size(), 40)));
    directory.write("DADOS.DAT", data);
    auto run = [&](std::vector<std::string> environment) {
      std::vector<std::string> command = {"/usr/bin/env"};
      command.insert(command.end(), environment.begin(), environment.end());
      command.insert(command.end(),
                     {TERVIX_BINARY, "SAIDA.LST", "SIT", "BLO", "CIL", "MED",
                      "POL", "AMO", "MRN", "SUS", "ANI", "DIR", "DADOS.DAT"});
      ProgramOutcome outcome = runCommand(command, directory.path());
      return std::pair(outcome, directory.read("SAIDA.LST"));
    };
    auto [alone, aloneListing] = run({"TERVIX_JOBS=1"});
    for (const char* chunk :
         {"TERVIX_CHUNK_BYTES=1", "TERVIX_CHUNK_BYTES=90"}) {
      auto [cut, cutListing] = run({"TERVIX_JOBS=3", chunk});
      EXPECT_EQ(cut.status, alone.status);
      EXPECT_EQ(visible(cut.console), visible(alone.console));
      EXPECT_EQ(visible(cutListing), visible(aloneListing));
    }
  }
}

TEST(ParallelRun, PrinterListsOnOneThreadAsItWould) {
  const std::string example = exampleData();
  for (const Way& way : WAYS) {
    SCOPED_TRACE(way.name);
    RunOutcome alone = runWay("PRN " + std::string(ALL_WORDS) + " DADOS.DAT",
                              example, nullptr);
    RunOutcome cut =
        runWay("PRN " + std::string(ALL_WORDS) + " DADOS.DAT", example, &way);
    EXPECT_EQ(cut.status, alone.status);
    EXPECT_EQ(cut.listing, alone.listing);
    EXPECT_FALSE(alone.listing.empty());
  }
}

// Builds under the address sanitizer list on one thread unless asked.
#if defined(__SANITIZE_ADDRESS__)
constexpr unsigned DEFAULT_OF_SIX_CORES = 1;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr unsigned DEFAULT_OF_SIX_CORES = 1;
#else
constexpr unsigned DEFAULT_OF_SIX_CORES = 6;
#endif
#else
constexpr unsigned DEFAULT_OF_SIX_CORES = 6;
#endif

struct PlanCase {
  const char* name;
  std::optional<std::string> jobs;
  std::optional<std::string> chunkBytes;
  unsigned workers;
  std::size_t chunk;
};

TEST(ParallelRun, PlanComesFromTheEnvironmentElseTheCores) {
  const ParallelPlan defaults;
  constexpr unsigned CORES = DEFAULT_OF_SIX_CORES;
  const PlanCase CASES[] = {
      {"NothingSetTakesTheCores", std::nullopt, std::nullopt, CORES,
       defaults.chunkBytes},
      {"JobsChooseTheWorkers", "3", std::nullopt, 3, defaults.chunkBytes},
      {"OneJobIsTheRunOnOneThread", "1", std::nullopt, 1, defaults.chunkBytes},
      {"ZeroJobsTakeTheCores", "0", std::nullopt, CORES, defaults.chunkBytes},
      {"WordTakesTheCores", "many", std::nullopt, CORES, defaults.chunkBytes},
      {"TrailingByteTakesTheCores", "2x", std::nullopt, CORES,
       defaults.chunkBytes},
      {"ChunkSizeForTests", "2", "17", 2, 17},
  };
  for (const PlanCase& c : CASES) {
    SCOPED_TRACE(c.name);
    MemoryPlatform platform;
    platform.cores = 6;
    if (c.jobs) platform.environment["TERVIX_JOBS"] = *c.jobs;
    if (c.chunkBytes)
      platform.environment["TERVIX_CHUNK_BYTES"] = *c.chunkBytes;
    ParallelPlan plan = parallelPlan(platform);
    EXPECT_EQ(plan.workers, c.workers);
    EXPECT_EQ(plan.chunkBytes, c.chunk);
    EXPECT_EQ(plan.smallestFile, c.chunkBytes ? 0u : defaults.smallestFile);
    EXPECT_FALSE(plan.chunksAnywhere);
  }
}

}  // namespace
}  // namespace tervix
