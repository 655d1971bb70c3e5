// Hostile data files through the built program: whatever the file holds, the
// run ends with a complete listing or with exactly one failure report, in
// bounded time and memory, keeping the lines written before.
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

#include "base/failure.h"
#include "tests/program_runner.h"
#include "tests/run_in_memory.h"

namespace tervix {
namespace {

// Feeds damaged or extreme data files to the built program and checks how each run ends.
// hostileCases() builds one table from hand-written inputs, number type marks and records cut
// after a comma; the parameterized test writes each input to a scratch directory, runs it through
// runTervix() and compares status, console, listing and peak memory. The remaining tests sweep a
// byte or a failing record through many positions, or pass an executable or a directory as the
// data file. Where the right result depends on the position, a second run on the shortened file
// supplies it.
const std::string ALL_OPTIONS = "SIT BLO CIL MED POL AMO MRN SUS ANI DIR";
// A valid record put in front of a bad one. A case that then expects COLLECTION_LINE checks that
// the failure keeps what was listed before it. The 3 does not appear in the listing.
constexpr std::string_view COLLECTION = "COL,X7,3,TITULO\r\n";
constexpr std::string_view COLLECTION_LINE =
    "\"COLECAO\" \"X7\" \"TITULO\"\r\n";

std::string report(FailureKind kind, FailureSite site) {
  return failureReport({kind, site});
}

// Reserves the full size first, so ten million line ends (20,000,000 bytes) take one allocation
// instead of repeated growth.
std::string repeated(std::string_view piece, std::size_t count) {
  std::string bytes;
  bytes.reserve(piece.size() * count);
  for (std::size_t i = 0; i < count; ++i) bytes += piece;
  return bytes;
}

struct HostileCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  std::string name;
  // A function, not a string: the whole table exists while tests are registered, and stored bytes
  // would keep the 100 MiB inputs in memory throughout.
  std::function<std::string()> data;  // the data file's bytes
  int status;
  std::string console;  // exact, or empty for a complete run
  std::string listing;  // exact listing expected
  // Far below the largest inputs: 100 MiB is 102400 KiB against 16384 here, so a run that held
  // such a file whole would fail.
  long memoryLimitKib = 16 * 1024;

  // GoogleTest finds this through the argument's type and shows the case name instead of the
  // object's raw bytes.
  friend void PrintTo(const HostileCase& c, std::ostream* out) {
    *out << c.name;
  }
};

std::vector<HostileCase> hostileCases() {
  using K = FailureKind;
  // The numeric cases sit just outside a range: 1E39 passes the largest single (about 3.4E38),
  // 1D309 the largest double (about 1.8E308), and &H100000000 needs 33 bits. 1E-400 is too small
  // for a double but is accepted. The unclosed quote takes in the rest of the file, so the failure
  // is reported at the next field, the number.
  std::vector<HostileCase> cases = {
      {"NoCommaNoLineEnd100MB", [] { return std::string(100 << 20, 'x'); }, 1,
       report(K::OUT_OF_STRING_SPACE, sites::RECORD_TAG), ""},
      {"Blanks100MB", [] { return std::string(100 << 20, ' '); }, 1,
       report(K::INPUT_PAST_END_OF_FILE, sites::RECORD_TAG), ""},
      {"TenMillionEmptyLines", [] { return repeated("\r\n", 10'000'000); }, 0,
       "", ""},
      {"Field40000Bytes",
       [] { return "COL," + std::string(40000, 'c') + ",1,T\r\n"; }, 1,
       report(K::OUT_OF_STRING_SPACE, sites::COLLECTION_CODE), ""},
      {"NumberPastSingleRange",
       [] { return std::string(COLLECTION) + "COL,X8,1E39,T\r\n"; }, 1,
       report(K::OVERFLOW, sites::COLLECTION_NUMBER),
       std::string(COLLECTION_LINE)},
      {"NumberPastDoubleRange",
       [] { return std::string(COLLECTION) + "COL,X8,1D309,T\r\n"; }, 1,
       report(K::OVERFLOW, sites::COLLECTION_NUMBER),
       std::string(COLLECTION_LINE)},
      {"TinyNumberIsZero", [] { return "COL,X8,1E-400,T\r\n"; }, 0, "",
       "\"COLECAO\" \"X8\" \"T\"\r\n"},
      {"HexNumberPast32Bits", [] { return "COL,X8,&H100000000,T\r\n"; }, 1,
       report(K::OVERFLOW, sites::COLLECTION_NUMBER), ""},
      {"QuotedFieldWithoutClosingQuote",
       [] { return std::string(COLLECTION) + "COL,\"X8,3,TITULO\r\n"; }, 1,
       report(K::INPUT_PAST_END_OF_FILE, sites::COLLECTION_NUMBER),
       std::string(COLLECTION_LINE)},
      {"CarriageReturnOnlyLineEnds",
       [] { return "COL,X7,3,TITULO\rCOL,X8,1,B\r"; }, 0, "",
       std::string(COLLECTION_LINE) + "\"COLECAO\" \"X8\" \"B\"\r\n"},
      // A bare LF ends no field: the title takes in the next line's tag.
      {"LineFeedOnlyLineEnds", [] { return "COL,X7,3,TITULO\nCOL,X8,1,B\n"; },
       0, "", "\"COLECAO\" \"X7\" \"TITULOCOL\"\r\n"},
      {"ForeignTagOnTheLastLine",
       [] { return std::string(COLLECTION) + "ZZZ\r\n"; }, 1,
       report(K::INPUT_PAST_END_OF_FILE, sites::FOREIGN_RECORD_LINE),
       std::string(COLLECTION_LINE)},
  };

  // Type marks behind every kind of number.
  struct Mark {
    std::string number;
    // True when the run must stop with a type mismatch at the number.
    bool mismatch;
  };
  // Whole-number marks take only what fits: -32768% passes and 40000% does not, &HFFFF% fills 16
  // bits and &H10000% needs 17, and 3000000000& exceeds 2147483647. A fraction is refused, and so
  // is an exponent even when the value would fit, as 1E3% is 1000.
  const Mark marks[] = {
      {"5%", false},    {"5.5%", true},        {"1E3%", true},
      {"40000%", true}, {"-32768%", false},    {"5&", false},
      {"5.5&", true},   {"3000000000&", true}, {"5#", false},
      {"5.5!", false},  {"&HFFFF%", false},    {"&H10000%", true},
      {"&H1F&", false}, {"&O17#", false},      {"1D2&", true},
  };
  for (const Mark& mark : marks) {
    std::string name = "TypeMark";
    // Test names cannot hold punctuation, and dropping it would make "5%" and "5&" collide.
    // Spelled out, "5.5%" becomes TypeMark5Point5Percent.
    for (char c : mark.number) {
      switch (c) {
        case '%':
          name += "Percent";
          break;
        case '&':
          name += "Ampersand";
          break;
        case '#':
          name += "Hash";
          break;
        case '!':
          name += "Bang";
          break;
        case '.':
          name += "Point";
          break;
        case '-':
          name += "Minus";
          break;
        default:
          name += c;
      }
    }
    // The number is captured by value because the function runs long after `marks` is gone. No
    // valid record comes first, so a mismatch leaves an empty listing.
    cases.push_back(
        {name, [number = mark.number] { return "COL,X8," + number + ",T\r\n"; },
         mark.mismatch ? 1 : 0,
         mark.mismatch ? report(K::TYPE_MISMATCH, sites::COLLECTION_NUMBER)
                       : "",
         mark.mismatch ? "" : "\"COLECAO\" \"X8\" \"T\"\r\n"});
  }

  // A record cut short right behind each comma: the field behind it is
  // missing. The reads of each record kind, in order.
  struct Kind {
    std::string line;
    // One site for each comma in `line`, in reading order. The loop below pairs them by index, so
    // a missing or extra entry would shift or break the cuts.
    std::vector<FailureSite> fields;
  };
  const Kind kinds[] = {
      {"COL,X7,3,TITULO",
       {sites::COLLECTION_CODE, sites::COLLECTION_NUMBER,
        sites::COLLECTION_TITLE}},
      {"SIT,12,5,3,87,-23,30,15,-46,12,0,-20.6,-37.2",
       {sites::SITE_NUMBER, sites::SITE_TRIPLE_FIRST, sites::SITE_TRIPLE_SECOND,
        sites::SITE_TRIPLE_THIRD, sites::SITE_LATITUDE_DEGREES,
        sites::SITE_LATITUDE_MINUTES, sites::SITE_LATITUDE_SECONDS,
        sites::SITE_LONGITUDE_DEGREES, sites::SITE_LONGITUDE_MINUTES,
        sites::SITE_LONGITUDE_SECONDS, sites::SITE_CURRENT_FIRST,
        sites::SITE_CURRENT_SECOND}},
      {"BLO,12,0,10,5,0,136.4,133.2,30",
       {sites::ORIENTATION_BLOCK_ID, sites::ORIENTATION_UNUSED_FIRST,
        sites::ORIENTATION_HOUR, sites::ORIENTATION_MINUTE,
        sites::ORIENTATION_UNUSED_SECOND, sites::ORIENTATION_SUN,
        sites::ORIENTATION_MAGNETIC, sites::ORIENTATION_ANGLE}},
      {"MED,350,-40,4.2,A",
       {sites::MEAN_DECLINATION, sites::MEAN_INCLINATION, sites::MEAN_MAD,
        sites::MEAN_TEXT}},
      {"AMO,3A,1,2,S,M,1,2,A,1,2",
       {sites::SAMPLE_ID, sites::SAMPLE_NUMBER, sites::SAMPLE_TEMPLATE_VALUE,
        sites::SAMPLE_SUS_TEXT, sites::SAMPLE_MAG_TEXT, sites::SAMPLE_MAG_FIRST,
        sites::SAMPLE_MAG_SECOND, sites::SAMPLE_ANI_TEXT,
        sites::SAMPLE_ANI_FIRST, sites::SAMPLE_ANI_SECOND}},
      {"LAV,0,350,-40,25",
       {sites::LAV_STEP, sites::LAV_DECLINATION, sites::LAV_INCLINATION,
        sites::LAV_INTENSITY}},
      {"SUS,0,12", {sites::SUS_STEP, sites::SUS_SUSCEPTIBILITY}},
      {"ANI,0,10,20,3,100,30,2,200,50,1",
       {sites::ANI_STEP, sites::ANI_MAXIMUM_FIRST, sites::ANI_MAXIMUM_SECOND,
        sites::ANI_MAXIMUM_THIRD, sites::ANI_INTERMEDIATE_FIRST,
        sites::ANI_INTERMEDIATE_SECOND, sites::ANI_INTERMEDIATE_THIRD,
        sites::ANI_MINIMUM_FIRST, sites::ANI_MINIMUM_SECOND,
        sites::ANI_MINIMUM_THIRD}},
      {"DIR,350,-40,4.2,A",
       {sites::DIR_DECLINATION, sites::DIR_INCLINATION, sites::DIR_MAD,
        sites::DIR_TEXT}},
  };
  for (const Kind& kind : kinds) {
    std::size_t comma = 0;
    // Each pass moves to the next comma and keeps the text up to and including it. "SUS,0,12"
    // gives "SUS," failing at SUS_STEP, then "SUS,0," failing at SUS_SUSCEPTIBILITY.
    for (std::size_t field = 0; field < kind.fields.size(); ++field) {
      comma = kind.line.find(',', comma + 1);
      std::string cut = kind.line.substr(0, comma + 1);
      // The tag counts as field 1, so index 0 is named field 2. The three-letter tag keeps names
      // of different kinds apart.
      cases.push_back({kind.line.substr(0, 3) + "CutBeforeField" +
                           std::to_string(field + 2),
                       [cut] { return std::string(COLLECTION) + cut; }, 1,
                       report(K::INPUT_PAST_END_OF_FILE, kind.fields[field]),
                       std::string(COLLECTION_LINE)});
    }
  }
  return cases;
}

class HostileInput : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileInput, EndsWithItsMessageInBoundedMemory) {
  const HostileCase& c = GetParam();
  ScratchDirectory directory;
  // The input is built only now, for this one case.
  directory.write("DADOS.DAT", c.data());
  ProgramOutcome outcome =
      runTervix({"SAIDA.LST", ALL_OPTIONS, "DADOS.DAT"}, directory.path());
  EXPECT_FALSE(outcome.timedOut);
  // A run ended by a signal shows as 128 or more, so a crash cannot match the expected 0 or 1.
  EXPECT_EQ(outcome.status, c.status);
  EXPECT_EQ(visible(outcome.console), visible(c.console));
  EXPECT_EQ(visible(directory.read("SAIDA.LST")), visible(c.listing));
  // An unmeasured peak is -1, which would pass the upper bound below unnoticed.
  EXPECT_GE(outcome.peakMemoryKib, 0) << "install the time package";
  EXPECT_LE(outcome.peakMemoryKib, c.memoryLimitKib);
}

INSTANTIATE_TEST_SUITE_P(Files, HostileInput, testing::ValuesIn(hostileCases()),
                         [](const testing::TestParamInfo<HostileCase>& c) {
                           return c.param.name;
                         });

// An end-of-file byte anywhere in a record acts as the end of the file
// there.
TEST(HostileInput, EndOfFileByteInEveryPosition) {
  ScratchDirectory directory;
  const std::string record =
      "SIT,12,5,3,87,-23,30,15,-46,12,0,-20.6,-37.2\r\nMED,350,-40,4.2,A\r\n";
  // Goes one past the last index, so the byte is also tried behind the complete records.
  for (std::size_t at = 0; at <= record.size(); ++at) {
    SCOPED_TRACE(at);
    std::string cut = record.substr(0, at);
    directory.write("CUT.DAT", cut);
    // The truncated file sets the expectation, whether that run completes or fails, so no outcome
    // is written out per position.
    ProgramOutcome expected =
        runTervix({"CUT.LST", "SIT MED", "CUT.DAT"}, directory.path());
    std::string expectedListing = directory.read("CUT.LST");

    // The rest of the records still follows the byte; a run that read past it would differ from
    // the truncated one.
    directory.write("EOF.DAT", cut + '\x1a' + record.substr(at));
    ProgramOutcome ended =
        runTervix({"EOF.LST", "SIT MED", "EOF.DAT"}, directory.path());
    EXPECT_EQ(ended.status, expected.status);
    EXPECT_EQ(ended.console, expected.console);
    EXPECT_EQ(directory.read("EOF.LST"), expectedListing);
  }
}

// Fields drop NUL bytes wherever they stand, line ends included.
TEST(HostileInput, NulByteInEveryPositionOfFields) {
  ScratchDirectory directory;
  const std::string records =
      "COL,X7,3,TITULO\r\nMED,350,-40,4.2,A\r\nDIR,10,20,3,B\r\n";
  // The collection line is listed although the options name only MED and DIR.
  const std::string listed =
      "\"COLECAO\" \"X7\" \"TITULO\"\r\n"
      "\"MEDIA\" 0 350,-40 \"MAD\" 4.2 \"A\"\r\n"
      "\"DIR\" \"0-\" 10,20 \"MAD\" 3 \"B\"\r\n";
  for (std::size_t at = 0; at <= records.size(); ++at) {
    SCOPED_TRACE(at);
    // The NUL is added as a char. As a string literal it would end at once and add nothing.
    directory.write("NUL.DAT",
                    records.substr(0, at) + '\0' + records.substr(at));
    ProgramOutcome nul =
        runTervix({"NUL.LST", "MED DIR", "NUL.DAT"}, directory.path());
    EXPECT_EQ(nul.status, 0);
    EXPECT_EQ(nul.console, "");
    EXPECT_EQ(visible(directory.read("NUL.LST")), visible(listed));
  }
}

// A failing record anywhere in a real collection leaves exactly the listing
// of the records before it.
TEST(HostileInput, FailingRecordKeepsTheListingOfTheRecordsBefore) {
  ScratchDirectory directory;
  std::string data =
      readFile(std::string(TERVIX_SOURCE_DIR) + "/examples/colecao.dat");
  // readFile() gives "" for an unreadable file, and the loop would then test only an empty
  // collection.
  ASSERT_FALSE(data.empty());
  const std::string failing = "COL,X9,1E39,T\r\n";
  std::vector<std::size_t> lineStarts = {0};
  // Collects the offset behind each line end except a final one: "A\r\nB\r\n" gives 0 and 3, not
  // 6.
  for (std::size_t end = data.find("\r\n");
       end != std::string::npos && end + 2 < data.size();
       end = data.find("\r\n", end + 2)) {
    lineStarts.push_back(end + 2);
  }
  for (std::size_t at : lineStarts) {
    SCOPED_TRACE(at);
    directory.write("CUT.DAT", data.substr(0, at));
    ProgramOutcome cut =
        runTervix({"CUT.LST", ALL_OPTIONS, "CUT.DAT"}, directory.path());
    // Cuts fall on line starts, so the records before must run cleanly; otherwise the comparison
    // below would prove nothing about the failing record.
    ASSERT_EQ(cut.status, 0);
    // The later records stay in place, so anything listed after the failure shows up as a
    // difference.
    directory.write("BAD.DAT", data.substr(0, at) + failing + data.substr(at));
    ProgramOutcome bad =
        runTervix({"BAD.LST", ALL_OPTIONS, "BAD.DAT"}, directory.path());
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.console,
              report(FailureKind::OVERFLOW, sites::COLLECTION_NUMBER));
    EXPECT_EQ(directory.read("BAD.LST"), directory.read("CUT.LST"));
  }
}

// The program itself as a data file: binary garbage.
TEST(HostileInput, ExecutableAsDataFile) {
  ScratchDirectory directory;
  ProgramOutcome outcome =
      runTervix({"SAIDA.LST", ALL_OPTIONS, TERVIX_BINARY}, directory.path());
  EXPECT_FALSE(outcome.timedOut);
  // The bytes depend on the build, so either ending is accepted, but not a signal or a failed
  // start.
  ASSERT_TRUE(outcome.status == 0 || outcome.status == 1) << outcome.status;
  if (outcome.status == 0) {
    EXPECT_EQ(outcome.console, "");
  } else {
    EXPECT_TRUE(outcome.console.starts_with("\r\n"));
    // Searching from 2 skips the opening line end. The next one must be the last two bytes, which
    // allows exactly one report line.
    EXPECT_EQ(outcome.console.find("\r\n", 2), outcome.console.size() - 2)
        << visible(outcome.console);
    EXPECT_NE(outcome.console.find(" in module TERVIX   at address "),
              std::string::npos);
  }
  EXPECT_LE(outcome.peakMemoryKib, 16 * 1024);
}

TEST(HostileInput, DirectoryAsDataFile) {
  ScratchDirectory directory;
  // The old content shows whether the output was touched before the data file was found unusable.
  directory.write("SAIDA.LST", "kept");
  ProgramOutcome outcome = runTervix({"SAIDA.LST", ".."}, directory.path());
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.console,
            report(FailureKind::PATH_FILE_ACCESS_ERROR, sites::OPEN_DATA_FILE));
  EXPECT_EQ(directory.read("SAIDA.LST"), "kept");
}

}  // namespace
}  // namespace tervix
