// Whole runs with LAV, SUS and ANI records: the step test, the option word of
// each kind, the sample label and the failures.
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tests/run_in_memory.h"

namespace tervix {
namespace {

constexpr std::string_view X7_LINE = "\"COLECAO\" \"X7\" \"TITULO\"\r\n";

// Block 12 and sample 3A, neither listed in the runs below.
constexpr std::string_view BLOCK_12_SAMPLE_3A =
    "BLO,12,0,10,5,0,136.4,133.2,30\r\n"
    "AMO,3A,5,12.34,XXX,XXX,0,0,XXX,0,0\r\n";

struct StepZeroKind {
  std::string_view tag;
  std::string_view command;    // the run that lists the kind
  std::string_view values;     // the record's fields behind the step text
  std::string_view line;       // its line under block 12 and sample 3A
  std::string_view lineStart;  // the items before the block number
  std::string_view lastFieldMissing;  // the record with its last field cut
  std::string_view stepSite;          // where the step text is converted
  std::string_view blockSite;
  std::string_view lastFieldSite;
};

const StepZeroKind KINDS[] = {
    {"LAV", "SAIDA.LST MRN DADOS.DAT", ",350,-40,25",
     "\"MRN\" \"12-3A\" 350,-40 25\r\n", "\"MRN\" \"", "LAV,0,350,-40",
     "4500:0050", "4500:0060", "4500:0040"},
    {"SUS", "SAIDA.LST SUS DADOS.DAT", ",12", "\"SUSCEP\" \"12-3A\" 12\r\n",
     "\"SUSCEP\" \"", "SUS,0", "4500:0090", "4500:00A0", "4500:0080"},
    {"ANI", "SAIDA.LST ANI DADOS.DAT", ",10,20,3,100,30,2,200,50,1",
     "\"ANISO\" \"12-3A\" \"MAX\" 10,20 3 \"INT\" 100,30 2 \"MIN\" 200,50 "
     "1\r\n",
     "\"ANISO\" \"", "ANI,0,10,20,3,100,30,2,200,50", "4500:0150", "4500:0160",
     "4500:0140"},
};

std::string record(const StepZeroKind& kind, std::string_view step) {
  return std::string(kind.tag) + "," + std::string(step) +
         std::string(kind.values) + "\r\n";
}

struct StepCase {
  std::string_view stepText;
  bool listed;
};

// The number value of the step text, in double precision, is compared with
// zero: 1E-50 is not zero there, and 1E39 is a number, not an overflow.
const StepCase STEP_CASES[] = {
    {"0", true},
    {"00", true},
    {"0.0", true},
    {"-0", true},
    {"-0.0", true},
    {"NRM", true},
    {"", true},
    {" 0 ", true},
    {"0E5", true},
    {"1E-400", true},
    {"0.5", false},
    {"5", false},
    {"-1", false},
    {"1E-50", false},
    {"1E39", false},
    // Digits with at most one point, up to sixteen bytes, and the longer,
    // odder and marked texts around them.
    {"+0", true},
    {"0.", true},
    {".0", true},
    {"0.0.1", true},
    {"1.2.3", false},
    {"-.", true},
    {"0000000000000000", true},
    {"0000000000000001", false},
    {"0.00000000000001", false},
    {"0.000000000000001", false},
    {"00000000000000000", true},
    {"0%", true},
    {"0!", true},
    {"0 1", false},
    {"\"0\"", true},
};

TEST(StepZeroRecords, ListedOnlyForStepZero) {
  for (const StepZeroKind& kind : KINDS) {
    for (const StepCase& c : STEP_CASES) {
      SCOPED_TRACE(std::string(kind.tag) + " step \"" +
                   std::string(c.stepText) + "\"");
      // The COL record behind shows that the record was read whole.
      std::string data = std::string(BLOCK_12_SAMPLE_3A) +
                         record(kind, c.stepText) + "COL,X7,3,TITULO\r\n";
      RunOutcome outcome = runInMemory(kind.command, data);
      std::string expected =
          (c.listed ? std::string(kind.line) : std::string()) +
          std::string(X7_LINE);
      EXPECT_EQ(outcome.status, 0);
      EXPECT_EQ(outcome.console, "");
      EXPECT_EQ(visible(outcome.listing), visible(expected));
    }
  }
}

TEST(StepZeroRecords, EachKindListedUnderItsOwnWordOnly) {
  // LAV records go by MRN: the word LAV selects nothing.
  constexpr std::string_view COMMANDS[] = {
      "SAIDA.LST MRN DADOS.DAT", "SAIDA.LST SUS DADOS.DAT",
      "SAIDA.LST ANI DADOS.DAT", "SAIDA.LST LAV DADOS.DAT",
      "SAIDA.LST DADOS.DAT"};
  std::string data(BLOCK_12_SAMPLE_3A);
  for (const StepZeroKind& kind : KINDS) data += record(kind, "0");
  for (std::string_view command : COMMANDS) {
    SCOPED_TRACE(command);
    std::string expected;
    for (const StepZeroKind& kind : KINDS) {
      if (kind.command == command) expected += kind.line;
    }
    RunOutcome outcome = runInMemory(command, data);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(visible(outcome.listing), visible(expected));
  }
}

TEST(StepZeroRecords, AllKindsTogether) {
  std::string data(BLOCK_12_SAMPLE_3A);
  std::string expected;
  for (const StepZeroKind& kind : KINDS) {
    data += record(kind, "0");
    expected += kind.line;
  }
  RunOutcome outcome = runInMemory("SAIDA.LST MRN SUS ANI DADOS.DAT", data);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(visible(outcome.listing), visible(expected));
}

struct LabelCase {
  const char* name;
  std::string_view context;  // the orientation and sample records before
  std::string_view label;
};

const LabelCase LABEL_CASES[] = {
    {"BlockAndSample", BLOCK_12_SAMPLE_3A, "12-3A"},
    {"LeadingZeroDropped",
     "BLO,07,0,10,5,0,136.4,133.2,30\r\nAMO,3A,5,12.34,XXX,XXX,0,0,XXX,0,0\r\n",
     "7-3A"},
    {"CylinderLetterDropped",
     "CIL,12A,0,10,5,0,136.4,133.2,30\r\nAMO,3A,5,12.34,XXX,XXX,0,0,XXX,0,"
     "0\r\n",
     "12-3A"},
    {"NothingBeforeGivesZeroAndNoSample", "", "0-"},
    {"UnlistedSampleStillNamesTheMeasurements",
     "BLO,12,0,10,5,0,136.4,133.2,30\r\nAMO,3A,5,12.34,XXX,XXX,0,0,XXX,0,0\r\n"
     "AMO,4B,5,12.34,XXX,XXX,0,0,XXX,0,0\r\n",
     "12-4B"},
    {"NewBlockKeepsTheSample",
     "BLO,12,0,10,5,0,136.4,133.2,30\r\nAMO,3A,5,12.34,XXX,XXX,0,0,XXX,0,0\r\n"
     "BLO,13,0,10,5,0,136.4,133.2,30\r\n",
     "13-3A"},
};

TEST(StepZeroRecords, SampleLabelFromTheCurrentBlockAndSample) {
  for (const LabelCase& c : LABEL_CASES) {
    SCOPED_TRACE(c.name);
    std::string data = std::string(c.context) + "LAV,0,350,-40,25\r\n";
    RunOutcome outcome = runInMemory("SAIDA.LST MRN DADOS.DAT", data);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(
        visible(outcome.listing),
        visible("\"MRN\" \"" + std::string(c.label) + "\" 350,-40 25\r\n"));
  }
}

TEST(StepZeroRecords, CutShortByTheEndOfTheFile) {
  for (const StepZeroKind& kind : KINDS) {
    SCOPED_TRACE(kind.tag);
    std::string data = std::string(BLOCK_12_SAMPLE_3A) + record(kind, "0") +
                       std::string(kind.lastFieldMissing) + "\r\n";
    RunOutcome outcome = runInMemory(kind.command, data);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(
        visible(outcome.console),
        visible(reportText("Input past end of file", kind.lastFieldSite)));
    EXPECT_EQ(visible(outcome.listing), visible(kind.line));
  }
}

TEST(StepZeroRecords, StepTextIsConvertedAlsoWithoutTheOptionWord) {
  for (const StepZeroKind& kind : KINDS) {
    SCOPED_TRACE(kind.tag);
    std::string data = "COL,X7,3,TITULO\r\n" + std::string(BLOCK_12_SAMPLE_3A) +
                       record(kind, "1E400");
    RunOutcome outcome = runInMemory("SAIDA.LST DADOS.DAT", data);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(visible(outcome.console),
              visible(reportText("Overflow", kind.stepSite)));
    EXPECT_EQ(visible(outcome.listing), visible(X7_LINE));
  }
}

// The block number is formed after the line's first three items, and only
// for a record that is listed.
TEST(StepZeroRecords, BlockNumberBeyondSingleRangeStopsTheLine) {
  constexpr std::string_view HUGE_BLOCK =
      "BLO,1E39,0,10,5,0,136.4,133.2,30\r\n"
      "AMO,3A,5,12.34,XXX,XXX,0,0,XXX,0,0\r\n";
  for (const StepZeroKind& kind : KINDS) {
    SCOPED_TRACE(kind.tag);
    std::string data = "COL,X7,3,TITULO\r\n" + std::string(HUGE_BLOCK) +
                       record(kind, "5") + record(kind, "0");
    RunOutcome quiet = runInMemory("SAIDA.LST DADOS.DAT", data);
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(visible(quiet.listing), visible(X7_LINE));

    RunOutcome outcome = runInMemory(kind.command, data);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(visible(outcome.console),
              visible(reportText("Overflow", kind.blockSite)));
    EXPECT_EQ(visible(outcome.listing),
              visible(std::string(X7_LINE) + std::string(kind.lineStart)));
  }
}

// A value out of the single range stops the run whether the record is
// listed or not, and whether its kind's option word was given or not.
TEST(StepZeroRecords, ValueBeyondSingleRangeStopsEveryRecord) {
  for (const StepZeroKind& kind : KINDS) {
    for (std::string_view step : {"0", "5", "0.0", "-12.5"}) {
      for (std::string_view command :
           {kind.command, std::string_view("SAIDA.LST DADOS.DAT")}) {
        SCOPED_TRACE(std::string(kind.tag) + " step " + std::string(step) +
                     " in " + std::string(command));
        std::string_view lastMissing = kind.lastFieldMissing;
        std::string data =
            "COL,X7,3,TITULO\r\n" + std::string(BLOCK_12_SAMPLE_3A) +
            std::string(kind.tag) + "," + std::string(step) +
            std::string(lastMissing.substr(kind.tag.size() + 2)) + ",1E39\r\n";
        RunOutcome outcome = runInMemory(command, data);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(visible(outcome.console),
                  visible(reportText("Overflow", kind.lastFieldSite)));
        EXPECT_EQ(visible(outcome.listing), visible(X7_LINE));
      }
    }
  }
}

// Each line shows the number of the block read last, also when blocks come
// and go, and one out of range stops its first line even after other blocks
// have been shown.
TEST(StepZeroRecords, SampleLabelFollowsTheCurrentBlockAndSample) {
  const std::string data =
      "BLO,12,0,10,5,0,136.4,133.2,30\r\n"
      "AMO,3A,5,12.34,XXX,XXX,0,0,XXX,0,0\r\nLAV,0,1,2,3\r\n"
      "CIL,7B,0,10,5,0,136.4,133.2,30\r\nLAV,0,4,5,6\r\n"
      "BLO,12,0,10,5,0,136.4,133.2,30\r\nLAV,0,7,8,9\r\n"
      "AMO,4B,5,12.34,XXX,XXX,0,0,XXX,0,0\r\nLAV,0,2,2,2\r\n"
      "BLO,1E39,0,10,5,0,136.4,133.2,30\r\nLAV,0,1,1,1\r\n";
  RunOutcome outcome = runInMemory("SAIDA.LST MRN DADOS.DAT", data);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(visible(outcome.console),
            visible(reportText("Overflow", "4500:0060")));
  EXPECT_EQ(visible(outcome.listing), visible("\"MRN\" \"12-3A\" 1,2 3\r\n"
                                              "\"MRN\" \"7-3A\" 4,5 6\r\n"
                                              "\"MRN\" \"12-3A\" 7,8 9\r\n"
                                              "\"MRN\" \"12-4B\" 2,2 2\r\n"
                                              "\"MRN\" \""));
}

// A random collection written twice: once as a lab writes it, and once with
// a blank behind every comma and the tags in lower case, which reads the
// same but which the record loop's short cuts never take (a blank is no
// byte of plain fields found together, a lower-case tag no capital tag).
// Both must list the same bytes and stop the same way.
TEST(StepZeroRecords, RecordsPassedOverListAsRecordsRead) {
  std::mt19937_64 random(47);
  const auto plainDecimal = [&random] {
    std::string text = random() % 4 == 0 ? "-" : "";
    text += std::to_string(random() % 1000);
    if (random() % 3 != 0) text += "." + std::to_string(random() % 10000);
    return text;
  };
  constexpr std::string_view STEPS[] = {
      "0",   "0",    "5",  "10",  "80",
      "00",  "+0.0", "-5", "0.",  "1.5",
      "007", "1E3",  "0 ", "&H0", "12345678901234567"};
  constexpr std::string_view ODD_VALUES[] = {
      "1E39", "7%", "1.5&", " 3 ", "12345678901234567890", ""};
  constexpr std::string_view COMMANDS[] = {
      "SAIDA.LST SIT BLO CIL MED POL AMO MRN SUS ANI DIR DADOS.DAT",
      "SAIDA.LST MRN DADOS.DAT", "SAIDA.LST SUS ANI DADOS.DAT",
      "SAIDA.LST DADOS.DAT"};
  int stopped = 0;
  for (int round = 0; round < 60; ++round) {
    std::vector<std::vector<std::string>> records;
    for (int sample = 0; sample < 20; ++sample) {
      records.push_back({"BLO", std::to_string(sample), "0", "10", "5", "0",
                         "136.4", "133.2", "30"});
      records.push_back({"AMO", std::to_string(sample) + "A", "5", "12.34",
                         "XXX", "XXX", "0", "0", "XXX", "0", "0"});
      for (const char* tag : {"LAV", "LAV", "LAV", "LAV", "SUS", "LAV"}) {
        std::vector<std::string> fields = {
            tag, std::string(STEPS[random() % std::size(STEPS)])};
        for (int value = 0; value < (tag[0] == 'L' ? 3 : 1); ++value) {
          fields.push_back(
              random() % 200 == 0
                  ? std::string(ODD_VALUES[random() % std::size(ODD_VALUES)])
                  : plainDecimal());
        }
        records.push_back(fields);
      }
      records.push_back(
          {"DIR", plainDecimal(), plainDecimal(), plainDecimal(), "PCA 10-60"});
    }
    std::string plain;
    std::string padded;
    for (const std::vector<std::string>& fields : records) {
      for (std::size_t i = 0; i < fields.size(); ++i) {
        std::string field = fields[i];
        if (i == 0) {
          for (char& c : field) c = static_cast<char>(c - 'A' + 'a');
        }
        plain += (i == 0 ? "" : ",") + fields[i];
        padded += (i == 0 ? "" : ", ") + field;
      }
      plain += "\r\n";
      padded += "\r\n";
    }
    for (std::string_view command : COMMANDS) {
      MemoryPlatform plainPlatform;
      plainPlatform.files["DADOS.DAT"] = plain;
      const RunOutcome read = runOn(plainPlatform, command);
      MemoryPlatform paddedPlatform;
      paddedPlatform.files["DADOS.DAT"] = padded;
      const RunOutcome readPadded = runOn(paddedPlatform, command);
      ASSERT_EQ(read.status, readPadded.status) << command << "\n" << plain;
      ASSERT_EQ(visible(read.console), visible(readPadded.console)) << command;
      ASSERT_EQ(visible(read.listing), visible(readPadded.listing)) << command;
      if (read.status != 0) ++stopped;
    }
  }
  // Some runs stop on an odd value or step, most list to the end.
  EXPECT_GT(stopped, 10);
  EXPECT_LT(stopped, 200);
}

}  // namespace
}  // namespace tervix
