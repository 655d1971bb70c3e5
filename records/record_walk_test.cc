// The record walk: the tag rule, the kind each tag names, the short cuts of
// the walk held against the general reading, and what reaches the handler.
#include "records/record_walk.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

#include "datafile/field_reader.h"
#include "platform/memory_platform.h"
#include "records/record_source.h"

namespace tervix {
namespace {

// Holds the record walk against lists of expected handler calls. Data text goes into a file of a
// MemoryPlatform, walkRecords reads it through the listing's source or the traced one, and a
// Recorder turns the handler calls into lines of text in their order. Comparing those lines shows
// which records were read, dropped or passed by without a call. The traced source also leaves its
// requests behind, so two spellings of the same data can be compared request by request. The tag
// rule is tested first and directly on RecordTag, since the walk tests build on the kinds it
// gives.
TEST(RecordTag, FirstThreeBytesUpperCasedNameTheKind) {
  struct TagCase {
    std::string_view firstField;
    std::string_view tag;
    RecordKind kind;
  };
  constexpr TagCase CASES[] = {
      {"COL", "COL", RecordKind::COLLECTION},
      {"colecao", "COL", RecordKind::COLLECTION},
      {"Colecao", "COL", RecordKind::COLLECTION},
      {"Sitio", "SIT", RecordKind::SITE},
      {"BLO", "BLO", RecordKind::ORIENTATION},
      {"bpb", "BPB", RecordKind::ORIENTATION},
      {"CIL", "CIL", RecordKind::ORIENTATION},
      {"BPC", "BPC", RecordKind::ORIENTATION},
      {"MED", "MED", RecordKind::MEAN_DIRECTION},
      {"amostra", "AMO", RecordKind::SAMPLE},
      {"LAV", "LAV", RecordKind::MEASUREMENT},
      {"SUS", "SUS", RecordKind::SUSCEPTIBILITY},
      {"ANI", "ANI", RecordKind::ANISOTROPY},
      {"DIR", "DIR", RecordKind::DIRECTION},
      {"CO", "CO", RecordKind::FOREIGN},
      {"ab", "AB", RecordKind::FOREIGN},
      {"XYZ", "XYZ", RecordKind::FOREIGN},
      {"C0L", "C0L", RecordKind::FOREIGN},
      {" CO", " CO", RecordKind::FOREIGN},
      {"\xe9te", "\xe9TE", RecordKind::FOREIGN},
      {"", "", RecordKind::EMPTY},
  };
  for (const TagCase& c : CASES) {
    SCOPED_TRACE(c.firstField);
    const RecordTag tag(c.firstField);
    EXPECT_EQ(tag.text(), c.tag);
    EXPECT_EQ(tag.kind(), c.kind);
  }
  // A tag made from no field at all has the same kind as one made from an empty field.
  EXPECT_EQ(RecordTag().kind(), RecordKind::EMPTY);
  // The letters are packed with the first in the lowest byte: L, A and V are 0x4C, 0x41 and 0x56,
  // so the argument is 0x56414C and text() must give them back in reading order.
  const RecordTag capitals = RecordTag::ofCapitals('L' | 'A' << 8 | 'V' << 16);
  EXPECT_EQ(capitals.text(), "LAV");
  EXPECT_EQ(capitals.kind(), RecordKind::MEASUREMENT);
}

// Notes each call of the walk in a line of text.
class Recorder final : public RecordHandler {
 public:
  explicit Recorder(bool shown) : shown_(shown) {}

  // One answer for all kinds, so a test turns the values of LAV and SUS records on or off
  // together.
  bool valuesShown(RecordKind) const override { return shown_; }
  void collection(const CollectionRecord& r) override {
    note("COL " + r.title);
  }
  void site(const SiteRecord& r) override {
    note("SIT " + std::to_string(r.siteNumber));
  }
  void orientation(const OrientationRecord& r) override {
    // The flags are noted apart from each other: a record with both would read "blockcylinder" and
    // one with neither would end in the blank, so a wrong group shows up in the comparison.
    note(std::string("ORIENTATION ") + (r.blockGroup ? "block" : "") +
         (r.cylinderGroup ? "cylinder" : ""));
  }
  void meanDirection(const MeanDirectionRecord& r) override {
    note("MED " + r.trailingText);
  }
  void sample(const SampleRecord& r) override { note("AMO " + r.susText); }
  void measurement(const MeasurementRecord& r) override {
    // Of the three numbers behind the step only the first and the last are noted: LAV,0,4,5,6
    // becomes "LAV 0 zero 4.000000 6.000000", as std::to_string prints six decimals.
    note("LAV " + step(r.stepText, r.stepIsZero) + " " +
         std::to_string(r.declination) + " " + std::to_string(r.intensity));
  }
  void susceptibility(const SusceptibilityRecord& r) override {
    note("SUS " + step(r.stepText, r.stepIsZero) + " " +
         std::to_string(r.susceptibility));
  }
  void anisotropy(const AnisotropyRecord& r) override {
    note("ANI " + step(r.stepText, r.stepIsZero) + " " +
         std::to_string(r.minimum.third));
  }
  void direction(const DirectionRecord& r) override {
    note("DIR " + r.trailingText);
  }
  void dropped(const RecordTag& tag) override {
    // An empty tag leaves "dropped " with its blank at the end; the expected lists rely on that.
    note("dropped " + std::string(tag.text()));
  }

  std::vector<std::string> calls;

 private:
  // Text and flag are both shown, so "0 zero" proves that the step was kept as read and also
  // recognised as zero, while 1E1 stays bare.
  static std::string step(const std::string& text, bool zero) {
    return text + (zero ? " zero" : "");
  }
  void note(std::string call) { calls.push_back(std::move(call)); }

  bool shown_;
};

struct Walked {
  std::vector<std::string> calls;
  std::vector<TracedRequest> requests;  // the traced source's only
};

// Each call builds its own platform, reader and context, so nothing from one walk can reach the
// next.
Walked walk(std::string_view data, bool traced, bool shown = true) {
  MemoryPlatform platform;
  platform.files["DADOS.DAT"] = std::string(data);
  FieldReader reader(platform, platform.openForReading("DADOS.DAT").handle);
  ListingContext context;
  Recorder recorder(shown);
  Walked walked;
  if (traced) {
    FieldTrace trace;
    TracedRecordSource source(reader, context, trace);
    walkRecords(source, recorder);
    // Filled in this branch only. After an untraced walk the list is empty, and comparing two
    // untraced walks by their requests compares nothing with nothing.
    walked.requests = trace.requests;
  } else {
    RecordSource source(reader, context);
    walkRecords(source, recorder);
  }
  walked.calls = recorder.calls;
  return walked;
}

// Changes the letters A to Z alone, so C0L becomes c0l with its digit kept.
std::string lowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// A tag of three capitals and a comma is read by a short cut; the same tag
// in lower case takes the general text field. Both must give the handler
// the same calls, the traced source the same requests, and the first call
// must be the one the tag rule names.
TEST(RecordWalk, CapitalTagsAgreeWithTheGeneralTextField) {
  constexpr std::string_view TAGS[] = {"COL", "SIT", "BLO", "BPB", "CIL",
                                       "BPC", "MED", "AMO", "LAV", "SUS",
                                       "ANI", "DIR", "XYZ", "COX", "C0L"};
  // Runs parallel to TAGS by index: a tag added there needs its first call at the same place here.
  constexpr std::string_view FIRST_CALLS[] = {"COL 0",
                                              "SIT 0.000000",
                                              "ORIENTATION block",
                                              "ORIENTATION block",
                                              "ORIENTATION cylinder",
                                              "ORIENTATION cylinder",
                                              "MED 0",
                                              "AMO 0",
                                              "LAV 0 zero 0.000000 0.000000",
                                              "SUS 0 zero 0.000000",
                                              "ANI 0 zero 0.000000",
                                              "DIR 0",
                                              "dropped XYZ",
                                              "dropped COX",
                                              "dropped C0L"};
  // Starts with the comma that ends the tag. Twelve zeros are just what a SIT record reads, while
  // a sample reads ten. The COL line behind them must still be reached, whatever the record before
  // it consumed.
  constexpr std::string_view FIELDS =
      ",0,0,0,0,0,0,0,0,0,0,0,0\r\nCOL,Z,1,END\r\n";
  for (std::size_t i = 0; i < std::size(TAGS); ++i) {
    SCOPED_TRACE(TAGS[i]);
    const std::string capitals = std::string(TAGS[i]) + std::string(FIELDS);
    const std::string lower = lowerCase(TAGS[i]) + std::string(FIELDS);
    for (bool traced : {false, true}) {
      SCOPED_TRACE(traced ? "traced" : "listing's source");
      const Walked fast = walk(capitals, traced);
      const Walked general = walk(lower, traced);
      // Fatal, because front() and back() on an empty vector are undefined.
      ASSERT_FALSE(fast.calls.empty());
      EXPECT_EQ(fast.calls.front(), FIRST_CALLS[i]);
      EXPECT_EQ(fast.calls.back(), "COL END");
      EXPECT_EQ(fast.calls, general.calls);
      // Fatal too, because the loop below indexes both lists by the length of the first.
      ASSERT_EQ(fast.requests.size(), general.requests.size());
      for (std::size_t r = 0; r < fast.requests.size(); ++r) {
        EXPECT_EQ(fast.requests[r].kind, general.requests[r].kind) << r;
        EXPECT_EQ(fast.requests[r].site, general.requests[r].site) << r;
        EXPECT_EQ(fast.requests[r].offset, general.requests[r].offset) << r;
      }
    }
  }
}

// Measurements and susceptibilities whose values the handler would not get
// pass by on the listing's source, a run of LAV records in one go; the
// traced source hands over every one. The foreign line at the end keeps the
// room the short cuts look ahead into.
TEST(RecordWalk, StepRecordsWithoutUsedValuesPassByOnTheListingsSource) {
  // Steps 5, 10, 20, 30 and 3 are plain and not zero, so the listing's source passes them by in
  // both settings. The steps written 0 are handed over only when values are shown.
  const std::string DATA =
      "LAV,5,1,2,3\r\nLAV,10,1,2,3\r\nLAV,0,4,5,6\r\nLAV,20,1,2,3\r\n"
      "LAV,1E1,7,8,9\r\nLAV,30,1,2,3\r\nSUS,0,7\r\nSUS,3,8\r\nCOL,Z,1,END\r\n"
      "XYZ," +
      std::string(64, '9') + "\r\n";
  struct WalkCase {
    bool traced;
    bool shown;
    std::vector<std::string> calls;
  };
  const WalkCase CASES[] = {
      {false,
       true,
       {"LAV 0 zero 4.000000 6.000000", "LAV 1E1 7.000000 9.000000",
        "SUS 0 zero 7.000000", "COL END", "dropped XYZ"}},
      // The step 1E1 is no plain text: its record is read.
      {false, false, {"LAV 1E1 7.000000 9.000000", "COL END", "dropped XYZ"}},
      {true,
       false,
       {"LAV 5 1.000000 3.000000", "LAV 10 1.000000 3.000000",
        "LAV 0 zero 4.000000 6.000000", "LAV 20 1.000000 3.000000",
        "LAV 1E1 7.000000 9.000000", "LAV 30 1.000000 3.000000",
        "SUS 0 zero 7.000000", "SUS 3 8.000000", "COL END", "dropped XYZ"}},
  };
  for (const WalkCase& c : CASES) {
    SCOPED_TRACE(std::string(c.traced ? "traced" : "listing's source") +
                 (c.shown ? ", values shown" : ""));
    EXPECT_EQ(walk(DATA, c.traced, c.shown).calls, c.calls);
  }
}

// Pins how much input a dropped tag takes along. The empty first field costs only itself, so
// COL,X7,3,A behind its comma is still read. XYZ has no comma: its field ends at the line end, so
// the line dropped is the next one, and COL,Y,1,B gives no call. After ab the rest of its own line
// goes. The blank line is an empty tag again and leaves COL,Z,1,END whole.
TEST(RecordWalk, ForeignRecordsDropTheirLineAndEmptyTagsNothing) {
  const Walked walked =
      walk(",COL,X7,3,A\r\nXYZ\r\nCOL,Y,1,B\r\nab,1,2\r\n\r\nCOL,Z,1,END\r\n",
           false);
  const std::vector<std::string> calls = {
      "dropped ", "COL A", "dropped XYZ", "dropped AB", "dropped ", "COL END"};
  EXPECT_EQ(walked.calls, calls);
}

}  // namespace
}  // namespace tervix
