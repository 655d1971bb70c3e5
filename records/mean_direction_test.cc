// Whole runs with mean direction records: the MEDIA line, the pole of the
// POLO line at the site the last SIT record left, and the failures.
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/memory_platform.h"
#include "records/angles.h"
#include "tests/case_name.h"
#include "tests/run_in_memory.h"
#include "tests/whole_run_case.h"

namespace tervix {
namespace {

constexpr std::string_view POLE_RUN = "SAIDA.LST POL DADOS.DAT";

struct PoleCase {
  const char* name;
  std::string_view site;  // a SIT record line, or nothing
  std::string_view mean;  // the MED record line
  std::string_view pole;  // the POLO line it gives
};

void PrintTo(const PoleCase& tested, std::ostream* out) {
  printCase(tested, out);
}

// Degree texts, minutes and seconds chosen so that the stored site
// coordinates are the values named: -23,30,0 is -23.5, -46,36,0 is -46.6 and
// 359,58,48 is 359.98.
const PoleCase POLE_CASES[] = {
    {"SouthernHemisphereWest", "SIT,7,0,0,0,-23,30,0,-46,36,0,0,0\r\n",
     "MED,350,-40,4.2,A\r\n", "\"POLO\" 7 80.8,226 \"MAD\" 4.2 \"A\"\r\n"},
    {"NorthernHemisphereEast", "SIT,1,0,0,0,45,0,0,10,0,0,0,0\r\n",
     "MED,10,45,2,B\r\n", "\"POLO\" 1 69.9,163.1 \"MAD\" 2 \"B\"\r\n"},
    {"ReversedDirection", "SIT,2,0,0,0,-20,0,0,130,0,0,0,0\r\n",
     "MED,180,-30,3,C\r\n", "\"POLO\" 2 -53.9,310 \"MAD\" 3 \"C\"\r\n"},
    {"EquatorAtLongitudeZero", "SIT,3,0,0,0,0,0,0,0,0,0,0,0\r\n",
     "MED,90,0,1,D\r\n", "\"POLO\" 3 0,90 \"MAD\" 1 \"D\"\r\n"},
    {"LongitudeWithinHalfATenthBelow360IsListedAs360",
     "SIT,4,0,0,0,10,0,0,359,58,48,0,0\r\n", "MED,0,30,1,E\r\n",
     "\"POLO\" 4 83.9,360 \"MAD\" 1 \"E\"\r\n"},
    {"WesternSiteGivesEasternLongitude",
     "SIT,5,0,0,0,-23,30,0,-46,36,0,0,0\r\n", "MED,0,30,1,F\r\n",
     "\"POLO\" 5 50.4,313.4 \"MAD\" 1 \"F\"\r\n"},
    // The single-precision quarter turn keeps the tangent of 90 degrees
    // positive, so the pole stays at the site and not at its antipode.
    {"InclinationPlus90IsTheSite", "SIT,6,0,0,0,45,0,0,10,0,0,0,0\r\n",
     "MED,0,90,1,G\r\n", "\"POLO\" 6 45,10 \"MAD\" 1 \"G\"\r\n"},
    {"InclinationPlus90IgnoresTheDeclination",
     "SIT,6,0,0,0,45,0,0,10,0,0,0,0\r\n", "MED,123,90,1,G\r\n",
     "\"POLO\" 6 45,10 \"MAD\" 1 \"G\"\r\n"},
    {"InclinationMinus90IsTheAntipode", "SIT,6,0,0,0,45,0,0,10,0,0,0,0\r\n",
     "MED,0,-90,1,H\r\n", "\"POLO\" 6 -45,190 \"MAD\" 1 \"H\"\r\n"},
    {"InclinationMinus90IgnoresTheDeclination",
     "SIT,6,0,0,0,45,0,0,10,0,0,0,0\r\n", "MED,77,-90,1,H\r\n",
     "\"POLO\" 6 -45,190 \"MAD\" 1 \"H\"\r\n"},
    {"HorizontalNorthward", "SIT,8,0,0,0,-30,0,0,-60,0,0,0,0\r\n",
     "MED,0,0,1,J\r\n", "\"POLO\" 8 60,300 \"MAD\" 1 \"J\"\r\n"},
    {"HorizontalSouthward", "SIT,8,0,0,0,-30,0,0,-60,0,0,0,0\r\n",
     "MED,180,0,1,K\r\n", "\"POLO\" 8 -60,120 \"MAD\" 1 \"K\"\r\n"},
    // Every intermediate is stored as a single: carried in extended
    // precision instead, these two would give -48.5,23 and 47,360.
    {"StoredIntermediatesDecideTheTenth",
     "SIT,9,0,0,0,-80,0,0,-170,0,0,0,0\r\n", "MED,191,58,1,L\r\n",
     "\"POLO\" 9 -48.4,23 \"MAD\" 1 \"L\"\r\n"},
    {"StoredIntermediatesDecideTheQuadrant",
     "SIT,10,0,0,0,-40,0,0,120,0,0,0,0\r\n", "MED,300,-65,1,M\r\n",
     "\"POLO\" 10 47,0 \"MAD\" 1 \"M\"\r\n"},
    {"BeforeAnySiteUsesSiteZeroAtLatitudeAndLongitudeZero", "",
     "MED,90,0,1,D\r\n", "\"POLO\" 0 0,90 \"MAD\" 1 \"D\"\r\n"},
};

class PoleTest : public testing::TestWithParam<PoleCase> {};

TEST_P(PoleTest, PoleLineOfTheCurrentSite) {
  const PoleCase& c = GetParam();
  std::string data = std::string(c.site) + std::string(c.mean);
  RunOutcome outcome = runInMemory(POLE_RUN, data);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.console, "");
  EXPECT_EQ(visible(outcome.listing), visible(c.pole));
}

INSTANTIATE_TEST_SUITE_P(MeanDirection, PoleTest, testing::ValuesIn(POLE_CASES),
                         caseName<PoleCase>);

TEST(MeanDirection, PoleFollowsTheLastSite) {
  RunOutcome outcome = runInMemory(POLE_RUN,
                                   "SIT,1,0,0,0,45,0,0,10,0,0,0,0\r\n"
                                   "MED,10,45,2,B\r\n"
                                   "SIT,2,0,0,0,-20,0,0,130,0,0,0,0\r\n"
                                   "MED,180,-30,3,C\r\n");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(visible(outcome.listing),
            visible("\"POLO\" 1 69.9,163.1 \"MAD\" 2 \"B\"\r\n"
                    "\"POLO\" 2 -53.9,310 \"MAD\" 3 \"C\"\r\n"));
}

// Each data file is a site, one MED record and a COL record behind it: the
// COL line shows that the MED lister read its four fields and no more.
const WholeRunCase MEAN_RUN_CASES[] = {
    {"BothWordsMediaLineFirst", "SAIDA.LST POL MED DADOS.DAT",
     "SIT,7,0,0,0,-23,30,0,-46,36,0,0,0\r\nMED,350,-40,4.2,A\r\n"
     "COL,X7,3,TITULO\r\n",
     "\"MEDIA\" 7 350,-40 \"MAD\" 4.2 \"A\"\r\n"
     "\"POLO\" 7 80.8,226 \"MAD\" 4.2 \"A\"\r\n"
     "\"COLECAO\" \"X7\" \"TITULO\"\r\n"},
    {"MedAloneGivesTheMediaLine", "SAIDA.LST MED DADOS.DAT",
     "SIT,7,0,0,0,-23,30,0,-46,36,0,0,0\r\nMED,350,-40,4.2,A\r\n"
     "COL,X7,3,TITULO\r\n",
     "\"MEDIA\" 7 350,-40 \"MAD\" 4.2 \"A\"\r\n"
     "\"COLECAO\" \"X7\" \"TITULO\"\r\n"},
    {"PolAloneGivesThePoloLine", "SAIDA.LST POL DADOS.DAT",
     "SIT,7,0,0,0,-23,30,0,-46,36,0,0,0\r\nMED,350,-40,4.2,A\r\n"
     "COL,X7,3,TITULO\r\n",
     "\"POLO\" 7 80.8,226 \"MAD\" 4.2 \"A\"\r\n"
     "\"COLECAO\" \"X7\" \"TITULO\"\r\n"},
    {"NeitherWordWritesNothingButReadsTheRecord", "SAIDA.LST DADOS.DAT",
     "SIT,7,0,0,0,-23,30,0,-46,36,0,0,0\r\nMED,350,-40,4.2,A\r\n"
     "COL,X7,3,TITULO\r\n",
     "\"COLECAO\" \"X7\" \"TITULO\"\r\n"},
    {"NegativeSiteNumberStandsRightBehindTheLabel",
     "SAIDA.LST MED POL DADOS.DAT",
     "SIT,-3,0,0,0,-23,30,0,-46,36,0,0,0\r\nMED,350,-40,4.2,A\r\n",
     "\"MEDIA\"-3 350,-40 \"MAD\" 4.2 \"A\"\r\n"
     "\"POLO\"-3 80.8,226 \"MAD\" 4.2 \"A\"\r\n"},
    {"EmptyTextEndsInBlankAndTwoQuotes", "SAIDA.LST MED POL DADOS.DAT",
     "SIT,7,0,0,0,-23,30,0,-46,36,0,0,0\r\nMED,350,-40,4.2,\r\n",
     "\"MEDIA\" 7 350,-40 \"MAD\" 4.2 \"\"\r\n"
     "\"POLO\" 7 80.8,226 \"MAD\" 4.2 \"\"\r\n"},
    {"DirectionAsReadInCompactForm", "SAIDA.LST MED DADOS.DAT",
     "MED,-0.25,12345678,.5,TEXTO LIVRE\r\n",
     "\"MEDIA\" 0 -.25,1.234568E+07 \"MAD\" .5 \"TEXTO LIVRE\"\r\n"},
};

class MeanRunTest : public testing::TestWithParam<WholeRunCase> {};

TEST_P(MeanRunTest, ListsTheChosenLines) { expectWholeRun(GetParam()); }

INSTANTIATE_TEST_SUITE_P(MeanDirection, MeanRunTest,
                         testing::ValuesIn(MEAN_RUN_CASES),
                         caseName<WholeRunCase>);

const WholeRunCase MEAN_FAILURE_CASES[] = {
    {"RecordCutShortByTheEndOfTheFile", "SAIDA.LST MED POL DADOS.DAT",
     "SIT,7,0,0,0,-23,30,0,-46,36,0,0,0\r\nMED,350,-40,4.2,A\r\n"
     "MED,350,-40\r\n",
     "\"MEDIA\" 7 350,-40 \"MAD\" 4.2 \"A\"\r\n"
     "\"POLO\" 7 80.8,226 \"MAD\" 4.2 \"A\"\r\n",
     "\r\nInput past end of file in module TERVIX   at address 4400:0030\r\n"},
    {"TextMissingAtTheEndOfTheFile", "SAIDA.LST MED DADOS.DAT",
     "COL,X7,3,TITULO\r\nMED,350,-40,4.2", "\"COLECAO\" \"X7\" \"TITULO\"\r\n",
     "\r\nInput past end of file in module TERVIX   at address 4400:0040\r\n"},
    // The pole is computed before the option words are looked at.
    {"DeclinationTooLargeForTheCosineStopsAnUnlistedRecord",
     "SAIDA.LST DADOS.DAT", "COL,X7,3,TITULO\r\nMED,1E38,0,0,A\r\n",
     "\"COLECAO\" \"X7\" \"TITULO\"\r\n",
     "\r\nIllegal function call in module TERVIX   at address 4400:0070\r\n"},
    {"InclinationTooLargeForTheTangent", "SAIDA.LST MED POL DADOS.DAT",
     "COL,X7,3,TITULO\r\nMED,0,2E11,0,A\r\n",
     "\"COLECAO\" \"X7\" \"TITULO\"\r\n",
     "\r\nIllegal function call in module TERVIX   at address 4400:0060\r\n"},
};

class MeanFailureTest : public testing::TestWithParam<WholeRunCase> {};

TEST_P(MeanFailureTest, StopsKeepingTheLinesBefore) {
  expectWholeRun(GetParam());
}

INSTANTIATE_TEST_SUITE_P(MeanDirection, MeanFailureTest,
                         testing::ValuesIn(MEAN_FAILURE_CASES),
                         caseName<WholeRunCase>);

// A whole run in memory only: the scans below make thousands of runs.
RunOutcome quickRun(std::string_view commandTail, const std::string& data) {
  MemoryPlatform platform;
  platform.files["DADOS.DAT"] = data;
  return runOn(platform, commandTail);
}

// The listing without the lines that begin with `label`.
std::string withoutLines(const std::string& listing, std::string_view label) {
  std::string kept;
  std::size_t start = 0;
  while (start < listing.size()) {
    std::size_t end = listing.find("\r\n", start);
    end = end == std::string::npos ? listing.size() : end + 2;
    std::string_view line(listing.data() + start, end - start);
    if (line.substr(0, label.size()) != label) kept += line;
    start = end;
  }
  return kept;
}

// A float of whole degrees written as its exact digits, so that the number
// field reads back the same single.
std::string degreesText(float degrees) {
  return std::to_string(static_cast<long long>(degrees));
}

enum class Angle { DECLINATION, INCLINATION, SITE_LATITUDE, SITE_LONGITUDE };

// A site, a MED record with one angle set to `value` and the others
// ordinary, and a COL record behind it that shows the run went on.
std::string scanData(Angle angle, float value) {
  std::string declination = "350";
  std::string inclination = "-40";
  std::string latitude = "-23";
  std::string longitude = "-46";
  std::string text = degreesText(value);
  switch (angle) {
    case Angle::DECLINATION:
      declination = text;
      break;
    case Angle::INCLINATION:
      inclination = text;
      break;
    case Angle::SITE_LATITUDE:
      latitude = text;
      break;
    case Angle::SITE_LONGITUDE:
      longitude = text;
      break;
  }
  return "COL,X7,3,TITULO\r\nSIT,7,0,0,0," + latitude + ",30,0," + longitude +
         ",36,0,0,0\r\nMED," + declination + "," + inclination +
         ",4.2,A\r\nCOL,Y8,3,FIM\r\n";
}

// The short cut that passes over an unlisted pole, held against the run
// that lists it (and so always computes it): around the short cut's own
// edge and around the real limit of each angle, a run without POL stops
// where the run with POL stops, with the same message, and keeps the same
// lines apart from the POLO line.
TEST(MeanDirection, UnlistedPoleStopsWhereTheListedPoleStops) {
  const Angle ANGLES[] = {Angle::DECLINATION, Angle::INCLINATION,
                          Angle::SITE_LATITUDE, Angle::SITE_LONGITUDE};
  // 2^31 radians in degrees, where the sines, cosines and tangent stop; the
  // short cut's own edge is far below, at 1E8 degrees.
  const float limit =
      static_cast<float>(2147483648.0L / static_cast<long double>(RAD_PER_DEG));
  const float CENTRES[] = {1e8f, limit, -1e8f, -limit};
  for (Angle angle : ANGLES) {
    for (float centre : CENTRES) {
      int stops = 0;
      int runs = 0;
      float value = centre;
      for (int step = 0; step < 40; ++step) {
        value = std::nextafter(value, -std::numeric_limits<float>::infinity());
      }
      for (int step = 0; step <= 80; ++step) {
        const std::string data = scanData(angle, value);
        SCOPED_TRACE(visible(data));
        const RunOutcome general =
            quickRun("SAIDA.LST MED POL DADOS.DAT", data);
        const RunOutcome mediaOnly = quickRun("SAIDA.LST MED DADOS.DAT", data);
        const RunOutcome none = quickRun("SAIDA.LST DADOS.DAT", data);
        EXPECT_EQ(visible(mediaOnly.console), visible(general.console));
        EXPECT_EQ(visible(none.console), visible(general.console));
        EXPECT_EQ(mediaOnly.status, general.status);
        EXPECT_EQ(none.status, general.status);
        EXPECT_EQ(visible(mediaOnly.listing),
                  visible(withoutLines(general.listing, "\"POLO\"")));
        EXPECT_EQ(visible(none.listing),
                  visible(withoutLines(mediaOnly.listing, "\"MEDIA\"")));
        stops += general.status == 1 ? 1 : 0;
        ++runs;
        value = std::nextafter(value, std::numeric_limits<float>::infinity());
      }
      // Nothing stops at the short cut's edge; each window around the real
      // limit holds runs on both sides of it.
      if (std::fabs(centre) == 1e8f) {
        EXPECT_EQ(stops, 0);
      } else {
        EXPECT_GT(stops, 0);
        EXPECT_LT(stops, runs);
      }
    }
  }
}

// The failures that the general path raises there, one of each: the
// tangent of the inclination, the cosine of the declination's angle and of
// the site longitude's, and a wild site latitude, which stops the SIT
// record already.
TEST(MeanDirection, UnlistedPoleStillStopsAtEachAngle) {
  struct Case {
    Angle angle;
    float value;
    std::string_view address;
  };
  const Case CASES[] = {
      {Angle::INCLINATION, 2e11f, "4400:0060"},
      {Angle::DECLINATION, -2e11f, "4400:0070"},
      {Angle::SITE_LONGITUDE, 2e11f, "4400:00E0"},
      {Angle::SITE_LATITUDE, 2e11f, "4200:00F0"},
  };
  for (const Case& c : CASES) {
    const std::string data = scanData(c.angle, c.value);
    SCOPED_TRACE(visible(data));
    const RunOutcome none = quickRun("SAIDA.LST DADOS.DAT", data);
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(visible(none.console),
              visible(reportText("Illegal function call", c.address)));
    EXPECT_EQ(visible(none.listing),
              visible("\"COLECAO\" \"X7\" \"TITULO\"\r\n"));
  }
}

}  // namespace
}  // namespace tervix
