// The collection made to be plotted, examples/campanha.dat: its generator
// gives it byte for byte, tervix lists it as campanha.lst, tervix-check
// finds no error in it, and it has the shape its model states.
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "platform/memory_platform.h"
#include "plot/collection.h"
#include "tests/program_runner.h"

namespace tervix {
namespace {

// Three of the tests run programs and hold their output against stored or expected text, while the
// fourth parses the collection in this process. That one hands the bytes to walkCollection through
// a file in memory, and a visitor gathers sites and samples as the walk reports them. Counts and
// directions are checked after the walk, once both containers are filled. The tests share nothing
// but the paths, so their order does not matter.
const std::filesystem::path SOURCE_DIR = TERVIX_SOURCE_DIR;
const std::filesystem::path DATA = SOURCE_DIR / "examples" / "campanha.dat";

TEST(Campanha, TheSeededGeneratorGivesTheShippedFile) {
  ScratchDirectory directory;
  ProgramOutcome generated =
      runCommand({TERVIX_CAMPANHA_GENERATOR}, directory.path());
  ASSERT_EQ(generated.status, 0);
  EXPECT_EQ(generated.console, readFile(DATA));
}

TEST(Campanha, TervixListsItAsCampanhaLst) {
  ScratchDirectory directory;
  // Copied so that the listing is written into the scratch directory and not into the source tree.
  directory.write("campanha.dat", readFile(DATA));
  ProgramOutcome run =
      runTervix({"campanha.lst", "SIT", "BLO", "CIL", "MED", "POL", "AMO",
                 "MRN", "SUS", "ANI", "DIR", "campanha.dat"},
                directory.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.console, "");
  EXPECT_EQ(directory.read("campanha.lst"),
            readFile(SOURCE_DIR / "examples" / "campanha.lst"));
}

TEST(Campanha, TheCheckerFindsNothingInIt) {
  ProgramOutcome check =
      runCommand({TERVIX_CHECK_BINARY, DATA.string()}, SOURCE_DIR.string());
  EXPECT_EQ(check.status, 0);
  // The summary must show zero warnings and notes as well, whatever the exit status says of them.
  EXPECT_NE(check.console.find(": 0 errors, 0 warnings, 0 notes\n"),
            std::string::npos)
      << check.console;
}

// Keeps a site whole, but of a sample only its number of steps, filed under the ordinal of its
// site.
class Shape : public CollectionVisitor {
 public:
  void site(const SiteData& site) override { sites.push_back(site); }
  void sample(const SampleData& sample) override {
    samplesOfSite[sample.siteOrdinal].push_back(sample.steps.size());
  }
  std::vector<SiteData> sites;
  std::map<std::size_t, std::vector<std::size_t>> samplesOfSite;
};

TEST(Campanha, HasTheShapeItsModelStates) {
  std::string data = readFile(DATA);
  // CR LF lines only, and every record kind.
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (data[i] == '\n') {
      ASSERT_EQ(data[i - 1], '\r') << i;
    }
  }
  for (const char* tag : {"COL,", "SIT,", "BLO,", "BPB,", "CIL,", "BPC,",
                          "MED,", "AMO,", "LAV,", "SUS,", "ANI,", "DIR,"}) {
    // The newline put before the data lets a tag on the first line match like the others, while a
    // tag in the middle of a line does not count.
    EXPECT_NE(("\n" + data).find(std::string("\n") + tag), std::string::npos)
        << tag;
  }
  MemoryPlatform platform;
  platform.files["C.DAT"] = data;
  Shape shape;
  ASSERT_FALSE(
      walkCollection(platform, platform.openForReading("C.DAT").handle, &shape)
          .has_value());
  ASSERT_GE(shape.sites.size(), 5u);
  ASSERT_LE(shape.sites.size(), 8u);
  std::size_t reversed = 0;
  for (const SiteData& site : shape.sites) {
    SCOPED_TRACE(site.ordinal);
    // A site without samples gets an empty list here and then fails the lower bound of eight.
    const std::vector<std::size_t>& samples = shape.samplesOfSite[site.ordinal];
    EXPECT_GE(samples.size(), 8u);
    EXPECT_LE(samples.size(), 12u);
    for (std::size_t steps : samples) {
      EXPECT_GE(steps, 10u);
      EXPECT_LE(steps, 15u);
    }
    // Must hold before means[0] is read below, so it asserts and ends the test.
    ASSERT_EQ(site.means.size(), 1u);
    // A southern site: normal directions point up, reversed ones down.
    if (site.means[0].direction.inclination > 0.0L) ++reversed;
  }
  EXPECT_EQ(reversed, 1u);
}

}  // namespace
}  // namespace tervix
