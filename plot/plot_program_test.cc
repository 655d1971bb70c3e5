// tervix-plot as users run it: the files it writes and only those, the
// command line, and the ends of a run that cannot draw.
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

#include "tests/program_runner.h"

namespace tervix {
namespace {

const std::filesystem::path SOURCE_DIR = TERVIX_SOURCE_DIR;

// Inside single quotes the shell takes every character as it is except the quote itself, which has
// to close the text, stand escaped, and open it again: it's becomes 'it'\''s'.
std::string shellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return quoted + "'";
}

// Standard output and standard error together.
ProgramOutcome runPlot(const std::vector<std::string>& arguments,
                       const std::string& directory) {
  std::string command = shellQuoted(TERVIX_PLOT_BINARY);
  for (const std::string& argument : arguments) {
    command += " " + shellQuoted(argument);
  }
  // The shell is there for 2>&1, which merges the two outputs into the one text the tests compare.
  // Each argument is quoted on its own, so spaces in a path do not split it.
  return runCommand({"/bin/sh", "-c", command + " 2>&1"}, directory);
}

std::set<std::string> filesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  // directory_iterator throws on a missing folder. Returning an empty set instead means that a
  // caller cannot tell a missing folder from an empty one; the tests for a stopped run accept
  // either.
  if (!std::filesystem::exists(folder)) return names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

const std::string EXAMPLE = (SOURCE_DIR / "examples" / "colecao.dat").string();

TEST(PlotProgram, DrawsEveryPlotOfTheExampleIntoAFolderItCreates) {
  ScratchDirectory directory;
  // Neither plots nor colecao exists yet, so the run has to create both levels.
  std::filesystem::path folder =
      std::filesystem::path(directory.path()) / "plots" / "colecao";
  ProgramOutcome outcome =
      runPlot({EXAMPLE, folder.string()}, directory.path());
  ASSERT_EQ(outcome.status, 0) << outcome.console;
  EXPECT_EQ(outcome.console, "");
  // The whole set is compared, so an extra file fails the test as much as a missing one. It has
  // three fixed names, three sites and eight samples, and -n1 to -n8 count the sample records
  // through the file, not within a site.
  const std::set<std::string> expected = {
      "index.html",         "sites.csv",           "poles.svg",
      "site-01-n1.svg",     "site-02-n2.svg",      "site-03-n3.svg",
      "sample-11-1-n1.svg", "sample-11-2-n2.svg",  "sample-12A-1-n3.svg",
      "sample-21-1-n4.svg", "sample-22A-1-n5.svg", "sample-31-1-n6.svg",
      "sample-31-2-n7.svg", "sample-32A-1-n8.svg"};
  EXPECT_EQ(filesIn(folder), expected);
  std::string index = readFile(folder / "index.html");
  for (const std::string& name : expected) {
    if (!name.ends_with(".svg")) continue;
    SCOPED_TRACE(name);
    EXPECT_NE(index.find("<img src=\"" + name + "\""), std::string::npos);
    // The closing tag at the very end shows that the plot was written to its last byte.
    EXPECT_TRUE(readFile(folder / name).ends_with("</svg>\n"));
  }
  // Block 12 and cylinder 12A: one label for tervix, two plots here.
  EXPECT_NE(index.find("<figcaption>Sample SG12-1</figcaption>"),
            std::string::npos);
  EXPECT_NE(index.find("<figcaption>Site 2</figcaption>"), std::string::npos);

  // One row a site; the pole is the one tervix lists on its POLO line.
  std::string csv = readFile(folder / "sites.csv");
  EXPECT_TRUE(
      csv.starts_with("site,latitude,longitude,stored_dec,stored_inc,"
                      "stored_mad,n,r,k,alpha95,fisher_dec,"
                      "fisher_inc,angle,pole_lat,pole_lon\r\n"));
  // These are the first seven columns of site 1: number, latitude, longitude, the three values of
  // its stored mean, and n, the 3 directions that went into the Fisher statistics.
  EXPECT_NE(csv.find("\r\n1,-23.55333,-46.725,352.4,-38.3,3.1,3,"),
            std::string::npos);
  EXPECT_NE(csv.find(",82.7,237.7\r\n"), std::string::npos);
  EXPECT_NE(csv.find(",-86.8,193.8\r\n"), std::string::npos);
  // One header and three site rows make four line ends.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 4);
}

TEST(PlotProgram, TouchesNoFileItDidNotWriteAndLeavesNoTemporaryOne) {
  ScratchDirectory directory;
  std::filesystem::path folder =
      std::filesystem::path(directory.path()) / "out";
  std::filesystem::create_directories(folder);
  directory.write("out/notes.txt", "field notes\n");
  // This is close to a plot's name but lacks the -n1 that siteFileStem adds, so the run must leave
  // it alone.
  directory.write("out/site-01.svg", "mine\n");
  ProgramOutcome outcome =
      runPlot({"--format", "png", EXAMPLE, folder.string()}, directory.path());
  ASSERT_EQ(outcome.status, 0) << outcome.console;
  EXPECT_EQ(directory.read("out/notes.txt"), "field notes\n");
  EXPECT_EQ(directory.read("out/site-01.svg"), "mine\n");
  for (const std::string& name : filesIn(folder)) {
    SCOPED_TRACE(name);
    // Temporary names begin with this prefix, so one that is left over means a stream was neither
    // renamed nor removed.
    EXPECT_FALSE(name.starts_with(".tervix-plot"));
    if (name.ends_with(".png")) {
      EXPECT_TRUE(readFile(folder / name).starts_with("\x89PNG\r\n\x1a\n"));
    }
  }
  EXPECT_TRUE(filesIn(folder).contains("sample-32A-1-n8.png"));

  // The second run goes into the same folder: it replaces index.html, which now embeds PDF
  // objects, while the plots of the first run stay beside the new ones.
  ProgramOutcome pdf =
      runPlot({"--format=pdf", EXAMPLE, folder.string()}, directory.path());
  ASSERT_EQ(pdf.status, 0) << pdf.console;
  EXPECT_TRUE(readFile(folder / "poles.pdf").starts_with("%PDF-"));
  EXPECT_NE(readFile(folder / "index.html").find("<object data=\"poles.pdf\""),
            std::string::npos);
}

TEST(PlotProgram, SelectsSitesAndSamples) {
  ScratchDirectory directory;
  ProgramOutcome site =
      runPlot({"--site", "2", EXAMPLE, "two"}, directory.path());
  ASSERT_EQ(site.status, 0) << site.console;
  // Selecting a site brings its samples along, here both samples of site 2, and its pole, so
  // poles.svg is written as well.
  EXPECT_EQ(filesIn(std::filesystem::path(directory.path()) / "two"),
            (std::set<std::string>{"index.html", "sites.csv", "poles.svg",
                                   "site-02-n2.svg", "sample-21-1-n4.svg",
                                   "sample-22A-1-n5.svg"}));
  // With or without the collection code.
  ProgramOutcome samples =
      runPlot({"--sample", "SG31-2", "--sample", "11-1", EXAMPLE, "some"},
              directory.path());
  ASSERT_EQ(samples.status, 0) << samples.console;
  // With samples alone no site is selected, so no pole is collected and poles.svg is missing. The
  // index and the table are still written; the table then holds its header only.
  EXPECT_EQ(
      filesIn(std::filesystem::path(directory.path()) / "some"),
      (std::set<std::string>{"index.html", "sites.csv", "sample-11-1-n1.svg",
                             "sample-31-2-n7.svg"}));
}

TEST(PlotProgram, StopsWhereTervixStopsAndWritesNoPlot) {
  ScratchDirectory directory;
  // The fourth record breaks off after its first value, with no line end, and the reading stops
  // there.
  directory.write("DADOS.DAT",
                  "COL,A,1,B\r\nSIT,1,2,3,4,-23,0,0,-46,0,0,0,0\r\n"
                  "DIR,10,20,1,A\r\nMED,10,");
  ProgramOutcome outcome = runPlot({"DADOS.DAT", "out"}, directory.path());
  EXPECT_EQ(outcome.status, 1);
  // The position 4:1 is the start of the record that was cut short, not the place where the bytes
  // ran out.
  EXPECT_EQ(outcome.console,
            "DADOS.DAT:4:1: error: MED record cut short by the end of the "
            "file; tervix stops with \"Input past end of file\" here; no plot "
            "is written\n");
  EXPECT_TRUE(filesIn(std::filesystem::path(directory.path()) / "out").empty());
}

TEST(PlotProgram, ValuesThatCannotBeDrawnGivePlotsWithNotes) {
  ScratchDirectory directory;
  directory.write("DADOS.DAT",
                  "COL,A,1,B\r\nSIT,1,2,3,4,-23,0,0,-46,0,0,0,0\r\n"
                  "BLO,1,1,9,0,0,10,10,30\r\nAMO,1,2,10,XXX,XXX,0,0,XXX,0,0\r\n"
                  "LAV,0,10,20,0\r\nLAV,5,10,20,0\r\nDIR,10,120,1,A\r\n"
                  "AMO,2,2,10,XXX,XXX,0,0,XXX,0,0\r\nLAV,NRM,10,20,1\r\n"
                  "MED,10,95,3,X\r\nSIT,2,2,3,4,95,0,0,-46,0,0,0,0\r\n");
  ProgramOutcome outcome = runPlot({"DADOS.DAT", "out"}, directory.path());
  ASSERT_EQ(outcome.status, 0) << outcome.console;
  std::filesystem::path folder =
      std::filesystem::path(directory.path()) / "out";
  // A value that cannot be drawn costs no file. poles.svg is here because the writer keeps a pole
  // for every MED record and leaves the check of its range to poleFigure; the second site has no
  // MED record and still gets its plot.
  EXPECT_EQ(filesIn(folder),
            (std::set<std::string>{"index.html", "sites.csv", "poles.svg",
                                   "site-01-n1.svg", "site-02-n2.svg",
                                   "sample-1-1-n1.svg", "sample-1-2-n2.svg"}));
  for (const std::string& name : filesIn(folder)) {
    if (name.ends_with(".svg")) {
      EXPECT_TRUE(readFile(folder / name).ends_with("</svg>\n")) << name;
    }
  }
}

// Memory holds one site and one sample, not the file: a generated 16 MB
// collection drawn for two of its sites stays within a few megabytes.
TEST(PlotProgram, MemoryStaysBoundedByTheLargestSite) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer keeps freed memory in quarantine, so "
                  "peak memory says nothing here";
#endif
  ScratchDirectory directory;
  ProgramOutcome generated =
      runCommand({TERVIX_GENERATOR, "16", "1", directory.file("d16.dat")},
                 directory.path());
  ASSERT_EQ(generated.status, 0);
  // The program is started without the shell that runPlot puts around it, so the measurement is
  // not taken through another process.
  ProgramOutcome outcome =
      runCommand({TERVIX_PLOT_BINARY, "--site", "2", "--site", "3",
                  directory.file("d16.dat"), directory.file("plots")},
                 directory.path(), 120);
  ASSERT_EQ(outcome.status, 0);
  EXPECT_TRUE(filesIn(directory.file("plots")).contains("site-02-n2.svg"));
  // A negative value means that nothing was measured. This must end the test, because a negative
  // number would pass the upper limit below.
  ASSERT_GE(outcome.peakMemoryKib, 0) << "install the time package";
  EXPECT_LE(outcome.peakMemoryKib, 24 * 1024);
}

// The program itself as a data file: it ends, with a plot or a stop.
TEST(PlotProgram, BinaryGarbageEndsWithPlotsOrAStop) {
  ScratchDirectory directory;
  ProgramOutcome outcome =
      runPlot({TERVIX_PLOT_BINARY, "plots"}, directory.path());
  ASSERT_TRUE(outcome.status == 0 || outcome.status == 1) << outcome.console;
  // A stop is found by the first reading, before the output folder is prepared, so not even one
  // plot may be there.
  if (outcome.status == 1) {
    EXPECT_NE(outcome.console.find(": error: "), std::string::npos);
    EXPECT_TRUE(filesIn(directory.file("plots")).empty());
  }
}

TEST(PlotProgram, CommandLineAndFolderFaultsExitWithTwo) {
  ScratchDirectory directory;
  // A plain file of this name stands in the way of the last table case and of the nested folder
  // below.
  directory.write("file", "x");
  struct Case {
    std::vector<std::string> arguments;
    std::string console;
  };
  const std::string usage =
      "Usage: tervix-plot [--format svg|pdf|png] [--site N]... "
      "[--sample LABEL]... [--step-unit mT|C] DATAFILE OUTPUT-FOLDER\n";
  // Console text is compared in full. Faults in the command line are followed by the usage text;
  // an unreadable data file and an output path that is not a folder give the message alone, since
  // the command line itself was well formed.
  const Case CASES[] = {
      {{}, "tervix-plot: DATAFILE and OUTPUT-FOLDER needed\n" + usage},
      {{EXAMPLE, "a", "b"}, "tervix-plot: too many arguments\n" + usage},
      {{"-x", EXAMPLE, "a"}, "tervix-plot: unknown option -x\n" + usage},
      {{"--format", "gif", EXAMPLE, "a"},
       "tervix-plot: unknown format gif\n" + usage},
      {{"--site", "two", EXAMPLE, "a"},
       "tervix-plot: --site needs a site number, not two\n" + usage},
      {{"--step-unit", "K", EXAMPLE, "a"},
       "tervix-plot: --step-unit needs mT or C\n" + usage},
      {{"NONE.DAT", "a"},
       "tervix-plot: cannot read NONE.DAT: File not found\n"},
      {{EXAMPLE, "file"}, "tervix-plot: file is not a folder\n"},
  };
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.console);
    ProgramOutcome outcome = runPlot(c.arguments, directory.path());
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.console, c.console);
  }
  ProgramOutcome nested = runPlot({EXAMPLE, "file/sub"}, directory.path());
  EXPECT_EQ(nested.status, 2);
  // Only the beginning is compared because the rest is the system's own wording.
  EXPECT_TRUE(nested.console.starts_with(
      "tervix-plot: cannot create folder file/sub: "))
      << nested.console;
  // None of the failing runs may have created the folder "a" or left anything else behind.
  EXPECT_EQ(filesIn(directory.path()), (std::set<std::string>{"file"}));

  ProgramOutcome help = runPlot({"--help"}, directory.path());
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.console.starts_with(usage));
  ProgramOutcome version = runPlot({"--version"}, directory.path());
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(version.console.starts_with("tervix-plot "));
}

}  // namespace
}  // namespace tervix
