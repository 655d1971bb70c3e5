#include "driver/record_loop.h"

#include <gtest/gtest.h>

#include "tests/run_in_memory.h"

namespace tervix {
namespace {

TEST(RecordTag, FirstThreeBytesUpperCased) {
  EXPECT_EQ(recordTag("COLECAO"), "COL");
  EXPECT_EQ(recordTag("Colecao"), "COL");
  EXPECT_EQ(recordTag("sitio"), "SIT");
  EXPECT_EQ(recordTag("ab"), "AB");
  EXPECT_EQ(recordTag(""), "");
  EXPECT_EQ(recordTag("\xe9te"), "\xe9TE");
}

struct LoopCase {
  const char* name;
  std::string_view data;
  std::string_view listing;
  int status;
  std::string_view console;
};

constexpr std::string_view X7_LINE = "\"COLECAO\" \"X7\" \"TITULO\"\r\n";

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
    {"ForeignTagOnTheLastLineWithoutLineEnd", "COL,X7,3,TITULO\r\nXYZ",
     X7_LINE, 1,
     "\r\nInput past end of file in module TERVIX   at address 1100:0020\r\n"},
    {"RecordCutShortByTheEndOfTheFile", "COL,X7,3,TITULO\r\nCOL,X8,3",
     X7_LINE, 1,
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
                           return std::string(c.param.name);
                         });

TEST(RecordLoop, SecondCollectionReplacesTheCode) {
  RunOutcome outcome = runInMemory("SAIDA.LST AMO DADOS.DAT",
                                   "COL,A1,1,T\r\nCOL,B2,1,U\r\n"
                                   "AMO,3,1,2,XXX,XXX,0,0,XXX,0,0\r\n");
  EXPECT_EQ(visible(outcome.listing),
            visible("\"COLECAO\" \"A1\" \"T\"\r\n\"COLECAO\" \"B2\" \"U\"\r\n"
                    "\"B20-3\" 1  2.0 \r\n"));
}

}  // namespace
}  // namespace tervix
