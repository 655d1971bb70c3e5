// The collection as tervix-plot reads it: grouped into sites and samples as
// tervix's records leave them, and stopping exactly where tervix with every
// option word stops, on the fuzz corpus and on every prefix of the example.
#include "plot/collection.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

#include "check/checker.h"
#include "check/data_window.h"
#include "platform/memory_platform.h"
#include "plot/plot_run.h"
#include "plot/stop_report.h"
#include "tests/program_runner.h"
#include "tests/run_in_memory.h"

namespace tervix {
namespace {

// Runs the walk over small in-memory data files and looks at what reaches the visitor and at the
// stop that comes back. Some tests collect the sites and samples of a hand-written file, others
// turn a stop's offset into a line and column and compare the finished report. The corpus tests
// put the same bytes through the walk and through a run of tervix and demand the same outcome.
// Each walk gets a fresh MemoryPlatform, so no state passes from one case to the next.
const std::filesystem::path SOURCE_DIR = TERVIX_SOURCE_DIR;

// Keeps copies, because the walk fills one site object and one sample object again and again: a
// kept reference would show a later record's data.
class Collected : public CollectionVisitor {
 public:
  void site(const SiteData& site) override { sites.push_back(site); }
  void sample(const SampleData& sample) override { samples.push_back(sample); }
  std::vector<SiteData> sites;
  std::vector<SampleData> samples;
};

// Puts the bytes under a fixed name and opens them; the handle then belongs to the walk, which
// closes it. With a null visitor the records are still read and grouped, but nothing is handed on.
std::optional<ReadingStop> walk(std::string_view data,
                                CollectionVisitor* visitor) {
  MemoryPlatform platform;
  platform.files["D.DAT"] = std::string(data);
  OpenResult opened = platform.openForReading("D.DAT");
  return walkCollection(platform, opened.handle, visitor);
}

// The rest of an AMO line behind its sample number. It begins with the comma and ends the line, so
// a test writes "AMO,1" directly in front of it.
constexpr std::string_view AMO_FIELDS = ",2.2,10.8,KLY3,JR6,10,3,XXX,0,0\r\n";

TEST(Collection, SitesAndSamplesAsTervixLeavesThem) {
  std::string data =
      "COL,SG,1,Titulo\r\n"
      "SIT,2,1,1,1,-23,0,0,-46,0,0,0,0\r\n"
      "BLO,12,1,9,0,0,10,10,30\r\n"
      "AMO,1" +
      std::string(AMO_FIELDS) +
      "LAV,NRM,10,20,2\r\n"
      "LAV,5,11,21,1.5\r\n"
      "SUS,0,12\r\n"
      "DIR,10.5,20.5,1,A\r\n"
      "CIL,12A,1,9,0,0,10,10,30\r\n"
      "AMO,1" +
      std::string(AMO_FIELDS) +
      "LAV,0.0,12,22,3\r\n"
      "DIR,12,22,2,B\r\n"
      "MED,11,21,3,X\r\n"
      "SIT,2,1,1,1,10,30,0,20,0,0,0,0\r\n"
      "DIR,200,-10,1,C\r\n";
  // The last sample and the last site are handed on only after the loop has reached the end of the
  // data, so a stop would leave both vectors short.
  Collected collected;
  ASSERT_FALSE(walk(data, &collected).has_value());

  ASSERT_EQ(collected.sites.size(), 2u);
  const SiteData& first = collected.sites[0];
  EXPECT_EQ(first.ordinal, 1u);
  EXPECT_EQ(first.number, 2.0f);
  EXPECT_EQ(first.latitude, -23.0f);
  EXPECT_EQ(first.longitude, -46.0f);
  // tan I = 2 tan(-23): -40.33, to the whole degree halves going up.
  EXPECT_EQ(first.dipoleInclination, -40.0f);
  // Both DIR lines ahead of the second SIT count for the site, the one under block 12 and the one
  // under cylinder 12A, while each sample holds just its own.
  ASSERT_EQ(first.directions.size(), 2u);
  EXPECT_EQ(first.directions[0].label, "SG12-1");
  EXPECT_EQ(first.directions[0].direction.declination, 10.5L);
  ASSERT_EQ(first.means.size(), 1u);
  EXPECT_EQ(first.means[0].direction.inclination, 21.0L);
  // The MED line carries no pole; it is worked out from the mean and the site's position. A zero
  // would mean that it was never filled in.
  EXPECT_NE(first.means[0].pole.latitude, 0.0L);
  // Two SIT records with one number are two sites, and two files.
  const SiteData& second = collected.sites[1];
  EXPECT_EQ(second.ordinal, 2u);
  // The 10 and 30 of the second SIT line combine as 10 + 30/60 = 10.5.
  EXPECT_EQ(second.latitude, 10.5f);
  EXPECT_EQ(second.directions.size(), 1u);
  // The ordinal behind "n" keeps the stems apart when the site number repeats; without it the
  // second site's files would replace the first's.
  EXPECT_EQ(siteFileStem(first), "site-02-n1");
  EXPECT_EQ(siteFileStem(second), "site-02-n2");

  // Block 12 and cylinder 12A give tervix one label, and two files.
  ASSERT_EQ(collected.samples.size(), 2u);
  const SampleData& block = collected.samples[0];
  const SampleData& cylinder = collected.samples[1];
  EXPECT_EQ(block.label, "SG12-1");
  EXPECT_EQ(cylinder.label, "SG12-1");
  EXPECT_EQ(sampleFileStem(block), "sample-12-1-n1");
  EXPECT_EQ(sampleFileStem(cylinder), "sample-12A-1-n2");
  EXPECT_EQ(block.siteOrdinal, 1u);
  ASSERT_EQ(block.steps.size(), 2u);
  EXPECT_EQ(block.steps[0].stepText, "NRM");
  // "NRM" is no number and its value is 0, the same as the "0.0" of the other sample. That is why
  // the step text is kept beside the value.
  EXPECT_EQ(block.steps[0].step, 0.0L);
  EXPECT_EQ(block.steps[1].step, 5.0L);
  EXPECT_EQ(block.steps[1].intensity, 1.5L);
  EXPECT_EQ(block.directions.size(), 1u);
  ASSERT_EQ(cylinder.steps.size(), 1u);
  EXPECT_EQ(cylinder.steps[0].step, 0.0L);
}

// The first LAV is dropped because no sample is open, and the DIR goes neither to a sample nor to
// a site. The AMO still opens a sample, with site ordinal 0.
TEST(Collection, RecordsBeforeAnySiteOrSampleBelongToNone) {
  std::string data = "LAV,0,1,2,3\r\nDIR,1,2,3,A\r\nAMO,7" +
                     std::string(AMO_FIELDS) + "LAV,0,1,2,3\r\n";
  Collected collected;
  ASSERT_FALSE(walk(data, &collected).has_value());
  EXPECT_TRUE(collected.sites.empty());
  ASSERT_EQ(collected.samples.size(), 1u);
  EXPECT_EQ(collected.samples[0].siteOrdinal, 0u);
  // With no COL record the code in front is empty, and with no BLO or CIL record the block number
  // is 0, which leaves "0-7".
  EXPECT_EQ(collected.samples[0].label, "0-7");
  EXPECT_EQ(collected.samples[0].steps.size(), 1u);
}

struct ReportCase {
  const char* name;
  std::string_view data;
  std::string_view report;
};

// Found by googletest through the argument's namespace; a failing case is then shown by its name
// and not as a dump of the struct.
void PrintTo(const ReportCase& c, std::ostream* out) { *out << c.name; }

class StopReport : public ::testing::TestWithParam<ReportCase> {};

TEST_P(StopReport, SaysWhereAndWhyAsTheCheckerDoes) {
  const ReportCase& c = GetParam();
  MemoryPlatform platform;
  platform.files["D.DAT"] = std::string(c.data);
  std::optional<ReadingStop> stop = walkCollection(
      platform, platform.openForReading("D.DAT").handle, nullptr);
  ASSERT_TRUE(stop.has_value());
  // Blanks are skipped to point at the field itself: in NumberOutOfRange the request begins at
  // column 7 and the number at column 9. When the file ends in blanks there is no field behind
  // them, so the position stays where they begin.
  std::optional<TextPosition> position =
      positionInFile(platform, "D.DAT", stop->offset, !stop->endOfFileBlanks);
  ASSERT_TRUE(position.has_value());
  EXPECT_EQ(stopReport("D.DAT", *position, *stop), c.report);
}

// CutShort points to the start of the SIT record, since an end of file inside a record is reported
// at the record's first request. In BlockNumberOfTheListedLabel no request has the failing site,
// so the report speaks of a value and not of a field.
INSTANTIATE_TEST_SUITE_P(
    Cases, StopReport,
    ::testing::Values(
        ReportCase{"CutShort", "COL,A,1,B\r\nSIT,1,2\r\n",
                   "D.DAT:2:1: error: SIT record cut short by the end of the "
                   "file; tervix stops with \"Input past end of file\" here; "
                   "no plot is written\n"},
        ReportCase{"NumberOutOfRange", "COL,A,1,B\r\nCOL,A,  1E999,B\r\n",
                   "D.DAT:2:9: error: a field of this COL record cannot be "
                   "read: tervix stops with \"Overflow\" here; no plot is "
                   "written\n"},
        // Only the listing forms the block number: the checker reads this
        // file to its end, tervix with AMO stops on the sample's line.
        ReportCase{"BlockNumberOfTheListedLabel",
                   "BLO,1E99,1,9,0,0,10,10,30\r\nAMO,1,2.2,10.8,KLY3,JR6,10,3,"
                   "XXX,0,0\r\n",
                   "D.DAT:2:1: error: a value of this AMO record cannot be "
                   "worked out: tervix stops with \"Overflow\" here; no plot "
                   "is written\n"},
        ReportCase{"BlanksBehindTheLastLine", "COL,A,1,B\r\n  ",
                   "D.DAT:2:1: error: the file ends in blanks behind its last "
                   "line end: tervix reads them as the first field of a "
                   "record, finds the end of the file, and stops with "
                   "\"Input past end of file\" here; no plot is written\n"}),
    [](const ::testing::TestParamInfo<ReportCase>& param) {
      // The name becomes part of the test's name, so it must be unique and made of letters, digits
      // or underscores.
      return std::string(param.param.name);
    });

TEST(StopPosition, CountsLinesAsTheCheckerDoes) {
  // LF ends a line, CR does not; a field begins behind its blanks.
  const std::string data =
      "COL,A\r\n\nSIT,  1\rX\n  \n" +
      readFile(SOURCE_DIR / "examples" / "colecao.dat").substr(0, 300);
  MemoryPlatform platform;
  platform.files["D.DAT"] = data;
  MemoryPlatform checkers;
  checkers.files["D.DAT"] = data;
  DataWindow positions(checkers, checkers.openForReading("D.DAT").handle, 0, 0);
  // The last offset is the place right behind the final byte, where a stop at the end of the file
  // can lie.
  for (std::uint64_t offset = 0; offset <= data.size(); ++offset) {
    SCOPED_TRACE(offset);
    std::optional<TextPosition> at =
        positionInFile(platform, "D.DAT", offset, false);
    ASSERT_TRUE(at.has_value());
    EXPECT_EQ(at->line, positions.positionAt(offset).line);
    EXPECT_EQ(at->column, positions.positionAt(offset).column);
  }
  std::optional<TextPosition> field =
      positionInFile(platform, "D.DAT", data.find("  1"), true);
  ASSERT_TRUE(field.has_value());
  EXPECT_EQ(field->line, 3u);
  EXPECT_EQ(field->column, 7u);
  EXPECT_FALSE(positionInFile(platform, "NONE.DAT", 0, false).has_value());
}

// The walk stops exactly when tervix with every option word stops, and in
// the same place of the program: tervix's console report is the one the
// walk's stop makes.
void expectAgreementWithTervix(const std::string& data) {
  std::optional<ReadingStop> stop = walk(data, nullptr);
  MemoryPlatform platform;
  platform.files["DADOS.DAT"] = data;
  // The option words must be the same as those the walk uses, or different write parts would run
  // and the two could stop at different places.
  RunOutcome tervix = runOn(platform,
                            "SAIDA.LST SIT BLO CIL MED POL AMO MRN SUS ANI DIR "
                            "DADOS.DAT");
  ASSERT_EQ(stop.has_value(), tervix.status == 1) << visible(tervix.console);
  if (stop) {
    // The search starts at 2 to pass over a line end at the very front of the console text. Only
    // the text up to the next line end is compared.
    EXPECT_EQ(
        visible(tervix.console.substr(0, tervix.console.find("\r\n", 2) + 2)),
        visible(failureReport(stop->failure)));
  }
}

std::vector<std::filesystem::path> corpusFiles() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(
           SOURCE_DIR / "fuzz" / "corpus" / "whole_run")) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  // Directory iteration has no fixed order; sorting makes each run take the files in the same one.
  std::sort(files.begin(), files.end());
  return files;
}

TEST(PlotCorpus, StopsExactlyWhereTervixWithEveryOptionWordStops) {
  std::vector<std::filesystem::path> files = corpusFiles();
  // With no files the loop would check nothing and the test would still pass.
  ASSERT_FALSE(files.empty());
  for (const auto& file : files) {
    SCOPED_TRACE(file.string());
    expectAgreementWithTervix(readFile(file));
  }
}

TEST(PlotCorpus, EveryPrefixOfTheExampleAgreesWithTervix) {
  std::string example = readFile(SOURCE_DIR / "examples" / "colecao.dat");
  ASSERT_FALSE(example.empty());
  // Begins with the empty file and ends with the whole example, so the cuts fall inside tags,
  // inside fields and between CR and LF.
  for (std::size_t size = 0; size <= example.size(); ++size) {
    SCOPED_TRACE(size);
    expectAgreementWithTervix(example.substr(0, size));
  }
}

}  // namespace
}  // namespace tervix
