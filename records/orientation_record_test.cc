// BLO, BPB, CIL and BPC records: the reconciled azimuth, the two group
// lines, and the ways an orientation record stops the run.
#include <gtest/gtest.h>
#include <string>
#include <string_view>

#include "datafile/field_reader.h"
#include "listing/listing_writer.h"
#include "platform/memory_platform.h"
#include "records/listers.h"
#include "records/record_source.h"
#include "tests/run_in_memory.h"
#include "tests/stop_capture.h"

namespace tervix {
namespace {

// The command tails used by the cases differ in the option words they carry. `OptionSet` searches
// the command text for each word as a plain substring, so a file name counts too. Neither
// SAIDA.LST nor DADOS.DAT contains an option word, and a replacement name must not contain one
// either, or lines would be listed that a case expects to be absent.
constexpr std::string_view BLO_LISTED = "SAIDA.LST BLO DADOS.DAT";
constexpr std::string_view CIL_LISTED = "SAIDA.LST CIL DADOS.DAT";
// Needed where a listed BLO record comes before a cylinder record in the same run: the first line
// has to be in the listing before the second record stops halfway through its own.
constexpr std::string_view BOTH_LISTED = "SAIDA.LST BLO CIL DADOS.DAT";
// Without an option word a record is still read and reconciled, so this tail shows which effects
// and stops come from reading and not from writing.
constexpr std::string_view NOT_LISTED = "SAIDA.LST DADOS.DAT";

// Behind the tag come the block, an unused field, hour, minute, another unused field, sun azimuth,
// magnetic azimuth and orientation angle. The readings differ by 3.2 and so agree: their mean is
// 134.8, floor(134.8 + 0.5) is 135, and 135 + 360 reduced by 360 is 135 again.
constexpr std::string_view EXAMPLE = "BLO,12,0,10,5,0,136.4,133.2,30\r\n";
// A block shows the reconciled 135 in the second column and 135 + 270 = 405, reduced to 45, in the
// first. The minute 5 becomes 105, whose last two characters are 05.
constexpr std::string_view EXAMPLE_LINE =
    "\"BLO\" \"12\" \"MOL,MSEP\" 45,30 \"DIG,CRIO,SI\" 135,30 \"MAG\" 133 "
    "\"SOL\" 136 10,05\r\n";

// The views point at string literals or at the constants above, which lets the case tables be
// constexpr. Text joined at run time needs an owner, as in `FailureCase`.
struct ListingCase {
  std::string_view what;
  std::string_view commandTail;
  std::string_view data;
  std::string_view listing;
};

// Takes a half-open range and gives each case a run of its own, so no block or listing carries
// over between cases. The checks are EXPECT, so one failing case doesn't hide those behind it, and
// the trace names the case. The console text is only printed when the status is wrong; it is not
// compared.
void expectListings(const ListingCase* begin, const ListingCase* end) {
  for (const ListingCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->what);
    RunOutcome outcome = runInMemory(c->commandTail, c->data);
    EXPECT_EQ(outcome.status, 0) << visible(outcome.console);
    EXPECT_EQ(visible(outcome.listing), visible(c->listing));
  }
}

// The group comes from the tag and decides both the label and which column is shifted: 135 gives
// 45 and 135 for a block, but 135 and 225 for a cylinder. The mixed data files check that each
// group answers to its own word only. The last two cases pin down the substring search in the
// command text and the tolerance for a longer, lower-case tag.
TEST(OrientationRecord, EachGroupListsUnderItsOwnWord) {
  constexpr ListingCase CASES[] = {
      {"the worked example", BLO_LISTED, EXAMPLE, EXAMPLE_LINE},
      {"the example as a cylinder", CIL_LISTED,
       "CIL,12,0,10,5,0,136.4,133.2,30\r\n",
       "\"CIL\" \"12\" \"MOL,MSEP\" 135,30 \"DIG,CRIO,SI\" 225,30 \"MAG\" 133 "
       "\"SOL\" 136 10,05\r\n"},
      {"BPB is listed as BLO", BLO_LISTED, "BPB,7,0,10,5,0,136.4,133.2,30\r\n",
       "\"BLO\" \"7\" \"MOL,MSEP\" 45,30 \"DIG,CRIO,SI\" 135,30 \"MAG\" 133 "
       "\"SOL\" 136 10,05\r\n"},
      {"BPC is listed as CIL", CIL_LISTED, "BPC,7,0,10,5,0,136.4,133.2,30\r\n",
       "\"CIL\" \"7\" \"MOL,MSEP\" 135,30 \"DIG,CRIO,SI\" 225,30 \"MAG\" 133 "
       "\"SOL\" 136 10,05\r\n"},
      {"only CIL: blocks write nothing", CIL_LISTED,
       "BLO,1,0,10,5,0,136.4,133.2,30\r\nBPB,2,0,10,5,0,136.4,133.2,30\r\n"
       "CIL,3,0,10,5,0,136.4,133.2,30\r\n",
       "\"CIL\" \"3\" \"MOL,MSEP\" 135,30 \"DIG,CRIO,SI\" 225,30 \"MAG\" 133 "
       "\"SOL\" 136 10,05\r\n"},
      {"only BLO: cylinders write nothing", BLO_LISTED,
       "CIL,1,0,10,5,0,136.4,133.2,30\r\nBPC,2,0,10,5,0,136.4,133.2,30\r\n"
       "BLO,3,0,10,5,0,136.4,133.2,30\r\n",
       "\"BLO\" \"3\" \"MOL,MSEP\" 45,30 \"DIG,CRIO,SI\" 135,30 \"MAG\" 133 "
       "\"SOL\" 136 10,05\r\n"},
      {"no option word", NOT_LISTED,
       "BLO,1,0,10,5,0,136.4,133.2,30\r\nCIL,2,0,10,5,0,136.4,133.2,30\r\n",
       ""},
      {"the word inside the output's name", "BLOCOS.LST DADOS.DAT", EXAMPLE,
       EXAMPLE_LINE},
      {"a lower-case, longer first field", BLO_LISTED,
       "bloco,12,0,10,5,0,136.4,133.2,30\r\n", EXAMPLE_LINE},
  };
  expectListings(std::begin(CASES), std::end(CASES));
}

// Block B1 at 9:00 (outside the noon window) with an orientation angle of 30,
// unless the case says otherwise; "DIG,CRIO,SI" shows the azimuth itself.
TEST(OrientationRecord, ReconcilesTheSunAndMagneticReadings) {
  // The cases sit on both sides of each limit. Across north, 0 and 354 give (360 + 0 + 354) / 2 =
  // 357, while 353 falls between the limits and leaves the sun's 0. The noon test is floor(time +
  // 0.5) = 12, so 11.5 is inside and 12.5 outside. It matters only once the readings disagree,
  // hence the pair 100 and 120. With a reading absent, the line ends in a blank after the second
  // angle.
  constexpr ListingCase CASES[] = {
      {"a difference of exactly 6 agrees", BLO_LISTED,
       "BLO,B1,0,9,0,0,10,16,30\r\n",
       "\"BLO\" \"B1\" \"MOL,MSEP\" 283,30 \"DIG,CRIO,SI\" 13,30 \"MAG\" 16 "
       "\"SOL\" 10 9,00\r\n"},
      {"just over 6 takes the sun reading", BLO_LISTED,
       "BLO,B1,0,9,0,0,10,16.1,30\r\n",
       "\"BLO\" \"B1\" \"MOL,MSEP\" 280,30 \"DIG,CRIO,SI\" 10,30 \"MAG\" 16 "
       "\"SOL\" 10 9,00\r\n"},
      {"agreement across north", BLO_LISTED, "BLO,B1,0,9,0,0,359,1,30\r\n",
       "\"BLO\" \"B1\" \"MOL,MSEP\" 270,30 \"DIG,CRIO,SI\" 0,30 \"MAG\" 1 "
       "\"SOL\" 359 9,00\r\n"},
      {"a difference of exactly 354 agrees", BLO_LISTED,
       "BLO,B1,0,9,0,0,0,354,30\r\n",
       "\"BLO\" \"B1\" \"MOL,MSEP\" 267,30 \"DIG,CRIO,SI\" 357,30 \"MAG\" 354 "
       "\"SOL\" 0 9,00\r\n"},
      {"353 does not agree", BLO_LISTED, "BLO,B1,0,9,0,0,0,353,30\r\n",
       "\"BLO\" \"B1\" \"MOL,MSEP\" 270,30 \"DIG,CRIO,SI\" 0,30 \"MAG\" 353 "
       "\"SOL\" 0 9,00\r\n"},
      {"an agreeing mean of 360 is reduced to 0", BLO_LISTED,
       "BLO,B1,0,9,0,0,359.6,359.8,30\r\n",
       "\"BLO\" \"B1\" \"MOL,MSEP\" 270,30 \"DIG,CRIO,SI\" 0,30 \"MAG\" 360 "
       "\"SOL\" 360 9,00\r\n"},
      {"agreeing halves go up", BLO_LISTED, "BLO,B1,0,9,0,0,10,11,30\r\n",
       "\"BLO\" \"B1\" \"MOL,MSEP\" 281,30 \"DIG,CRIO,SI\" 11,30 \"MAG\" 11 "
       "\"SOL\" 10 9,00\r\n"},
      {"a disagreeing sun half goes up", BLO_LISTED,
       "BLO,B1,0,9,0,0,10.5,100,30\r\n",
       "\"BLO\" \"B1\" \"MOL,MSEP\" 281,30 \"DIG,CRIO,SI\" 11,30 \"MAG\" 100 "
       "\"SOL\" 11 9,00\r\n"},
      {"11:30 is in the noon window", BLO_LISTED,
       "BLO,B1,0,11,30,0,100,120,30\r\n",
       "\"BLO\" \"B1\" \"MOL,MSEP\" 30,30 \"DIG,CRIO,SI\" 120,30 \"MAG\" 120 "
       "\"SOL\" 100 11,30\r\n"},
      {"12:29 is in the noon window", BLO_LISTED,
       "BLO,B1,0,12,29,0,100,120,30\r\n",
       "\"BLO\" \"B1\" \"MOL,MSEP\" 30,30 \"DIG,CRIO,SI\" 120,30 \"MAG\" 120 "
       "\"SOL\" 100 12,29\r\n"},
      {"12:30 is past the noon window", BLO_LISTED,
       "BLO,B1,0,12,30,0,100,120,30\r\n",
       "\"BLO\" \"B1\" \"MOL,MSEP\" 10,30 \"DIG,CRIO,SI\" 100,30 \"MAG\" 120 "
       "\"SOL\" 100 12,30\r\n"},
      {"9:00 takes the sun reading", BLO_LISTED,
       "BLO,B1,0,9,0,0,100,120,30\r\n",
       "\"BLO\" \"B1\" \"MOL,MSEP\" 10,30 \"DIG,CRIO,SI\" 100,30 \"MAG\" 120 "
       "\"SOL\" 100 9,00\r\n"},
      // The reading time is stored as a single: 11 h 29.99999 min becomes
      // 11.5 and 12 h 29.99999 min becomes 12.5, while 29.9999 min stays
      // below the half.
      {"a stored time of 11.5 is in the window", BLO_LISTED,
       "BLO,B1,0,11,29.99999,0,100,120,30\r\n",
       "\"BLO\" \"B1\" \"MOL,MSEP\" 30,30 \"DIG,CRIO,SI\" 120,30 \"MAG\" 120 "
       "\"SOL\" 100 11,30\r\n"},
      {"a stored time just below 11.5 is not", BLO_LISTED,
       "BLO,B1,0,11,29.9999,0,100,120,30\r\n",
       "\"BLO\" \"B1\" \"MOL,MSEP\" 10,30 \"DIG,CRIO,SI\" 100,30 \"MAG\" 120 "
       "\"SOL\" 100 11,99\r\n"},
      {"a stored time of 12.5 is past the window", BLO_LISTED,
       "BLO,B1,0,12,29.99999,0,100,120,30\r\n",
       "\"BLO\" \"B1\" \"MOL,MSEP\" 10,30 \"DIG,CRIO,SI\" 100,30 \"MAG\" 120 "
       "\"SOL\" 100 12,30\r\n"},
      {"no sun reading takes the magnetic one", BLO_LISTED,
       "BLO,B1,0,9,0,0,999,100,30\r\n",
       "\"BLO\" \"B1\" \"MOL,MSEP\" 10,30 \"DIG,CRIO,SI\" 100,30 \r\n"},
      {"no magnetic reading keeps the sun one, even at noon", BLO_LISTED,
       "BLO,B1,0,12,0,0,100,999,30\r\n",
       "\"BLO\" \"B1\" \"MOL,MSEP\" 10,30 \"DIG,CRIO,SI\" 100,30 \r\n"},
      {"both absent agree at 279", BLO_LISTED, "BLO,B1,0,9,0,0,999,999,30\r\n",
       "\"BLO\" \"B1\" \"MOL,MSEP\" 189,30 \"DIG,CRIO,SI\" 279,30 \r\n"},
      // 999 and 645 differ by 354, but an absent reading never agrees
      // across north.
      {"an absent sun reading does not agree across north", BLO_LISTED,
       "BLO,B1,0,9,0,0,999,645,30\r\n",
       "\"BLO\" \"B1\" \"MOL,MSEP\" 195,30 \"DIG,CRIO,SI\" 645,30 \r\n"},
      {"only exactly 999 is absent", BLO_LISTED,
       "BLO,B1,0,9,0,0,999.5,800,30\r\n",
       "\"BLO\" \"B1\" \"MOL,MSEP\" 190,30 \"DIG,CRIO,SI\" 1000,30 \"MAG\" 800 "
       "\"SOL\" 1000 9,00\r\n"},
  };
  expectListings(std::begin(CASES), std::end(CASES));
}

// Each group shifts a different column, so both are tried. For an azimuth of 360 the block gives
// 630, reduced to 270, and the cylinder 450, reduced to 90, while the unshifted column keeps 360.
// For -140 the shifts give 130 and -50: a remainder that was always positive would turn -50 into
// 310.
TEST(OrientationRecord, ShiftedAzimuthsKeepTheSignOfTheDividend) {
  constexpr ListingCase CASES[] = {
      // A disagreeing sun reading is not reduced: 359.6 gives 360.
      {"360 in the block line", BLO_LISTED, "BLO,B1,0,9,0,0,359.6,100,30\r\n",
       "\"BLO\" \"B1\" \"MOL,MSEP\" 270,30 \"DIG,CRIO,SI\" 360,30 \"MAG\" 100 "
       "\"SOL\" 360 9,00\r\n"},
      {"360 in the cylinder line", CIL_LISTED,
       "CIL,B1,0,9,0,0,359.6,100,30\r\n",
       "\"CIL\" \"B1\" \"MOL,MSEP\" 360,30 \"DIG,CRIO,SI\" 90,30 \"MAG\" 100 "
       "\"SOL\" 360 9,00\r\n"},
      // floor(-499.5) + 360 = -140 keeps its sign through the remainder.
      {"a negative mean in the block line", BLO_LISTED,
       "BLO,B1,0,9,0,0,-500,-500,30\r\n",
       "\"BLO\" \"B1\" \"MOL,MSEP\" 130,30 \"DIG,CRIO,SI\" -140,30 \"MAG\" "
       "-500 "
       "\"SOL\" -500 9,00\r\n"},
      {"a negative mean in the cylinder line", CIL_LISTED,
       "CIL,B1,0,9,0,0,-500,-500,30\r\n",
       "\"CIL\" \"B1\" \"MOL,MSEP\" -140,30 \"DIG,CRIO,SI\" -50,30 \"MAG\" "
       "-500 "
       "\"SOL\" -500 9,00\r\n"},
  };
  expectListings(std::begin(CASES), std::end(CASES));
}

// The readings 10 and 12 agree, so the azimuth stays 11 whatever the hour and minute are, and only
// the end of the line varies. The minute is cut from the text of minute + 100: 45 gives 145 and
// then 45, 7.5 gives 107.5 and then .5, and -95 gives 5, which is too short to cut.
TEST(OrientationRecord, WritesAngleHourAndMinuteAsTheLineEnds) {
  constexpr ListingCase CASES[] = {
      {"angle -20.5 goes up to -20", BLO_LISTED,
       "BLO,B1,0,9,0,0,10,12,-20.5\r\n",
       "\"BLO\" \"B1\" \"MOL,MSEP\" 281,-20 \"DIG,CRIO,SI\" 11,-20 \"MAG\" 12 "
       "\"SOL\" 10 9,00\r\n"},
      {"angle 20.5 goes up to 21", BLO_LISTED, "BLO,B1,0,9,0,0,10,12,20.5\r\n",
       "\"BLO\" \"B1\" \"MOL,MSEP\" 281,21 \"DIG,CRIO,SI\" 11,21 \"MAG\" 12 "
       "\"SOL\" 10 9,00\r\n"},
      {"minute 0", BLO_LISTED, "BLO,B1,0,9,0,0,10,12,30\r\n",
       "\"BLO\" \"B1\" \"MOL,MSEP\" 281,30 \"DIG,CRIO,SI\" 11,30 \"MAG\" 12 "
       "\"SOL\" 10 9,00\r\n"},
      {"minute 45", BLO_LISTED, "BLO,B1,0,9,45,0,10,12,30\r\n",
       "\"BLO\" \"B1\" \"MOL,MSEP\" 281,30 \"DIG,CRIO,SI\" 11,30 \"MAG\" 12 "
       "\"SOL\" 10 9,45\r\n"},
      {"minute 7.5 is the end of 107.5", BLO_LISTED,
       "BLO,B1,0,9,7.5,0,10,12,30\r\n",
       "\"BLO\" \"B1\" \"MOL,MSEP\" 281,30 \"DIG,CRIO,SI\" 11,30 \"MAG\" 12 "
       "\"SOL\" 10 9,.5\r\n"},
      {"minute -95 leaves one character", BLO_LISTED,
       "BLO,B1,0,9,-95,0,10,12,30\r\n",
       "\"BLO\" \"B1\" \"MOL,MSEP\" 281,30 \"DIG,CRIO,SI\" 11,30 \"MAG\" 12 "
       "\"SOL\" 10 9,5\r\n"},
      {"the hour is written unrounded", BLO_LISTED,
       "BLO,B1,0,10.25,5,0,10,12,30\r\n",
       "\"BLO\" \"B1\" \"MOL,MSEP\" 281,30 \"DIG,CRIO,SI\" 11,30 \"MAG\" 12 "
       "\"SOL\" 10 10.25,05\r\n"},
  };
  expectListings(std::begin(CASES), std::end(CASES));
}

// Reads and writes one orientation record from the fields behind its tag,
// with the block an earlier record left.
std::string blockIdAfter(std::string_view tag, std::string_view fields,
                         std::string_view commandText, std::string& listing) {
  // Calls the reading and writing functions directly instead of making a whole run, because the
  // caller needs the block left in the context, which a listing without lines cannot show.
  MemoryPlatform platform;
  // The file starts at the block field, since the tag is handed to `readOrientationRecord` as an
  // argument. A tag in the data would be taken for the block.
  platform.files["DADOS.DAT"] = std::string(fields);
  FileHandle data = platform.openForReading("DADOS.DAT").handle;
  FileHandle output = platform.openForWriting("SAIDA.LST", data).handle;
  ListingContext context;
  // A marker that no test record uses: if reading failed to store the block, OLD would come back.
  context.setBlockId("OLD");
  {
    FieldReader reader(platform, data);
    ListingWriter writer(platform, output, OutputKind::FILE);
    StopAsValue stopsComeBack;
    OptionSet options(commandText);
    ListingRun run{reader, writer, context, options};
    // The source and the run are given the same context, so the block stored while reading is the
    // one the writer lists and the one returned below.
    RecordSource source(reader, context);
    // The inner call finishes before the writer's option test begins, so the record is read in
    // full even when nothing is listed.
    writeOrientationRecord(run, readOrientationRecord(source, tag));
    writer.close();
    reader.close();
  }
  // Fetched only after the writer has been closed and destroyed, when the output is complete.
  listing = platform.files["SAIDA.LST"];
  return context.blockId();
}

// Reading never looks at the options, so the block changes for all four tags. The blank inside "B
// 7" must survive as well.
TEST(OrientationRecord, UnlistedRecordStillReplacesTheBlock) {
  constexpr std::string_view TAGS[] = {"BLO", "BPB", "CIL", "BPC"};
  for (std::string_view tag : TAGS) {
    SCOPED_TRACE(tag);
    std::string listing;
    EXPECT_EQ(blockIdAfter(tag, "B 7,0,10,5,0,136.4,133.2,30\r\n", NOT_LISTED,
                           listing),
              "B 7");
    EXPECT_EQ(listing, "");
  }
  // A cylinder record under BLO alone is read but not listed.
  std::string listing;
  EXPECT_EQ(blockIdAfter("CIL", "C9,0,10,5,0,136.4,133.2,30\r\n", BLO_LISTED,
                         listing),
            "C9");
  EXPECT_EQ(listing, "");
}

// Owns its texts, unlike `ListingCase`: data and listing are joined from temporaries, and views of
// those would dangle once the table is built.
struct FailureCase {
  std::string_view what;
  std::string_view commandTail;
  std::string data;
  std::string listing;
  std::string console;
};

// Cut records stop at the field that is missing, and the address tells which: 0010 for the block,
// 0040 for the minute, 0090 for the angle. The unlisted overflows arise while reading: 3.4E38 +
// 3E38 / 60 exceeds a single, and a mean of 1E10 exceeds a long integer. With 999 as the magnetic
// reading, 1E10 is kept unreduced and overflows only when shifted, in the first column for a block
// and the second for a cylinder, so part of the line is already listed.
TEST(OrientationRecord, StopsAndKeepsWhatWasWritten) {
  const std::string first(EXAMPLE);
  const std::string firstLine(EXAMPLE_LINE);
  const std::string past = "Input past end of file";
  const FailureCase CASES[] = {
      {"cut in the reading time", BLO_LISTED, first + "BLO,13,0,10\r\n",
       firstLine, reportText(past, "4300:0040")},
      {"cut before the orientation angle", BLO_LISTED,
       first + "BLO,13,0,10,5,0,136.4,133.2", firstLine,
       reportText(past, "4300:0090")},
      {"cut before the block", CIL_LISTED, "CIL", "",
       reportText(past, "4300:0010")},
      {"a reading time beyond single precision, not listed", NOT_LISTED,
       first + "BLO,13,0,3.4E38,3E38,0,1,2,3\r\n", "",
       reportText("Overflow", "4300:0060")},
      // Conversions to a long integer out of range overflow.
      {"an agreeing mean beyond a long integer, not listed", NOT_LISTED,
       first + "BPC,13,0,9,0,0,1E10,1E10,30\r\n", "",
       reportText("Overflow", "4300:00A0")},
      {"the block line's shifted azimuth", BOTH_LISTED,
       first + "BLO,13,0,9,0,0,1E10,999,30\r\n",
       firstLine + "\"BLO\" \"13\" \"MOL,MSEP\" ",
       reportText("Overflow", "4300:00D0")},
      {"the cylinder line's shifted azimuth", BOTH_LISTED,
       first + "CIL,13,0,9,0,0,1E10,999,30\r\n",
       firstLine + "\"CIL\" \"13\" \"MOL,MSEP\" 1E+10,30 \"DIG,CRIO,SI\" ",
       reportText("Overflow", "4300:00E0")},
  };
  for (const FailureCase& c : CASES) {
    SCOPED_TRACE(c.what);
    RunOutcome outcome = runInMemory(c.commandTail, c.data);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(visible(outcome.console), visible(c.console));
    EXPECT_EQ(visible(outcome.listing), visible(c.listing));
  }
}

}  // namespace
}  // namespace tervix
