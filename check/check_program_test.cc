// The tervix-check program as users run it.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "check/checker.h"
#include "check/diagnostics.h"
#include "check/help.h"
#include "check/report.h"
#include "platform/memory_platform.h"
#include "tests/program_runner.h"
#include "tests/run_in_memory.h"

namespace tervix {
namespace {

// Runs the built checker as a separate process and compares its exit status and its printed text
// with what a user should see. Tests that bring their own data write it into a ScratchDirectory
// and pass that path as the working directory; tests of the shipped example run from the source
// tree. In the expected results, 0 means that no finding counted against the file, 1 that one did,
// and 2 that the check could not be done. Many expectations are whole reports, so a change of
// wording, order or position in the checker's output shows up here.
const std::filesystem::path SOURCE_DIR = TERVIX_SOURCE_DIR;

ProgramOutcome runCheck(const std::vector<std::string>& arguments,
                        const std::string& directory) {
  // Every argument stays an element of its own, so a caller needs no quoting; in
  // runCheckWithErrors the arguments are one piece of shell text.
  std::vector<std::string> command = {TERVIX_CHECK_BINARY};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return runCommand(command, directory);
}

// Standard output and standard error together, through the shell.
ProgramOutcome runCheckWithErrors(const std::string& arguments,
                                  const std::string& directory) {
  // The shell splits `arguments` at blanks and interprets them, so a caller must quote special
  // characters itself, as in 'a;b.dat'. Only the program's path is quoted here.
  return runCommand(
      {"/bin/sh", "-c",
       std::string("'") + TERVIX_CHECK_BINARY + "' " + arguments + " 2>&1"},
      directory);
}

TEST(CheckProgram, ReportsFindingsAndExitsWithOneOnAnError) {
  ScratchDirectory directory;
  // XYZ ends its line, so the skip takes the COL line with it: that record is missing from the
  // counts, which show 2 records, the foreign one and the SIT. In the SIT record the 2 is the
  // first of the three site numbers, and the file ends before the second.
  directory.write("dados.dat", "XYZ\r\nCOL,A,1,B\r\nSIT,1,2\r\n");
  ProgramOutcome outcome = runCheck({"dados.dat"}, directory.path());
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.console,
            "dados.dat:1:1: warning: unknown record tag \"XYZ\": it ends its "
            "line, so tervix skips the whole next line, line 2 "
            "(\"COL,A,1,B\") [foreign-tag-drops-line]\n"
            "dados.dat:3:1: error: SIT record cut short by the end of the "
            "file before its second of the three site numbers; tervix stops "
            "with \"Input past end of file\" here [cut-short]\n"
            "dados.dat: 2 records (1 SIT, 1 foreign)\n"
            "dados.dat: 1 error, 1 warning, 0 notes (1 cut-short, 1 "
            "foreign-tag-drops-line)\n");

  // With --quiet the warning and both closing lines disappear, but the error still prints and
  // still sets the status.
  ProgramOutcome quiet = runCheck({"--quiet", "dados.dat"}, directory.path());
  EXPECT_EQ(quiet.status, 1);
  EXPECT_EQ(quiet.console,
            "dados.dat:3:1: error: SIT record cut short by the end of the "
            "file before its second of the three site numbers; tervix stops "
            "with \"Input past end of file\" here [cut-short]\n");
}

TEST(CheckProgram, TheShippedExampleGivesOnlyItsDeliberateCompassCases) {
  // The example collection shows each rule of the azimuth: cylinder 12A's
  // readings disagree (the sun's is taken), block 21's disagree near noon
  // (the magnetic one is taken), cylinder 22A has no sun reading.
  ProgramOutcome outcome =
      runCheck({"examples/colecao.dat"}, SOURCE_DIR.string());
  // Notes alone leave the status at 0.
  EXPECT_EQ(outcome.status, 0);
  // Positions and counts are tied to the contents of the example file: a line added or removed
  // there moves the line numbers, and the tag counts must still add up to the record total, now
  // 70.
  EXPECT_EQ(outcome.console,
            "examples/colecao.dat:18:18: note: the sun compass reading "
            "218.7 and the magnetic one 204.1 differ by 14.6 degrees, more "
            "than 6 and less than 354: tervix takes the sun reading, azimuth "
            "219 [compass-disagree]\n"
            "examples/colecao.dat:29:18: note: the sun compass reading "
            "61.8 and the magnetic one 73.4 differ by 11.6 degrees, more than "
            "6 and less than 354: the sun reading was taken near noon (12 h "
            "20 min), so tervix takes the magnetic reading, azimuth 73 "
            "[compass-disagree]\n"
            "examples/colecao.dat:37:19: note: no sun compass reading (999): "
            "tervix takes the magnetic reading, azimuth 288 "
            "[compass-missing]\n"
            "examples/colecao.dat: 70 records (1 COL, 3 SIT, 2 BLO, 1 BPB, 2 "
            "CIL, 1 BPC, 3 MED, 8 AMO, 29 LAV, 8 SUS, 4 ANI, 8 DIR)\n"
            "examples/colecao.dat: 0 errors, 0 warnings, 3 notes (2 "
            "compass-disagree, 1 compass-missing)\n");
}

TEST(CheckProgram, UnreadableFileOrWrongCommandLineExitsWithTwo) {
  ScratchDirectory directory;
  // Nothing was written into the scratch directory, so the name is well formed but has no file
  // behind it.
  ProgramOutcome missing = runCheckWithErrors("NENHUM.DAT", directory.path());
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.console,
            "tervix-check: cannot read NENHUM.DAT: File not found\n");

  ProgramOutcome none = runCheckWithErrors("", directory.path());
  EXPECT_EQ(none.status, 2);
  EXPECT_EQ(none.console, std::string(USAGE) + "\n");

  // Exactly one data file is accepted; neither of these two exists, and only the status is
  // compared.
  ProgramOutcome two = runCheckWithErrors("A.DAT B.DAT", directory.path());
  EXPECT_EQ(two.status, 2);

  ProgramOutcome unknown = runCheckWithErrors("-x A.DAT", directory.path());
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.console,
            "tervix-check: unknown option -x\n" + std::string(USAGE) + "\n");
}

TEST(CheckProgram, NamesAndOpensTheDataFileByTervixsOwnRules) {
  ScratchDirectory directory;
  // The file really exists under this name. The later refusal with "Bad file name" therefore comes
  // from the rule about names and not from a missing file.
  directory.write("a;b.dat", "COL,SG,3,T\r\n");
  // The directory has to exist before sub/x.dat is written into it.
  std::filesystem::create_directory(directory.path() + "/sub");
  directory.write("sub/x.dat", "COL,SG,3,T\r\n");
  // A backslash separates directories, as for tervix.
  ProgramOutcome nested = runCheck({"sub\\x.dat"}, directory.path());
  EXPECT_EQ(nested.status, 0);
  // The report repeats the name as it was typed, backslash included, although the file it opened
  // is sub/x.dat.
  EXPECT_TRUE(nested.console.starts_with("sub\\x.dat: 1 record (1 COL)\n"))
      << nested.console;
  // A name tervix refuses is refused here too, before the system is asked.
  ProgramOutcome refused = runCheckWithErrors("'a;b.dat'", directory.path());
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.console,
            "tervix-check: cannot read a;b.dat: Bad file name\n");
}

// A foreign tag (a warning) and three disagreeing compass readings (notes).
constexpr std::string_view OPTIONS_DATA =
    "COL,SG,3,T\r\nXYZ,1\r\nBLO,1,0,9,0,0,100,120,30\r\n"
    "BLO,1,0,9,0,0,100,130,30\r\nBLO,1,0,9,0,0,100,140,30\r\n";
// Here a comma follows XYZ, so only the rest of its own line is skipped and the BLO line after it
// is read. A tag that ends its line, as in the first test, costs the next line too.
constexpr std::string_view FOREIGN_LINE =
    "o.dat:2:1: warning: unknown record tag \"XYZ\": tervix skips the rest of "
    "the line [foreign-tag]\n";
// Column 15 is where the sun reading 100 begins in the first BLO line. The three lines differ by
// 20, 30 and 40 degrees, so each gives a note; this is the text of the first only.
constexpr std::string_view FIRST_COMPASS_LINE =
    "o.dat:3:15: note: the sun compass reading 100 and the magnetic one 120 "
    "differ by 20 degrees, more than 6 and less than 354: tervix takes the "
    "sun reading, azimuth 100 [compass-disagree]\n";
// The foreign record counts towards the total: 1 + 3 + 1 = 5.
constexpr std::string_view RECORDS_LINE =
    "o.dat: 5 records (1 COL, 3 BLO, 1 foreign)\n";

struct OptionCase {
  // Becomes part of the test's name through the function at the end of the instantiation, so it
  // must be unique and hold only letters, digits and underscores, as GoogleTest requires.
  const char* name;
  std::vector<std::string> options;
  int status;
  // The report begins with this and, when `summary` is not empty, ends with
  // it.
  std::string start;
  // When this is empty, `start` must be the entire output and not just its beginning.
  std::string summary;
};

class CheckOptions : public ::testing::TestWithParam<OptionCase> {};

// Only the two ends of a report are compared when a summary is given. In WarningsAlonePass, for
// instance, the second and third compass notes and the records line between them go unchecked.
TEST_P(CheckOptions, SelectCountAndShowTheFindings) {
  const OptionCase& c = GetParam();
  ScratchDirectory directory;
  directory.write("o.dat", OPTIONS_DATA);
  std::vector<std::string> arguments = c.options;
  arguments.push_back("o.dat");
  ProgramOutcome outcome = runCheck(arguments, directory.path());
  EXPECT_EQ(outcome.status, c.status);
  EXPECT_TRUE(outcome.console.starts_with(c.start)) << outcome.console;
  EXPECT_TRUE(outcome.console.ends_with(c.summary)) << outcome.console;
  // Every string ends with an empty one, so the check above proves nothing without a summary. The
  // exact comparison takes over: for QuietPrintsErrorsAlone, with both texts empty, it demands no
  // output at all.
  if (c.summary.empty()) {
    EXPECT_EQ(outcome.console, c.start);
  }
}

// All cases read the same data, one warning and three notes, so the options alone make the
// difference. --strict turns the single warning into status 1, and with --quiet that warning is
// all that prints. An ignored diagnostic leaves both the totals and the status. --max-findings 1
// shortens only the listing: one compass note is shown, 2 are reported as not shown, and the
// summary still says 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckOptions,
    ::testing::Values(
        OptionCase{"WarningsAlonePass",
                   {},
                   0,
                   std::string(FOREIGN_LINE) + std::string(FIRST_COMPASS_LINE),
                   "o.dat: 0 errors, 1 warning, 3 notes (1 foreign-tag, 3 "
                   "compass-disagree)\n"},
        OptionCase{"StrictCountsWarnings",
                   {"--strict"},
                   1,
                   std::string(FOREIGN_LINE),
                   "o.dat: 0 errors, 1 warning, 3 notes (1 foreign-tag, 3 "
                   "compass-disagree)\n"},
        OptionCase{"StrictQuietPrintsWhatCounts",
                   {"--strict", "--quiet"},
                   1,
                   std::string(FOREIGN_LINE),
                   ""},
        OptionCase{"QuietPrintsErrorsAlone", {"-q"}, 0, "", ""},
        OptionCase{"IgnoredWarningsDoNotCount",
                   {"--strict", "--ignore", "foreign-tag"},
                   0,
                   std::string(FIRST_COMPASS_LINE),
                   "o.dat: 0 errors, 0 warnings, 3 notes (3 "
                   "compass-disagree)\n"},
        OptionCase{"OnlyTheNamedDiagnostics",
                   {"--only=foreign-tag,cut-short"},
                   0,
                   std::string(FOREIGN_LINE) + std::string(RECORDS_LINE),
                   "o.dat: 0 errors, 1 warning, 0 notes (1 foreign-tag)\n"},
        OptionCase{"MaxFindingsPerDiagnostic",
                   {"--max-findings", "1"},
                   0,
                   std::string(FOREIGN_LINE) + std::string(FIRST_COMPASS_LINE) +
                       "o.dat: 2 more compass-disagree not shown "
                       "(--max-findings 1)\n" +
                       std::string(RECORDS_LINE),
                   "o.dat: 0 errors, 1 warning, 3 notes (1 foreign-tag, 3 "
                   "compass-disagree)\n"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(CheckProgram, TheShippedExamplePassesTheStrictGuard) {
  ProgramOutcome outcome = runCheck(
      {"--strict", "--quiet", "examples/colecao.dat"}, SOURCE_DIR.string());
  // The example's three compass notes do not count even under --strict, and --quiet prints only
  // what counts, so nothing is left to print.
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.console, "");
}

TEST(CheckProgram, WrongOptionValuesExitWithTwo) {
  ScratchDirectory directory;
  // The file is there and readable, so each status 2 below comes from the option and not from the
  // data.
  directory.write("o.dat", OPTIONS_DATA);
  ProgramOutcome unknown =
      runCheckWithErrors("--only nada o.dat", directory.path());
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.console,
            "tervix-check: no diagnostic is named \"nada\" (tervix-check "
            "--help lists them)\n" +
                std::string(USAGE) + "\n");
  ProgramOutcome count =
      runCheckWithErrors("--max-findings x o.dat", directory.path());
  EXPECT_EQ(count.status, 2);
  // --ignore stands last, with no value behind it; the file name comes before it and cannot be
  // taken for one.
  ProgramOutcome missing =
      runCheckWithErrors("o.dat --ignore", directory.path());
  EXPECT_EQ(missing.status, 2);
}

TEST(CheckProgram, AReportThatCannotBeWrittenExitsWithTwo) {
  ScratchDirectory directory;
  directory.write("o.dat", OPTIONS_DATA);
  // Standard error to the pipe, standard output elsewhere.
  auto run = [&](const std::string& redirection) {
    // The shell applies redirections from left to right: standard error first becomes a copy of
    // the pipe, then standard output alone is moved away. In the other order the message would
    // follow standard output and be lost.
    return runCommand({"/bin/sh", "-c",
                       std::string("'") + TERVIX_CHECK_BINARY +
                           "' o.dat 2>&1 " + redirection},
                      directory.path());
  };
  // On Linux every write to /dev/full fails as if the disk were full, which gives the message its
  // fixed ending.
  ProgramOutcome full = run(">/dev/full");
  EXPECT_EQ(full.status, 2);
  EXPECT_EQ(full.console,
            "tervix-check: cannot write the report: No space left on device\n");
  // This starts the program with standard output closed. Only the beginning of the message is
  // compared, not the system's reason.
  ProgramOutcome closed = run(">&-");
  EXPECT_EQ(closed.status, 2);
  EXPECT_TRUE(
      closed.console.starts_with("tervix-check: cannot write the report"))
      << closed.console;
}

TEST(CheckProgram, MemoryThatRunsOutExitsWithTwo) {
#if defined(__SANITIZE_ADDRESS__)
  // GTEST_SKIP returns from the test, so none of the runs below take place in such a build.
  GTEST_SKIP() << "the sanitizer runtime needs more memory than the limit";
#endif
  ScratchDirectory directory;
  std::string data;
  // Makes about 120 KiB of valid records, so that a run needs clearly more than the program does
  // just to start.
  for (int i = 0; i < 4000; ++i) {
    data += "COL,C" + std::to_string(i) + ",3,TITULO DA COLECAO\r\n";
  }
  directory.write("dados.dat", data);
  // The limit set by ulimit holds for this shell and what it runs, not for the test itself.
  // Through exec the program takes the shell's place, so the status is the program's own.
  auto runUnder = [&](long kib, const std::string& arguments) {
    return runCommand({"/bin/sh", "-c",
                       "ulimit -v " + std::to_string(kib) + "; exec '" +
                           TERVIX_CHECK_BINARY + "' " + arguments + " 2>&1"},
                      directory.path());
  };
  // The lowest address-space limit, in KiB, at which the program starts.
  long kib = 2048;
  // --version reads no data file, so success means only that the program can start. The bound of
  // 1L << 20 KiB, which is 1 GiB, keeps the search from running forever.
  while (runUnder(kib, "--version").status != 0) {
    kib += 256;
    ASSERT_LT(kib, 1L << 20) << "the program does not start";
  }
  // From there up, each run either checks the whole file or says that
  // memory ran out; it never ends without a message.
  const std::string whole =
      "dados.dat: 4000 records (4000 COL)\n"
      "dados.dat: 0 errors, 0 warnings, 0 notes\n";
  const std::string short_of_memory =
      "tervix-check: cannot check dados.dat: Out of string space\n";
  bool ranShort = false;
  bool checked = false;
  // Climbs in steps of 64 KiB through at most 128 limits and stops at the first run that does not
  // report a shortage.
  for (long limit = kib; limit < kib + 8192 && !checked; limit += 64) {
    SCOPED_TRACE(limit);
    ProgramOutcome outcome = runUnder(limit, "dados.dat");
    // Status 2 is accepted only with the exact message for memory. Any other ending, a crash
    // included, goes to the other branch and fails unless it is a complete, clean check.
    if (outcome.status == 2) {
      EXPECT_EQ(outcome.console, short_of_memory);
      ranShort = true;
    } else {
      EXPECT_EQ(outcome.status, 0);
      EXPECT_EQ(outcome.console, whole);
      checked = true;
    }
  }
  EXPECT_TRUE(checked) << "the check never had the memory it needs";
  // Whether a limit falls between the two depends on how this system
  // places the program's memory; when it does, the message was right.
  if (!ranShort) GTEST_LOG_(INFO) << "no limit ran short of memory here";
}

TEST(CheckProgram, HelpExplainsEveryDiagnosticWithItsExample) {
  ScratchDirectory directory;
  ProgramOutcome help = runCheck({"--help"}, directory.path());
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.console.starts_with(std::string(USAGE) + "\n"));
  // Going by index reaches every diagnostic, so a new one is tested without a change here. It
  // relies on the identifiers running from 0 to DIAGNOSTIC_COUNT - 1 without gaps.
  for (std::size_t i = 0; i < DIAGNOSTIC_COUNT; ++i) {
    const DiagnosticInfo& info = diagnosticInfo(static_cast<DiagnosticId>(i));
    SCOPED_TRACE(info.name);
    std::string heading = "\n  " + std::string(info.name) + " (" +
                          std::string(severityName(info.severity)) + ")\n";
    std::size_t at = help.console.find(heading);
    // Has to end the test on failure: substr below would throw if it were given npos as its start.
    ASSERT_NE(at, std::string::npos);
    // A diagnostic without an example needs only its heading.
    if (info.example.empty()) continue;
    // The example's own finding stands in its section.
    std::size_t next = help.console.find("\n\n  ", at + 1);
    // The + 1 keeps the newline that ends the section's last line, which the search below needs:
    // with `at` 500 and `next` 800 the length is 301. For the last section `next` is npos, npos +
    // 1 wraps to 0, and the length becomes so large that substr stops at the end of the text.
    std::string section = help.console.substr(at, next + 1 - at);
    // The bracketed name closes a finding's line in a report, so finding it shows that the
    // example's output includes the very diagnostic it illustrates.
    EXPECT_NE(section.find("[" + std::string(info.name) + "]\n"),
              std::string::npos)
        << section;
  }
}

}  // namespace
}  // namespace tervix
