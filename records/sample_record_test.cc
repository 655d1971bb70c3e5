// Whole runs with sample records: which samples are listed under AMO, BLO and
// CIL, the sample label, the optional pieces and the failures.
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/case_name.h"
#include "tests/run_in_memory.h"
#include "tests/whole_run_case.h"

namespace tervix {
namespace {

// Runs the whole program in memory on small data texts and compares the listing, and for stopped
// runs the console message as well. A sample line depends on records before it: the COL record
// gives the collection code, the latest orientation record gives the block identifier, and the AMO
// record adds its own identifier and values. The data therefore puts these records in that order,
// or leaves one out to show what the label becomes without it. Tables of cases feed the
// parameterized tests, and one plain test loops over block identifiers.
constexpr std::string_view X7_LINE = "\"COLECAO\" \"X7\" \"TITULO\"\r\n";
// The block and the cylinder record carry the same numbers behind their identifiers, but the
// cylinder's two leading angles come out 90 higher, 135 and 225 against 45 and 135. The two lines
// cannot be mistaken for each other.
constexpr std::string_view BLOCK_LINE =
    "\"BLO\" \"12\" \"MOL,MSEP\" 45,30 \"DIG,CRIO,SI\" 135,30 \"MAG\" 133 "
    "\"SOL\" 136 10,05\r\n";
constexpr std::string_view CYLINDER_LINE =
    "\"CIL\" \"12A\" \"MOL,MSEP\" 135,30 \"DIG,CRIO,SI\" 225,30 \"MAG\" 133 "
    "\"SOL\" 136 10,05\r\n";
// The label joins collection code X7, block number 12, a hyphen and sample identifier 1. The
// template turns 12.34 into 12.3 and leaves a blank, which ends the line when the three pieces are
// absent.
constexpr std::string_view BLOCK_SAMPLE_LINE = "\"X712-1\" 5 12.3 \r\n";
constexpr std::string_view CYLINDER_SAMPLE_LINE = "\"X712-2\" 6 -0.0 \r\n";

// A block sample under block 12, then a cylinder sample under cylinder 12A.
constexpr std::string_view BLOCK_AND_CYLINDER =
    "COL,X7,3,TITULO\r\n"
    "BLO,12,0,10,5,0,136.4,133.2,30\r\n"
    "AMO,1,5,12.34,XXX,XXX,0,0,XXX,0,0\r\n"
    "CIL,12A,0,10,5,0,136.4,133.2,30\r\n"
    "AMO,2,6,-0.04,XXX,XXX,0,0,XXX,0,0\r\n";

struct ListingRuleCase {
  const char* name;
  std::string_view command;
  std::vector<std::string_view> lines;
};

// GoogleTest finds this overload through the namespace of its argument, so it must stay in the
// same namespace as ListingRuleCase.
void PrintTo(const ListingRuleCase& tested, std::ostream* out) {
  printCase(tested, out);
}

// The collection line is there in each case, as it needs no word. AMO alone lists both samples;
// BLO or CIL beside it narrows the samples to that kind and also brings in the orientation line.
// The last case shows that a word counts wherever it stands in the command text, even within
// AMOSTRAS.LST.
const ListingRuleCase LISTING_RULE_CASES[] = {
    {"WithoutAmoNoSample",
     "SAIDA.LST BLO CIL DADOS.DAT",
     {X7_LINE, BLOCK_LINE, CYLINDER_LINE}},
    {"NoWordAtAll", "SAIDA.LST DADOS.DAT", {X7_LINE}},
    {"AmoAloneListsEverySample",
     "SAIDA.LST AMO DADOS.DAT",
     {X7_LINE, BLOCK_SAMPLE_LINE, CYLINDER_SAMPLE_LINE}},
    {"AmoWithBloListsBlockSamples",
     "SAIDA.LST AMO BLO DADOS.DAT",
     {X7_LINE, BLOCK_LINE, BLOCK_SAMPLE_LINE}},
    {"AmoWithCilListsCylinderSamples",
     "SAIDA.LST AMO CIL DADOS.DAT",
     {X7_LINE, CYLINDER_LINE, CYLINDER_SAMPLE_LINE}},
    {"AmoWithBothListsEverySample",
     "SAIDA.LST AMO BLO CIL DADOS.DAT",
     {X7_LINE, BLOCK_LINE, BLOCK_SAMPLE_LINE, CYLINDER_LINE,
      CYLINDER_SAMPLE_LINE}},
    {"AmoInsideTheOutputName",
     "AMOSTRAS.LST DADOS.DAT",
     {X7_LINE, BLOCK_SAMPLE_LINE, CYLINDER_SAMPLE_LINE}},
};

class ListingRuleTest : public testing::TestWithParam<ListingRuleCase> {};

TEST_P(ListingRuleTest, ListsTheSamplesTheWordsAskFor) {
  const ListingRuleCase& c = GetParam();
  std::string expected;
  for (std::string_view line : c.lines) expected += line;
  RunOutcome outcome = runInMemory(c.command, BLOCK_AND_CYLINDER);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.console, "");
  EXPECT_EQ(visible(outcome.listing), visible(expected));
}

// Makes one test from each table row. GoogleTest wants the names that caseName returns to be
// unique within the suite, not empty, and made of ASCII letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(SampleRecord, ListingRuleTest,
                         testing::ValuesIn(LISTING_RULE_CASES),
                         caseName<ListingRuleCase>);

// The label holds the identifier's leading number only: 12 for all the forms of 12, and 0 for an
// empty identifier, which gives X70-1.
struct SampleKindCase {
  std::string_view blockId;
  bool cylinder;
  std::string_view label;
};

// The last byte of the identifier decides, compared unsigned with "A".
const SampleKindCase SAMPLE_KIND_CASES[] = {
    {"12", false, "X712-1"},    {"12A", true, "X712-1"},
    {"12Z", true, "X712-1"},    {"12a", true, "X712-1"},
    {"12@", false, "X712-1"},   {"12\x7f", true, "X712-1"},
    {"12\xc7", true, "X712-1"}, {"12-", false, "X712-1"},
    {"12.", false, "X712-1"},   {"12+", false, "X712-1"},
    {"", false, "X70-1"},
};

TEST(SampleRecord, LastByteOfTheBlockIdentifierDecidesTheKind) {
  for (const SampleKindCase& c : SAMPLE_KIND_CASES) {
    SCOPED_TRACE(visible(c.blockId));
    std::string sampleLine = "\"" + std::string(c.label) + "\" 5 12.3 \r\n";
    // BPB records are not listed under CIL nor BPC records under BLO, and
    // the tag plays no part in the kind.
    for (std::string_view tag : {"BPB", "BPC"}) {
      // Each tag is paired with the word that does not list its own record, so the listing can
      // hold only the collection line and perhaps the sample.
      bool blocksAsked = tag == "BPC";
      std::string data = "COL,X7,3,TITULO\r\n" + std::string(tag) + "," +
                         std::string(c.blockId) +
                         ",0,10,5,0,136.4,133.2,30\r\n"
                         "AMO,1,5,12.34,XXX,XXX,0,0,XXX,0,0\r\n";
      RunOutcome outcome =
          runInMemory(blocksAsked ? "SAIDA.LST AMO BLO DADOS.DAT"
                                  : "SAIDA.LST AMO CIL DADOS.DAT",
                      data);
      // A cylinder must appear under CIL and a block under BLO. For 12A, the BPB round asks for
      // CIL and true != false lists it; the BPC round asks for BLO and true != true leaves it out.
      bool listed = c.cylinder != blocksAsked;
      std::string expected = std::string(X7_LINE) + (listed ? sampleLine : "");
      EXPECT_EQ(outcome.status, 0);
      EXPECT_EQ(visible(outcome.listing), visible(expected)) << tag;
    }
  }
}

// The numbers of an absent piece are filled in too, such as 1.5,-2 behind XXX: they must be read
// to stay in step but must not show. An empty text is not the mark, so it gives a piece with empty
// quotes. In the template 99.96 rounds to 100.0, which is too wide and comes out with a percent
// sign in front.
const WholeRunCase SAMPLE_LINE_CASES[] = {
    {"AllPiecesAbsentEndsInTheTemplateBlank", "SAIDA.LST AMO DADOS.DAT",
     "COL,X7,3,TITULO\r\nBLO,12,0,10,5,0,136.4,133.2,30\r\n"
     "AMO,3A,5,12.34,XXX,XXX,1.5,-2,XXX,10,20\r\n",
     "\"COLECAO\" \"X7\" \"TITULO\"\r\n\"X712-3A\" 5 12.3 \r\n"},
    {"EveryPiece", "SAIDA.LST AMO DADOS.DAT",
     "COL,X7,3,TITULO\r\nBLO,12,0,10,5,0,136.4,133.2,30\r\n"
     "AMO,3A,5,12.34,S1,M1,1.5,-2,A1,10,20\r\n",
     "\"COLECAO\" \"X7\" \"TITULO\"\r\n"
     "\"X712-3A\" 5 12.3 \"SUS\" \"S1\" \"MAG\" \"M1\",1.5,-2 "
     "\"ANI\" \"A1\",10,20\r\n"},
    {"OnlySusPiece", "SAIDA.LST AMO DADOS.DAT",
     "COL,X7,3,TITULO\r\nBLO,12,0,10,5,0,136.4,133.2,30\r\n"
     "AMO,3A,5,12.34,S1,XXX,1.5,-2,XXX,10,20\r\n",
     "\"COLECAO\" \"X7\" \"TITULO\"\r\n\"X712-3A\" 5 12.3 \"SUS\" \"S1\" \r\n"},
    {"OnlyMagPieceEndsInItsBlank", "SAIDA.LST AMO DADOS.DAT",
     "COL,X7,3,TITULO\r\nBLO,12,0,10,5,0,136.4,133.2,30\r\n"
     "AMO,3A,5,12.34,XXX,M1,1.5,-2,XXX,10,20\r\n",
     "\"COLECAO\" \"X7\" \"TITULO\"\r\n"
     "\"X712-3A\" 5 12.3 \"MAG\" \"M1\",1.5,-2 \r\n"},
    {"OnlyAniPieceEndsWithoutBlank", "SAIDA.LST AMO DADOS.DAT",
     "COL,X7,3,TITULO\r\nBLO,12,0,10,5,0,136.4,133.2,30\r\n"
     "AMO,3A,5,12.34,XXX,XXX,1.5,-2,A1,10,20\r\n",
     "\"COLECAO\" \"X7\" \"TITULO\"\r\n"
     "\"X712-3A\" 5 12.3 \"ANI\" \"A1\",10,20\r\n"},
    {"OnlyTheExactMarkLeavesAPieceOut", "SAIDA.LST AMO DADOS.DAT",
     "COL,X7,3,TITULO\r\nBLO,12,0,10,5,0,136.4,133.2,30\r\n"
     "AMO,3A,5,12.34,xxx,XXXX,1.5,-2,,10,20\r\n",
     "\"COLECAO\" \"X7\" \"TITULO\"\r\n"
     "\"X712-3A\" 5 12.3 \"SUS\" \"xxx\" \"MAG\" \"XXXX\",1.5,-2 "
     "\"ANI\" \"\",10,20\r\n"},
    // Field 2 is a number item with its sign place; only field 3 goes
    // through the template.
    {"NumberItemAndTemplate", "SAIDA.LST AMO DADOS.DAT",
     "COL,X7,3,TITULO\r\nBLO,12,0,10,5,0,136.4,133.2,30\r\n"
     "AMO,3A,-5,99.96,XXX,M1,12.34,0.5,XXX,0,0\r\n",
     "\"COLECAO\" \"X7\" \"TITULO\"\r\n"
     "\"X712-3A\"-5 %100.0 \"MAG\" \"M1\",12.34,.5 \r\n"},
    {"NoOrientationRecordGivesBlockZero", "SAIDA.LST AMO DADOS.DAT",
     "COL,X7,3,TITULO\r\nAMO,1,5,12.34,XXX,XXX,0,0,XXX,0,0\r\n",
     "\"COLECAO\" \"X7\" \"TITULO\"\r\n\"X70-1\" 5 12.3 \r\n"},
    {"NoCollectionRecordLabelBeginsWithTheBlock", "SAIDA.LST AMO DADOS.DAT",
     "BLO,12,0,10,5,0,136.4,133.2,30\r\nAMO,3A,5,12.34,XXX,XXX,0,0,XXX,0,0\r\n",
     "\"12-3A\" 5 12.3 \r\n"},
    {"CylinderLetterIsNotInTheLabel", "SAIDA.LST AMO DADOS.DAT",
     "COL,X7,3,TITULO\r\nCIL,12A,0,10,5,0,136.4,133.2,30\r\n"
     "AMO,3A,5,12.34,XXX,XXX,0,0,XXX,0,0\r\n",
     "\"COLECAO\" \"X7\" \"TITULO\"\r\n\"X712-3A\" 5 12.3 \r\n"},
    {"IdentifierWithoutNumberGivesBlockZero", "SAIDA.LST AMO DADOS.DAT",
     "COL,X7,3,TITULO\r\nCIL,ABC,0,10,5,0,136.4,133.2,30\r\n"
     "AMO,3A,5,12.34,XXX,XXX,0,0,XXX,0,0\r\n",
     "\"COLECAO\" \"X7\" \"TITULO\"\r\n\"X70-3A\" 5 12.3 \r\n"},
    // An unlisted sample never forms its block number, so an identifier
    // beyond the single range does no harm.
    {"UnlistedSampleDoesNotFormTheBlockNumber", "SAIDA.LST AMO CIL DADOS.DAT",
     "COL,X7,3,TITULO\r\nBPB,1E39,0,10,5,0,136.4,133.2,30\r\n"
     "AMO,1,5,12.34,XXX,XXX,0,0,XXX,0,0\r\n",
     "\"COLECAO\" \"X7\" \"TITULO\"\r\n"},
};

class SampleLineTest : public testing::TestWithParam<WholeRunCase> {};

// Status, listing and console rules are left to expectWholeRun, so the rows carry everything that
// differs between cases.
TEST_P(SampleLineTest, WritesTheSampleLine) { expectWholeRun(GetParam()); }

INSTANTIATE_TEST_SUITE_P(SampleRecord, SampleLineTest,
                         testing::ValuesIn(SAMPLE_LINE_CASES),
                         caseName<WholeRunCase>);

// The two cases stop at different stages. A record is read whole before its line is begun, so the
// second sample, one field short, leaves no trace in the listing. The block number is worked out
// during writing, so that stop leaves half a line behind.
const WholeRunCase SAMPLE_FAILURE_CASES[] = {
    {"RecordCutShortByTheEndOfTheFile", "SAIDA.LST AMO DADOS.DAT",
     "COL,X7,3,TITULO\r\nBLO,12,0,10,5,0,136.4,133.2,30\r\n"
     "AMO,1,5,12.34,XXX,XXX,0,0,XXX,0,0\r\n"
     "AMO,2,5,12.34,XXX,XXX,0,0,XXX,0\r\n",
     "\"COLECAO\" \"X7\" \"TITULO\"\r\n\"X712-1\" 5 12.3 \r\n",
     "\r\nInput past end of file in module TERVIX   at address 4100:00A0\r\n"},
    // The block number is formed while the line is written: the quote and
    // the collection code are already out.
    {"BlockNumberBeyondSingleRangeStopsTheLine", "SAIDA.LST AMO DADOS.DAT",
     "COL,X7,3,TITULO\r\nBLO,1E39,0,10,5,0,136.4,133.2,30\r\n"
     "AMO,1,5,12.34,XXX,XXX,0,0,XXX,0,0\r\n",
     "\"COLECAO\" \"X7\" \"TITULO\"\r\n\"X7",
     "\r\nOverflow in module TERVIX   at address 4100:00B0\r\n"},
};

// A class of its own keeps the stopping runs in a separate suite, although the rows have the same
// type as those of SampleLineTest.
class SampleFailureTest : public testing::TestWithParam<WholeRunCase> {};

TEST_P(SampleFailureTest, StopsKeepingWhatWasWritten) {
  expectWholeRun(GetParam());
}

INSTANTIATE_TEST_SUITE_P(SampleRecord, SampleFailureTest,
                         testing::ValuesIn(SAMPLE_FAILURE_CASES),
                         caseName<WholeRunCase>);

}  // namespace
}  // namespace tervix
