// SIT records: the site line, the coordinates and dipole inclination they
// leave behind, and the ways a site record stops the run.
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <string_view>

#include "datafile/field_reader.h"
#include "listing/listing_writer.h"
#include "platform/memory_platform.h"
#include "records/angles.h"
#include "records/listers.h"
#include "records/record_source.h"
#include "tests/run_in_memory.h"
#include "tests/stop_capture.h"

namespace tervix {
namespace {

// Tests SIT records in two ways: whole runs compare listing, status and console, while
// siteValuesAfter reads a single record directly to show the numbers it leaves in the
// ListingContext. Reading and listing are separate steps, so an unlisted record still has to set
// the context and still has to stop on a latitude outside the tangent's range. Much of the data
// aims at the degree fields, which are scanned byte by byte up to a comma and take their sign from
// their first byte. The last tests probe limits: the latitude where runs begin to stop and the
// longest degree text.
constexpr std::string_view LISTED = "SAIDA.LST SIT DADOS.DAT";
// SIT occurs nowhere in this text, neither as a word nor inside a file name, so site lines stay
// out of the listing.
constexpr std::string_view NOT_LISTED = "SAIDA.LST DADOS.DAT";
// Put in front of a SIT record under test, it gives the listing a line that must survive when that
// record stops the run.
constexpr std::string_view COLLECTION = "COL,X7,3,TITULO\r\n";
constexpr std::string_view COLLECTION_LINE =
    "\"COLECAO\" \"X7\" \"TITULO\"\r\n";

struct ListingCase {
  std::string_view what;
  std::string_view data;
  std::string_view listing;
};

// Some expected values, traced. Halves go up, so 20.5 gives 21 and -20.5 gives -20. The degree
// text keeps its comma: an empty field becomes ",30," and the later fields move up one place.
// Across the line end the text is read as the number -2330; with 15 minutes and -46 seconds the
// latitude is about -2330.24, which is 9.76 after adding 13 times 180, and that has the
// inclination 19.
TEST(SiteRecord, ListsSiteCoordinatesAndDipoleInOneLine) {
  constexpr ListingCase CASES[] = {
      {"the worked example", "SIT,12,5,3,87,-23,30,15,-46,12,0,-20.6,-37.2\r\n",
       "\"SIT\" 12 5,3,87 \"COORD\" -23,30,15 -46,12,0 \"ATUAL\" -21,-37 "
       "\"DIPOL\" 0,-41\r\n"},
      {"ATUAL halves go up", "SIT,12,5,3,87,-23,30,15,-46,12,0,20.5,-20.5\r\n",
       "\"SIT\" 12 5,3,87 \"COORD\" -23,30,15 -46,12,0 \"ATUAL\" 21,-20 "
       "\"DIPOL\" 0,-41\r\n"},
      {"site number as a number item, the rest compact",
       "SIT,-3.5,.5,-2,1E8,10,0.5,-1,20,0,0,0,0\r\n",
       "\"SIT\"-3.5 .5,-2,1E+08 \"COORD\" 10,.5,-1 20,0,0 \"ATUAL\" 0,0 "
       "\"DIPOL\" 0,19\r\n"},
      {"blanks in front of the degrees are dropped",
       "SIT,1,0,0,0,   -23,30,0,  -46,12,0,1,2\r\n",
       "\"SIT\" 1 0,0,0 \"COORD\" -23,30,0 -46,12,0 \"ATUAL\" 1,2 "
       "\"DIPOL\" 0,-41\r\n"},
      {"a blank behind the minus sign stays in the degree text",
       "SIT,1,0,0,0,- 23,30,0,-46,12,0,1,2\r\n",
       "\"SIT\" 1 0,0,0 \"COORD\" - 23,30,0 -46,12,0 \"ATUAL\" 1,2 "
       "\"DIPOL\" 0,-41\r\n"},
      {"a tab starts the degree text, so the minus does not negate",
       "SIT,1,0,0,0,\t-23,30,0,-46,12,0,1,2\r\n",
       "\"SIT\" 1 0,0,0 \"COORD\" \t-23,30,0 -46,12,0 \"ATUAL\" 1,2 "
       "\"DIPOL\" 0,41\r\n"},
      {"an empty degree field swallows the minutes",
       "SIT,1,0,0,0,,30,0,-46,12,0,1,2,3\r\n",
       "\"SIT\" 1 0,0,0 \"COORD\" ,30,0,-46 12,0,1 \"ATUAL\" 2,3 "
       "\"DIPOL\" 0,0\r\n"},
      {"a degree text runs on across the line end",
       "SIT,1,0,0,0,-23\r\n30,15,-46,12,0,1,2,3\r\n",
       "\"SIT\" 1 0,0,0 \"COORD\" -23\r\n30,15,-46 12,0,1 \"ATUAL\" 2,3 "
       "\"DIPOL\" 0,19\r\n"},
      {"the label is SIT whatever the first field's case and length",
       "sitio,12,5,3,87,-23,30,15,-46,12,0,-20.6,-37.2\r\n",
       "\"SIT\" 12 5,3,87 \"COORD\" -23,30,15 -46,12,0 \"ATUAL\" -21,-37 "
       "\"DIPOL\" 0,-41\r\n"},
      {"a latitude just inside the tangent's range",
       "SIT,1,0,0,0,123041742848,0,0,0,0,0,0,0\r\n",
       "\"SIT\" 1 0,0,0 \"COORD\" 123041742848,0,0 0,0,0 \"ATUAL\" 0,0 "
       "\"DIPOL\" 0,-64\r\n"},
  };
  for (const ListingCase& c : CASES) {
    SCOPED_TRACE(c.what);
    RunOutcome outcome = runInMemory(LISTED, c.data);
    EXPECT_EQ(outcome.status, 0) << visible(outcome.console);
    EXPECT_EQ(visible(outcome.listing), visible(c.listing));
  }
}

struct DipoleCase {
  std::string_view degrees;
  std::string_view minutes;
  std::string_view inclination;
};

// The results fit tan I = 2 tan(latitude), rounded to whole degrees: 45 gives 63.4 and so 63, 10
// gives 19.4 and so 19. Half a degree gives about 1, enough to show the sign that "-0" passes on.
TEST(SiteRecord, DipoleInclinationInWholeDegrees) {
  constexpr DipoleCase CASES[] = {
      {"0", "0", "0"},
      {"10", "0", "19"},
      {"30", "0", "49"},
      {"45", "0", "63"},
      {"-45", "0", "-63"},
      {"60", "0", "74"},
      {"90", "0", "90"},
      {"-90", "0", "-90"},
      // Minus zero degrees still makes the latitude negative: -0.5.
      {"-0", "30", "-1"},
      {"+0", "30", "1"},
      {"0", "30", "1"},
  };
  for (const DipoleCase& c : CASES) {
    SCOPED_TRACE(std::string(c.degrees) + " degrees " + std::string(c.minutes) +
                 " minutes");
    // Everything except the latitude's degrees and minutes is zero, so the inclination is the only
    // computed value that changes from case to case.
    std::string data = "SIT,1,0,0,0," + std::string(c.degrees) + "," +
                       std::string(c.minutes) + ",0,0,0,0,0,0\r\n";
    std::string listing =
        "\"SIT\" 1 0,0,0 \"COORD\" " + std::string(c.degrees) + "," +
        std::string(c.minutes) + ",0 0,0,0 \"ATUAL\" 0,0 \"DIPOL\" 0," +
        std::string(c.inclination) + "\r\n";
    RunOutcome outcome = runInMemory(LISTED, data);
    EXPECT_EQ(outcome.status, 0) << visible(outcome.console);
    EXPECT_EQ(visible(outcome.listing), visible(listing));
  }
}

// Reads and writes one site record from the fields behind its tag, with the
// context an earlier site left, so that the stored values can be seen.
ListingContext siteValuesAfter(std::string_view fields,
                               std::string_view commandText,
                               std::string& listing) {
  MemoryPlatform platform;
  platform.files["DADOS.DAT"] = std::string(fields);
  FileHandle data = platform.openForReading("DADOS.DAT").handle;
  FileHandle output = platform.openForWriting("SAIDA.LST", data).handle;
  ListingContext context;
  // No case expects 99, so a value the record failed to store would show at once.
  context.siteNumber = 99.0f;
  context.siteLatitude = 99.0f;
  context.siteLongitude = 99.0f;
  {
    FieldReader reader(platform, data);
    ListingWriter writer(platform, output, OutputKind::FILE);
    StopAsValue stopsComeBack;
    // Only the option words matter here: the files are already open, and the names in the command
    // text are not used to open them.
    OptionSet options(commandText);
    ListingRun run{reader, writer, context, options};
    RecordSource source(reader, context);
    // The tag is not read here, so the fields must begin with the site number. The record is an
    // argument of the write, so it is read to its end before a byte of the line is written.
    writeSiteRecord(run, readSiteRecord(source));
    // Writer and reader are closed before the listing is taken from the platform's files.
    writer.close();
    reader.close();
  }
  listing = platform.files["SAIDA.LST"];
  return context;
}

// With SIT missing from the command, the listing stays empty while all three context values change
// from 99 to those of the record.
TEST(SiteRecord, UnlistedRecordStillReplacesTheSiteValues) {
  std::string listing;
  ListingContext context = siteValuesAfter(
      "12,5,3,87,-23,30,15,-46,12,0,-20.6,-37.2\r\n", NOT_LISTED, listing);
  EXPECT_EQ(listing, "");
  EXPECT_EQ(context.siteNumber, 12.0f);
  // -(23 + 30/60 + 15/3600) rounded once to single precision.
  EXPECT_EQ(context.siteLatitude, -0x1.781112p+4f);
  // 46 + 12/60 with no seconds, negated, is the single nearest to -46.2.
  EXPECT_EQ(context.siteLongitude, -46.2f);
}

struct CoordinateCase {
  std::string_view what;
  std::string_view fields;
  float latitude;
};

// Only the context is checked, since the listing shows the coordinates as text. The sum is formed
// from the absolute degrees and negated last, so -5 with -30 minutes is -(5 - 0.5) = -4.5. With
// empty degrees the text is ",30,", worth 0, and the seconds become -46: the latitude is -46/3600,
// negative although its first byte is a comma.
TEST(SiteRecord, CoordinateTakesItsSignFromTheFirstByteOnly) {
  constexpr CoordinateCase CASES[] = {
      // Storing degrees + minutes/60 before adding the seconds would give
      // 0x1.07d27cp+0.
      {"rounded once, after the seconds", "1,0,0,0,1,1,50,0,0,0,0,0\r\n",
       0x1.07d27ep+0f},
      {"negated after rounding", "1,0,0,0,-1,1,50,0,0,0,0,0\r\n",
       -0x1.07d27ep+0f},
      {"minus zero", "1,0,0,0,-0,30,0,0,0,0,0,0\r\n", -0.5f},
      {"plus zero", "1,0,0,0,+0,30,0,0,0,0,0,0\r\n", 0.5f},
      {"unsigned zero", "1,0,0,0,0,30,0,0,0,0,0,0\r\n", 0.5f},
      {"blank inside the number", "1,0,0,0,- 23,30,0,0,0,0,0,0\r\n", -23.5f},
      {"tab before the minus", "1,0,0,0,\t-23,30,0,0,0,0,0,0\r\n", 23.5f},
      // Only the degrees lose their sign; negative minutes still count.
      {"plus degrees, negative minutes", "1,0,0,0,+5,-30,0,0,0,0,0,0\r\n",
       4.5f},
      {"minus degrees, negative minutes", "1,0,0,0,-5,-30,0,0,0,0,0,0\r\n",
       -4.5f},
      {"empty degrees: minutes, seconds shift in",
       "1,0,0,0,,30,0,-46,12,0,1,2,3\r\n", -0x1.a2b3c4p-7f},
  };
  for (const CoordinateCase& c : CASES) {
    SCOPED_TRACE(c.what);
    std::string listing;
    ListingContext context = siteValuesAfter(c.fields, NOT_LISTED, listing);
    EXPECT_EQ(context.siteLatitude, c.latitude);
  }
}

// The word is looked for in the whole command text, so SITIO.LST lists the sites although SIT is
// not given on its own.
TEST(SiteRecord, OptionWordFoundInsideAFileName) {
  RunOutcome listed =
      runInMemory("SITIO.LST DADOS.DAT",
                  "SIT,12,5,3,87,-23,30,15,-46,12,0,-20.6,-37.2\r\n");
  EXPECT_EQ(visible(listed.listing),
            visible("\"SIT\" 12 5,3,87 \"COORD\" -23,30,15 -46,12,0 "
                    "\"ATUAL\" -21,-37 \"DIPOL\" 0,-41\r\n"));
  RunOutcome unlisted = runInMemory(
      NOT_LISTED, "SIT,12,5,3,87,-23,30,15,-46,12,0,-20.6,-37.2\r\n");
  EXPECT_EQ(unlisted.status, 0);
  EXPECT_EQ(unlisted.listing, "");
}

// The data, listing and console are strings that own their text, because the cases build them by
// joining pieces at run time.
struct FailureCase {
  std::string_view what;
  std::string_view commandTail;
  std::string data;
  std::string listing;
  std::string console;
};

// The listing must end exactly with the line before the failing record, for a site is read whole
// before its line starts. A degree text does not end at a line end, so without a comma behind it
// the scan runs on to the end of the file. The last latitude, 123041751040, is the very next
// single above the 123041742848 that is still listed, 8192 further on.
TEST(SiteRecord, StopsAndKeepsTheLinesBefore) {
  const std::string first = "SIT,12,5,3,87,-23,30,15,-46,12,0,-20.6,-37.2\r\n";
  const std::string firstLine =
      "\"SIT\" 12 5,3,87 \"COORD\" -23,30,15 -46,12,0 \"ATUAL\" -21,-37 "
      "\"DIPOL\" 0,-41\r\n";
  const std::string past = "Input past end of file";
  const FailureCase CASES[] = {
      {"cut in the site numbers", LISTED, first + "SIT,1,2,3\r\n", firstLine,
       reportText(past, "4200:0040")},
      {"no comma behind the latitude degrees", LISTED,
       first + "SIT,1,2,3,4,-23\r\n", firstLine, reportText(past, "4200:0050")},
      {"no comma behind the longitude degrees", LISTED,
       first + "SIT,1,2,3,4,-23,30,15,-46", firstLine,
       reportText(past, "4200:0090")},
      {"cut before the last field", LISTED,
       first + "SIT,12,5,3,87,-23,30,15,-46,12,0,-20.6\r\n", firstLine,
       reportText(past, "4200:00E0")},
      // The inclination is computed for every record, listed or not.
      {"latitude beyond the tangent's range, not listed", NOT_LISTED,
       std::string(COLLECTION) + "SIT,1,0,0,0,1E+12,0,0,0,0,0,0,0\r\n",
       std::string(COLLECTION_LINE),
       reportText("Illegal function call", "4200:00F0")},
      {"first latitude past the tangent's range", LISTED,
       first + "SIT,1,0,0,0,123041751040,0,0,0,0,0,0,0\r\n", firstLine,
       reportText("Illegal function call", "4200:00F0")},
  };
  for (const FailureCase& c : CASES) {
    SCOPED_TRACE(c.what);
    RunOutcome outcome = runInMemory(c.commandTail, c.data);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(visible(outcome.console), visible(c.console));
    EXPECT_EQ(visible(outcome.listing), visible(c.listing));
  }
}

// The short cut that passes over an unlisted inclination, held against the
// listed run (which always computes it): around the short cut's edge at 1E8
// degrees and around the tangent's real limit, both signs, an unlisted SIT
// record stops exactly where the listed one stops.
TEST(SiteRecord, UnlistedDipoleStopsWhereTheListedDipoleStops) {
  // The angle of 2^31 radians in degrees, about 1.23E11, the point around which the tangent starts
  // to stop the run.
  const float limit =
      static_cast<float>(2147483648.0L / static_cast<long double>(RAD_PER_DEG));
  const float CENTRES[] = {1e8f, limit, -1e8f, -limit};
  for (float centre : CENTRES) {
    int stops = 0;
    int runs = 0;
    // Goes back 40 neighbouring singles, so that the loop below covers 81 values with the centre
    // in the middle.
    float latitude = centre;
    for (int step = 0; step < 40; ++step) {
      latitude =
          std::nextafter(latitude, -std::numeric_limits<float>::infinity());
    }
    for (int step = 0; step <= 80; ++step) {
      // The singles this large are whole numbers, 8 apart near 1E8 and 8192 apart near the limit,
      // so the conversion to long long writes each one exactly. The second COL record shows
      // whether the run went on past the site.
      const std::string data =
          std::string(COLLECTION) + "SIT,1,0,0,0," +
          std::to_string(static_cast<long long>(latitude)) +
          ",0,0,0,0,0,0,0\r\n" + std::string(COLLECTION);
      SCOPED_TRACE(data);
      // Each run has a platform of its own, so the second cannot find the output of the first.
      MemoryPlatform listedPlatform;
      listedPlatform.files["DADOS.DAT"] = data;
      const RunOutcome listed = runOn(listedPlatform, LISTED);
      MemoryPlatform unlistedPlatform;
      unlistedPlatform.files["DADOS.DAT"] = data;
      const RunOutcome unlisted = runOn(unlistedPlatform, NOT_LISTED);
      EXPECT_EQ(unlisted.status, listed.status);
      EXPECT_EQ(visible(unlisted.console), visible(listed.console));
      // Expected for the unlisted run: both collection lines if the site let the run go on, only
      // the first if it stopped there.
      const std::string expected =
          listed.status == 0
              ? std::string(COLLECTION_LINE) + std::string(COLLECTION_LINE)
              : std::string(COLLECTION_LINE);
      EXPECT_EQ(visible(unlisted.listing), visible(expected));
      stops += listed.status == 1 ? 1 : 0;
      ++runs;
      latitude =
          std::nextafter(latitude, std::numeric_limits<float>::infinity());
    }
    // Keeps the comparison from passing for nothing. Near 1E8 no run may stop, while near the
    // limit some must stop and some must not, which proves that the 81 values lie on both sides of
    // it.
    if (std::fabs(centre) == 1e8f) {
      EXPECT_EQ(stops, 0);
    } else {
      EXPECT_GT(stops, 0);
      EXPECT_LT(stops, runs);
    }
  }
}

// The digit, MAX_TEXT_LENGTH - 2 letters and the comma add up to exactly MAX_TEXT_LENGTH. The
// number in front of the letters is 5, which gives the inclination 10.
TEST(SiteRecord, DegreeTextIsBoundedByTheTextSpace) {
  // The longest degree text, its comma included, that still fits.
  std::string degrees = "5" + std::string(MAX_TEXT_LENGTH - 2, 'x') + ",";
  RunOutcome fits =
      runInMemory(LISTED, "SIT,1,0,0,0," + degrees + "0,0,0,0,0,0,0\r\n");
  EXPECT_EQ(fits.status, 0) << visible(fits.console);
  EXPECT_EQ(fits.listing, "\"SIT\" 1 0,0,0 \"COORD\" " + degrees +
                              "0,0 0,0,0 \"ATUAL\" 0,0 \"DIPOL\" 0,10\r\n");

  // One letter more fills the text before its comma is reached, and the scan stops the run instead
  // of adding another byte.
  std::string longer = "5" + std::string(MAX_TEXT_LENGTH - 1, 'x') + ",";
  RunOutcome stopped =
      runInMemory(LISTED, std::string(COLLECTION) + "SIT,1,0,0,0," + longer +
                              "0,0,0,0,0,0,0\r\n");
  EXPECT_EQ(stopped.status, 1);
  EXPECT_EQ(visible(stopped.console),
            visible(reportText("Out of string space", "4200:0050")));
  EXPECT_EQ(stopped.listing, COLLECTION_LINE);

  // The longitude goes through the same scan under the same bound, but the report must carry the
  // address of its own field, 4200:0090 in place of 4200:0050.
  std::string longitude = "5" + std::string(MAX_TEXT_LENGTH - 1, 'x') + ",";
  RunOutcome stoppedLongitude =
      runInMemory(LISTED, "SIT,1,0,0,0,5,0,0," + longitude + "0,0,0,0\r\n");
  EXPECT_EQ(visible(stoppedLongitude.console),
            visible(reportText("Out of string space", "4200:0090")));
}

}  // namespace
}  // namespace tervix
