// Whole runs with direction records: the DIR line of the current sample and
// the failures.
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <string_view>

#include "tests/run_in_memory.h"
#include "tests/whole_run_case.h"

namespace tervix {
namespace {

// Each case gives a command text, the data file's content and the listing expected from a complete
// run; the failing cases add the expected message. The cases go through expectWholeRun, so
// reading, context and writing are tested together. The values are chosen for how they are listed:
// block 07B becomes 7, -0.5 becomes -.5, and 12345678 is cut to seven digits as 1.234568E+07.
const WholeRunCase DIRECTION_CASES[] = {
    {"LineOfTheCurrentSample", "SAIDA.LST DIR DADOS.DAT",
     "BLO,12,0,10,5,0,136.4,133.2,30\r\nAMO,3A,5,12.34,XXX,XXX,0,0,XXX,0,0\r\n"
     "DIR,350,-40,4.2,A\r\n",
     "\"DIR\" \"12-3A\" 350,-40 \"MAD\" 4.2 \"A\"\r\n"},
    // The COL record behind shows that the four fields were read.
    {"WithoutTheWordNothingIsWritten", "SAIDA.LST DADOS.DAT",
     "BLO,12,0,10,5,0,136.4,133.2,30\r\nAMO,3A,5,12.34,XXX,XXX,0,0,XXX,0,0\r\n"
     "DIR,350,-40,4.2,A\r\nCOL,X7,3,TITULO\r\n",
     "\"COLECAO\" \"X7\" \"TITULO\"\r\n"},
    {"EmptyTextEndsInBlankAndTwoQuotes", "SAIDA.LST DIR DADOS.DAT",
     "BLO,12,0,10,5,0,136.4,133.2,30\r\nAMO,3A,5,12.34,XXX,XXX,0,0,XXX,0,0\r\n"
     "DIR,350,-40,4.2,\r\n",
     "\"DIR\" \"12-3A\" 350,-40 \"MAD\" 4.2 \"\"\r\n"},
    {"BeforeAnyBlockAndSample", "SAIDA.LST DIR DADOS.DAT",
     "DIR,350,-40,4.2,A\r\n", "\"DIR\" \"0-\" 350,-40 \"MAD\" 4.2 \"A\"\r\n"},
    {"FollowsTheLastBlockAndSample", "SAIDA.LST DIR DADOS.DAT",
     "CIL,07B,0,10,5,0,136.4,133.2,30\r\nAMO,1,5,12.34,XXX,XXX,0,0,XXX,0,0\r\n"
     "DIR,-0.5,12345678,0,TEXTO LIVRE\r\n"
     "AMO,2,5,12.34,XXX,XXX,0,0,XXX,0,0\r\nDIR,1,2,3,B\r\n",
     "\"DIR\" \"7-1\" -.5,1.234568E+07 \"MAD\" 0 \"TEXTO LIVRE\"\r\n"
     "\"DIR\" \"7-2\" 1,2 \"MAD\" 3 \"B\"\r\n"},
    {"UnlistedRecordDoesNotFormTheBlockNumber", "SAIDA.LST DADOS.DAT",
     "BLO,1E39,0,10,5,0,136.4,133.2,30\r\nDIR,350,-40,4.2,A\r\n", ""},
};

// An empty fixture of its own keeps these cases in a suite apart from the failing ones, which use
// the same parameter type.
class DirectionTest : public testing::TestWithParam<WholeRunCase> {};

TEST_P(DirectionTest, ListsTheDirection) { expectWholeRun(GetParam()); }

INSTANTIATE_TEST_SUITE_P(DirectionRecord, DirectionTest,
                         testing::ValuesIn(DIRECTION_CASES),
                         caseName<WholeRunCase>);

// The two failures leave different listings. A record with three of its four fields stops while
// being read, before any of its line is written. Block number 1E39 is past the largest single,
// about 3.4E38, but is converted only when the DIR line needs it, so the listing ends inside that
// line.
const WholeRunCase DIRECTION_FAILURE_CASES[] = {
    {"RecordCutShortByTheEndOfTheFile", "SAIDA.LST DIR DADOS.DAT",
     "BLO,12,0,10,5,0,136.4,133.2,30\r\nAMO,3A,5,12.34,XXX,XXX,0,0,XXX,0,0\r\n"
     "DIR,350,-40,4.2,A\r\nDIR,350,-40,4.2\r\n",
     "\"DIR\" \"12-3A\" 350,-40 \"MAD\" 4.2 \"A\"\r\n",
     "\r\nInput past end of file in module TERVIX   at address 4600:0040\r\n"},
    // Formed after the line's first three items.
    {"BlockNumberBeyondSingleRangeStopsTheLine", "SAIDA.LST DIR DADOS.DAT",
     "DIR,1,2,3,B\r\nBLO,1E39,0,10,5,0,136.4,133.2,30\r\n"
     "DIR,350,-40,4.2,A\r\n",
     "\"DIR\" \"0-\" 1,2 \"MAD\" 3 \"B\"\r\n\"DIR\" \"",
     "\r\nOverflow in module TERVIX   at address 4600:0050\r\n"},
};

class DirectionFailureTest : public testing::TestWithParam<WholeRunCase> {};

// The expected listing holds all that was written before the stop, an unfinished last line
// included.
TEST_P(DirectionFailureTest, StopsKeepingWhatWasWritten) {
  expectWholeRun(GetParam());
}

INSTANTIATE_TEST_SUITE_P(DirectionRecord, DirectionFailureTest,
                         testing::ValuesIn(DIRECTION_FAILURE_CASES),
                         caseName<WholeRunCase>);

}  // namespace
}  // namespace tervix
