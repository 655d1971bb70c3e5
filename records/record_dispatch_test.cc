// One record read whole into a value: its tag and kind, the fields a read
// part leaves, and the trace of where each request began.
#include "records/record_dispatch.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <variant>

#include "datafile/field_reader.h"
#include "platform/memory_platform.h"
#include "records/record_source.h"
#include "tests/stop_capture.h"

namespace tervix {
namespace {

// Reads records from `data` until its end, with a trace.
class RecordReading : public ::testing::Test {
 protected:
  // source_ refers to the reader, so it is rebuilt after it; context_ and trace_ carry over from
  // an earlier call.
  void read(std::string_view data) {
    platform_.files["DADOS.DAT"] = std::string(data);
    reader_.emplace(platform_, platform_.openForReading("DADOS.DAT").handle);
    source_.emplace(*reader_, context_, trace_);
  }

  MemoryPlatform platform_;
  ListingContext context_;
  FieldTrace trace_;
  std::optional<FieldReader> reader_;
  // Declared after the reader, context and trace it refers to, so it is destroyed before them.
  std::optional<TracedRecordSource> source_;
  RecordRead record_;
};

TEST_F(RecordReading, TraceGivesEachRequestItsOffsetSiteAndValue) {
  read("SIT, 12,5,3,87,-23,30,15,-46,12,0,-20.6,-37.2\r\nXYZ,1\r\n");
  readRecord(*source_, record_);
  EXPECT_EQ(record_.tag, "SIT");
  ASSERT_EQ(record_.kind, RecordKind::SITE);
  const SiteRecord& site = std::get<SiteRecord>(record_.fields);
  EXPECT_EQ(site.latitudeText, "-23,");
  // 23 degrees 30 minutes 15 seconds is 23.504; the dipole relation tan I = 2 tan latitude turns
  // that into 41.02, here in whole degrees with the southern sign.
  EXPECT_EQ(site.dipoleInclination, -41.0f);
  EXPECT_EQ(context_.siteLongitude, -46.2f);

  const auto& requests = trace_.requests;
  ASSERT_EQ(requests.size(), 13u);
  EXPECT_EQ(requests[0].kind, RequestKind::TEXT);
  EXPECT_EQ(requests[0].site, sites::RECORD_TAG);
  EXPECT_EQ(requests[0].offset, 0u);
  // The offset is before the blanks the reader skips.
  EXPECT_EQ(requests[1].site, sites::SITE_NUMBER);
  EXPECT_EQ(requests[1].offset, 4u);
  EXPECT_EQ(requests[1].number, 12.0f);
  EXPECT_EQ(requests[5].kind, RequestKind::DEGREE_TEXT);
  EXPECT_EQ(requests[5].site, sites::SITE_LATITUDE_DEGREES);
  // "SIT," takes 4 bytes, " 12," 4, "5," 2, "3," 2 and "87," 3, which makes 15.
  EXPECT_EQ(requests[5].offset, 15u);
  EXPECT_EQ(requests[12].site, sites::SITE_CURRENT_SECOND);
  EXPECT_EQ(requests[12].number, -37.2f);

  readRecord(*source_, record_);
  EXPECT_EQ(record_.kind, RecordKind::FOREIGN);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(record_.fields));
  // Requests add up across records: 13 from the site record, then the tag and the dropped line of
  // this one.
  ASSERT_EQ(trace_.requests.size(), 15u);
  // The first line's 45 bytes and its CR LF.
  EXPECT_EQ(trace_.requests[13].offset, 47u);
  EXPECT_EQ(trace_.requests[14].kind, RequestKind::LINE);
  EXPECT_EQ(trace_.requests[14].site, sites::FOREIGN_RECORD_LINE);
  EXPECT_TRUE(reader_->atEndOfData(sites::RECORD_END_TEST));
}

TEST_F(RecordReading, AStopLeavesTheTagKindAndTraceOfTheRecordCutShort) {
  read("COL,X7,3,T\r\nBLO,12,0,10\r\n");
  readRecord(*source_, record_);
  EXPECT_EQ(context_.collectionCode, "X7");
  EXPECT_EQ(std::get<CollectionRecord>(record_.fields).title, "T");
  // The data ends behind the hour, 10, so the request for the minute finds nothing left.
  EXPECT_TRUE(stopOf([&] { readRecord(*source_, record_); }).has_value());
  EXPECT_EQ(record_.tag, "BLO");
  EXPECT_EQ(record_.kind, RecordKind::ORIENTATION);
  EXPECT_EQ(context_.blockId(), "12");
  // The source notes a request before it reads, so the one that failed is the last in the trace.
  EXPECT_EQ(trace_.requests.back().site, sites::ORIENTATION_MINUTE);
}

TEST_F(RecordReading, OrientationRecordTellsTheRuleThatChoseTheAzimuth) {
  struct RuleCase {
    std::string_view fields;
    float azimuth;
    AzimuthRule rule;
  };
  // 136.4 and 133.2 average 134.8, which rounds to 135; 359 and 1 give 0, not 180. 100 and 120
  // disagree, so the sun reading wins at 9:00 and the magnetic one at 12:29. Two readings of 999
  // agree, so they fall under the mean and not under the missing sun, and 999 less two full turns
  // is 279.
  constexpr RuleCase CASES[] = {
      {"BLO,1,0,10,5,0,136.4,133.2,30\r\n", 135.0f, AzimuthRule::MEAN},
      {"BLO,1,0,10,5,0,359,1,30\r\n", 0.0f, AzimuthRule::MEAN_ACROSS_NORTH},
      {"BLO,1,0,9,0,0,100,120,30\r\n", 100.0f, AzimuthRule::SUN},
      {"BLO,1,0,12,29,0,100,120,30\r\n", 120.0f,
       AzimuthRule::MAGNETIC_NEAR_NOON},
      {"BLO,1,0,9,0,0,999,120,30\r\n", 120.0f,
       AzimuthRule::MAGNETIC_FOR_MISSING_SUN},
      {"BLO,1,0,9,0,0,100,999,30\r\n", 100.0f, AzimuthRule::SUN},
      {"BLO,1,0,9,0,0,999,999,30\r\n", 279.0f, AzimuthRule::MEAN},
  };
  std::string data;
  for (const RuleCase& c : CASES) data += c.fields;
  read(data);
  for (const RuleCase& c : CASES) {
    SCOPED_TRACE(c.fields);
    // Each call takes one line of the joined data, so this loop must keep the order of the one
    // that joined it.
    readRecord(*source_, record_);
    const auto& orientation = std::get<OrientationRecord>(record_.fields);
    EXPECT_EQ(orientation.azimuth, c.azimuth);
    EXPECT_EQ(orientation.rule, c.rule);
  }
}

}  // namespace
}  // namespace tervix
