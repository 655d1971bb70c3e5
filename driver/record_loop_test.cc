/*
 * Runs the whole program in memory on small data files and compares the listing, the exit status
 * and the console text with what is expected. A table of cases covers how fields, lines and the
 * end of the file are read. Two further tests cover the collection code carried into a later
 * record and the choice of write part by tag.
 */
#include "driver/record_loop.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>

#include "platform/memory_platform.h"
#include "records/record_walk.h"
#include "tests/run_in_memory.h"

namespace tervix {
namespace {

struct LoopCase {
  const char* name;
  std::string_view data;
  std::string_view listing;
  int status;
  std::string_view console;
};

// The failing cases expect this line too: a stop closes the listing, so what was listed before the
// failure must still arrive.
constexpr std::string_view X7_LINE = "\"COLECAO\" \"X7\" \"TITULO\"\r\n";

// The address in a failing case differs with the read that met the end of the file: 0010 for
// blanks where a tag would start, 0020 behind a foreign tag, 0050 inside a collection whose title
// is missing.
const LoopCase LOOP_CASES[] = {
    {"EmptyFile", "", "", 0, ""},
    {"CollectionLine", "COL,X7,3,TITULO\r\n",
     "\"COLECAO\" \"X7\" \"TITULO\"\r\n", 0, ""},
    {"LastRecordWithoutLineEnd", "COL,X7,3,TITULO",
     "\"COLECAO\" \"X7\" \"TITULO\"\r\n", 0, ""},
    {"EndOfFileCharacterBehindLastLine", "COL,X7,3,TITULO\r\n\x1a",
     "\"COLECAO\" \"X7\" \"TITULO\"\r\n", 0, ""},
    {"LongFirstFieldCountsByThreeBytes",
     "colecao,X7,3,TITULO\r\nColecao,X8,1,B\r\n",
     "\"COLECAO\" \"X7\" \"TITULO\"\r\n\"COLECAO\" \"X8\" \"B\"\r\n", 0, ""},
    {"EmptyLinesAreHarmless", "\r\n\r\nCOL,X7,3,TITULO\r\n\r\n",
     "\"COLECAO\" \"X7\" \"TITULO\"\r\n", 0, ""},
    {"LeadingCommaMakesTheNextFieldATag", ",COL,X7,3,TITULO\r\n",
     "\"COLECAO\" \"X7\" \"TITULO\"\r\n", 0, ""},
    {"ForeignRecordSkippedToItsLineEnd",
     "XYZ,1,2,3\r\nCO,1\r\nCOL,X7,3,TITULO\r\n",
     "\"COLECAO\" \"X7\" \"TITULO\"\r\n", 0, ""},
    {"ForeignTagEndingItsLineDropsTheNextLine",
     "XYZ\r\nCOL,A,1,B\r\nCOL,X7,3,TITULO\r\n",
     "\"COLECAO\" \"X7\" \"TITULO\"\r\n", 0, ""},
    {"CollectionFieldsGoOnOverTheLineEnd", "COL,X7\r\n3\r\nTITULO\r\n",
     "\"COLECAO\" \"X7\" \"TITULO\"\r\n", 0, ""},
    {"ForeignTagOnTheLastLine", "COL,X7,3,TITULO\r\nXYZ\r\n", X7_LINE, 1,
     "\r\nInput past end of file in module TERVIX   at address 1100:0020\r\n"},
    {"ForeignTagOnTheLastLineWithoutLineEnd", "COL,X7,3,TITULO\r\nXYZ", X7_LINE,
     1,
     "\r\nInput past end of file in module TERVIX   at address 1100:0020\r\n"},
    {"RecordCutShortByTheEndOfTheFile", "COL,X7,3,TITULO\r\nCOL,X8,3", X7_LINE,
     1,
     "\r\nInput past end of file in module TERVIX   at address 1100:0050\r\n"},
    {"BlanksBehindTheLastLineEnd", "COL,X7,3,TITULO\r\n   ", X7_LINE, 1,
     "\r\nInput past end of file in module TERVIX   at address 1100:0010\r\n"},
    // A bare LF ends no field: the title runs on into the next line, and the
    // rest of that line reads as a foreign record.
    {"LineFeedOnlyLineEnds", "COL,X7,3,TITULO\nCOL,X8,3,B\n",
     "\"COLECAO\" \"X7\" \"TITULOCOL\"\r\n", 0, ""},
};

class RecordLoop : public testing::TestWithParam<LoopCase> {};

TEST_P(RecordLoop, ListsTheData) {
  const LoopCase& c = GetParam();
  RunOutcome outcome = runInMemory("SAIDA.LST DADOS.DAT", c.data);
  EXPECT_EQ(visible(outcome.listing), visible(c.listing));
  EXPECT_EQ(outcome.status, c.status);
  EXPECT_EQ(visible(outcome.console), visible(c.console));
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordLoop, testing::ValuesIn(LOOP_CASES),
                         [](const testing::TestParamInfo<LoopCase>& c) {
                           // The name becomes part of the test's name, so it must be unique and
                           // hold no blanks or punctuation.
                           return std::string(c.param.name);
                         });

TEST(RecordLoop, SecondCollectionReplacesTheCode) {
  // The sample label starts with B2, the code of the later collection; with A1 kept it would read
  // A10-3.
  RunOutcome outcome = runInMemory("SAIDA.LST AMO DADOS.DAT",
                                   "COL,A1,1,T\r\nCOL,B2,1,U\r\n"
                                   "AMO,3,1,2,XXX,XXX,0,0,XXX,0,0\r\n");
  EXPECT_EQ(visible(outcome.listing),
            visible("\"COLECAO\" \"A1\" \"T\"\r\n\"COLECAO\" \"B2\" \"U\"\r\n"
                    "\"B20-3\" 1  2.0 \r\n"));
}

// Every tag reaches the write part of the kind the tag rule names. The first
// line of the listing tells which one ran: each writes its own label, and a
// foreign tag lets the collection line behind it come first.
TEST(RecordLoop, EachTagReachesTheWritePartOfItsKind) {
  // Holds exact tags, other cases, longer words, words cut short and near misses such as C0L with
  // a zero. In the entry with \xe9 the escape ends at T, which is no hexadecimal digit.
  constexpr std::string_view FIRST_FIELDS[] = {
      "COL", "col", "Colecao", "CO",     "C",   "COX",     "SIT", "sIt",
      "SI",  "BLO", "blo",     "BPB",    "bpb", "BLA",     "CIL", "Cil",
      "BPC", "bPc", "MED",     "medx",   "AMO", "amostra", "AM",  "LAV",
      "lav", "SUS", "Sus",     "ANI",    "ani", "DIR",     "dir", "DI",
      "DIX", "XYZ", "C0L",     "\xe9TE", "",
  };
  for (std::string_view field : FIRST_FIELDS) {
    SCOPED_TRACE(field);
    const RecordTag tag(field);
    std::string_view line;
    // The expected line follows the kind that RecordTag itself reports, so this checks the
    // dispatch; a changed tag rule moves the expectation with it.
    switch (tag.kind()) {
      case RecordKind::COLLECTION:
        line = "\"COLECAO\" \"0\" \"0\"\r\n";
        break;
      case RecordKind::SITE:
        line = "\"SIT\" ";
        break;
      case RecordKind::ORIENTATION:
        line = tag.text() == "BLO" || tag.text() == "BPB" ? "\"BLO\" "
                                                          : "\"CIL\" ";
        break;
      case RecordKind::MEAN_DIRECTION:
        line = "\"MEDIA\" ";
        break;
      case RecordKind::SAMPLE:
        line = "\"0-0\" ";
        break;
      case RecordKind::MEASUREMENT:
        line = "\"MRN\" ";
        break;
      case RecordKind::SUSCEPTIBILITY:
        line = "\"SUSCEP\" ";
        break;
      case RecordKind::ANISOTROPY:
        line = "\"ANISO\" ";
        break;
      case RecordKind::DIRECTION:
        line = "\"DIR\" ";
        break;
      case RecordKind::FOREIGN:
      case RecordKind::EMPTY:
        // With the empty field the line starts with a comma, so the first 0 is taken as a foreign
        // tag and the rest of that line is skipped as well.
        line = "\"COLECAO\" \"Z\" \"END\"\r\n";
        break;
    }
    MemoryPlatform platform;
    // A collection takes three of the twelve zeros; the fourth is then read as a tag of its own.
    platform.files["DADOS.DAT"] =
        std::string(field) + ",0,0,0,0,0,0,0,0,0,0,0,0\r\nCOL,Z,1,END\r\n";
    // The option words are needed because a record of zeros is a step-zero record, which several
    // kinds list only when their word is given.
    RunOutcome outcome =
        runOn(platform,
              "SAIDA.LST SIT BLO CIL MED POL AMO MRN SUS ANI DIR DADOS.DAT");
    EXPECT_EQ(outcome.status, 0) << visible(outcome.console);
    // Only the front is compared, as most labels are followed by values; a listing that is too
    // short gives a shorter piece and fails here.
    EXPECT_EQ(visible(outcome.listing.substr(0, line.size())), visible(line));
  }
}

}  // namespace
}  // namespace tervix
