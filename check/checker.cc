// The checker: every record is read by the read part of its kind, exactly as
// the listing reads it, with a trace of where each request began; the
// findings come from the values read, the rule that derived them, and the
// bytes each request consumed.
#include "check/checker.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <variant>

#include "check/checker_platform.h"
#include "datafile/field_reader.h"
#include "datafile/number_value.h"
#include "base/failure.h"
#include "base/stop.h"
#include "listing/number_text.h"
#include "records/listing_context.h"
#include "records/record_dispatch.h"
#include "records/record_source.h"

namespace tervix {
namespace {

// The end-of-file character: the data ends on it.
constexpr char END_OF_FILE_CHARACTER = 26;

struct SiteName {
  FailureSite site;
  std::string_view name;
};

constexpr SiteName FIELD_NAMES[] = {
    {sites::RECORD_TAG, "tag"},
    {sites::FOREIGN_RECORD_LINE, "rest of the line"},
    {sites::COLLECTION_CODE, "collection code"},
    {sites::COLLECTION_NUMBER, "collection number"},
    {sites::COLLECTION_TITLE, "title"},
    {sites::SAMPLE_ID, "sample identifier"},
    {sites::SAMPLE_NUMBER, "first number"},
    {sites::SAMPLE_TEMPLATE_VALUE, "second number"},
    {sites::SAMPLE_SUS_TEXT, "SUS text"},
    {sites::SAMPLE_MAG_TEXT, "MAG text"},
    {sites::SAMPLE_MAG_FIRST, "first MAG number"},
    {sites::SAMPLE_MAG_SECOND, "second MAG number"},
    {sites::SAMPLE_ANI_TEXT, "ANI text"},
    {sites::SAMPLE_ANI_FIRST, "first ANI number"},
    {sites::SAMPLE_ANI_SECOND, "second ANI number"},
    {sites::SITE_NUMBER, "site number"},
    {sites::SITE_TRIPLE_FIRST, "first of the three site numbers"},
    {sites::SITE_TRIPLE_SECOND, "second of the three site numbers"},
    {sites::SITE_TRIPLE_THIRD, "third of the three site numbers"},
    {sites::SITE_LATITUDE_DEGREES, "latitude degrees"},
    {sites::SITE_LATITUDE_MINUTES, "latitude minutes"},
    {sites::SITE_LATITUDE_SECONDS, "latitude seconds"},
    {sites::SITE_LATITUDE, "latitude"},
    {sites::SITE_LONGITUDE_DEGREES, "longitude degrees"},
    {sites::SITE_LONGITUDE_MINUTES, "longitude minutes"},
    {sites::SITE_LONGITUDE_SECONDS, "longitude seconds"},
    {sites::SITE_LONGITUDE, "longitude"},
    {sites::SITE_CURRENT_FIRST, "first ATUAL number"},
    {sites::SITE_CURRENT_SECOND, "second ATUAL number"},
    {sites::SITE_DIPOLE_INCLINATION, "dipole inclination"},
    {sites::ORIENTATION_BLOCK_ID, "block identifier"},
    {sites::ORIENTATION_UNUSED_FIRST, "first number"},
    {sites::ORIENTATION_HOUR, "hour"},
    {sites::ORIENTATION_MINUTE, "minute"},
    {sites::ORIENTATION_UNUSED_SECOND, "fourth number"},
    {sites::ORIENTATION_READING_TIME, "reading time"},
    {sites::ORIENTATION_SUN, "sun compass reading"},
    {sites::ORIENTATION_MAGNETIC, "magnetic compass reading"},
    {sites::ORIENTATION_ANGLE, "orientation angle"},
    {sites::ORIENTATION_AGREED_AZIMUTH, "azimuth"},
    {sites::ORIENTATION_SUN_AZIMUTH, "azimuth"},
    {sites::ORIENTATION_MAGNETIC_AZIMUTH, "azimuth"},
    {sites::MEAN_DECLINATION, "declination"},
    {sites::MEAN_INCLINATION, "inclination"},
    {sites::MEAN_MAD, "MAD"},
    {sites::MEAN_TEXT, "text"},
    {sites::LAV_STEP, "step"},
    {sites::LAV_DECLINATION, "declination"},
    {sites::LAV_INCLINATION, "inclination"},
    {sites::LAV_INTENSITY, "intensity"},
    {sites::LAV_STEP_VALUE, "step"},
    {sites::SUS_STEP, "step"},
    {sites::SUS_SUSCEPTIBILITY, "susceptibility"},
    {sites::SUS_STEP_VALUE, "step"},
    {sites::ANI_STEP, "step"},
    {sites::ANI_MAXIMUM_FIRST, "first number of the maximum axis"},
    {sites::ANI_MAXIMUM_SECOND, "second number of the maximum axis"},
    {sites::ANI_MAXIMUM_THIRD, "third number of the maximum axis"},
    {sites::ANI_INTERMEDIATE_FIRST, "first number of the intermediate axis"},
    {sites::ANI_INTERMEDIATE_SECOND, "second number of the intermediate axis"},
    {sites::ANI_INTERMEDIATE_THIRD, "third number of the intermediate axis"},
    {sites::ANI_MINIMUM_FIRST, "first number of the minimum axis"},
    {sites::ANI_MINIMUM_SECOND, "second number of the minimum axis"},
    {sites::ANI_MINIMUM_THIRD, "third number of the minimum axis"},
    {sites::ANI_STEP_VALUE, "step"},
    {sites::DIR_DECLINATION, "declination"},
    {sites::DIR_INCLINATION, "inclination"},
    {sites::DIR_MAD, "MAD"},
    {sites::DIR_TEXT, "text"},
};

// The pole is computed in many steps; a stop in any of them is the pole's.
std::string_view fieldName(FailureSite site) {
  for (const SiteName& entry : FIELD_NAMES) {
    if (entry.site == site) return entry.name;
  }
  if (site.segment == sites::POLE_PHI.segment) return "pole";
  return "value";
}

std::string number(float value) {
  return std::string(compactNumber(value).view());
}

std::string quoted(std::string_view bytes) {
  return "\"" + quotedText(bytes) + "\"";
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// How many bytes at the start of `text` are a plain decimal number: a sign,
// digits with at most one point, and an exponent with its digits.
std::size_t plainNumberLength(std::string_view text) {
  std::size_t i = 0;
  std::size_t n = text.size();
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < n && isDigit(text[i])) ++i, ++digits;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && isDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < n &&
      (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    std::size_t j = i + 1;
    if (j < n && (text[j] == '+' || text[j] == '-')) ++j;
    std::size_t k = j;
    while (k < n && isDigit(text[k])) ++k;
    if (k > j) i = k;
  }
  return i;
}

std::string_view trimPassedOver(std::string_view text) {
  auto passed = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
  while (!text.empty() && passed(text.front())) text.remove_prefix(1);
  while (!text.empty() && passed(text.back())) text.remove_suffix(1);
  return text;
}

class Checker {
 public:
  Checker(std::string_view data, CheckResult& result)
      : whole_(data),
        data_(data.substr(
            0, std::min(data.size(), data.find(END_OF_FILE_CHARACTER)))),
        result_(result),
        positions_(data_) {}

  void run() {
    CheckerPlatform platform(whole_);
    {
      FieldReader reader(platform, platform.openForReading("").handle);
      TracedRecordSource source(reader, context_, trace_);
      RecordRead record;
      // The one place where the checker takes a stop back, as a value.
      try {
        StopAsValue stopsComeBack;
        while (!reader.atEndOfData(sites::RECORD_END_TEST)) {
          trace_.requests.clear();
          readRecord(source, record);
          recordEnd_ = reader.bytesConsumed();
          checkRecord(record);
        }
      } catch (const Stopped& stopped) {
        reportStop(stopped.failure, record);
      }
    }
    checkLineEnds();
    checkEndOfFileCharacter();
    std::stable_sort(result_.diagnostics.begin(), result_.diagnostics.end(),
                     [](const Diagnostic& a, const Diagnostic& b) {
                       return a.offset < b.offset;
                     });
  }

 private:
  using Requests = std::vector<TracedRequest>;

  void add(std::uint64_t offset, DiagnosticId id, std::string message) {
    result_.diagnostics.push_back({offset, id, std::move(message)});
  }

  char byteAt(std::uint64_t offset) const {
    return offset < data_.size() ? data_[offset] : END_OF_FILE_CHARACTER;
  }

  // Where a request's field began: behind the blanks the reader skips.
  std::uint64_t fieldStart(std::uint64_t offset) const {
    while (offset < data_.size() && data_[offset] == ' ') ++offset;
    return offset;
  }

  const Requests& requests() const { return trace_.requests; }

  std::uint64_t requestEnd(std::size_t i) const {
    return i + 1 < requests().size() ? requests()[i + 1].offset : recordEnd_;
  }

  const TracedRequest* requestOf(FailureSite site) const {
    for (auto it = requests().rbegin(); it != requests().rend(); ++it) {
      if (it->site == site) return &*it;
    }
    return nullptr;
  }

  std::uint64_t startOf(FailureSite site) const {
    const TracedRequest* request = requestOf(site);
    return request != nullptr ? fieldStart(request->offset) : recordStart_;
  }

  std::uint64_t lineNumber(std::uint64_t offset) const {
    return positions_.at(offset).line;
  }

  // The bytes of a number field as the reader collects them: up to the
  // comma, blank or CR that ends it; a CR right after an LF and NULs are
  // dropped.
  std::string numberFieldText(std::size_t i) const {
    std::string text;
    std::uint64_t end = std::min<std::uint64_t>(requestEnd(i), data_.size());
    for (std::uint64_t at = fieldStart(requests()[i].offset); at < end; ++at) {
      char c = data_[at];
      if (c == ',' || c == ' ') break;
      if (c == '\r') {
        if (text.empty() || text.back() != '\n') break;
        continue;
      }
      if (c != '\0') text += c;
    }
    return text;
  }

  // The next field's bytes from `offset`, for quoting: up to a comma, blank
  // or line end.
  std::string_view fieldAt(std::uint64_t offset) const {
    std::string_view rest = data_.substr(std::min(offset, data_.size()));
    return rest.substr(0, rest.find_first_of(", \r\n"));
  }

  void countRecord(const std::string& tag) {
    auto known = std::find(KNOWN_TAGS.begin(), KNOWN_TAGS.end(), tag);
    if (known != KNOWN_TAGS.end()) {
      ++result_.records[static_cast<std::size_t>(known - KNOWN_TAGS.begin())];
    } else if (!tag.empty()) {
      ++result_.foreignRecords;
    }
  }

  void checkRecord(const RecordRead& record) {
    recordStart_ = fieldStart(requests().front().offset);
    countRecord(record.tag);
    switch (record.kind) {
      case RecordKind::EMPTY:
        checkEmptyTag();
        return;
      case RecordKind::FOREIGN:
        checkForeignRecord(record.tag);
        return;
      default:
        break;
    }
    checkRequests(requests().size());
    checkLineSpan(record.tag);
    checkExtraFields(record.tag);
    std::visit([&](const auto& fields) { checkFields(record.tag, fields); },
               record.fields);
  }

  void checkEmptyTag() {
    if (recordEnd_ == 0 || byteAt(recordEnd_ - 1) != ',') return;
    // Commas that only end their line do no harm.
    std::uint64_t next = fieldStart(recordEnd_);
    if (next >= data_.size() || isLineEnd(data_[next])) return;
    // In a run of commas, the last empty field before the text tells.
    if (data_[next] == ',') return;
    add(recordStart_, DiagnosticId::LEADING_COMMA,
        "empty first field before a comma: tervix drops it and reads " +
            quoted(fieldAt(next)) +
            " behind the comma as the first field of a record");
  }

  void checkForeignRecord(const std::string& tag) {
    const TracedRequest& line = requests().back();
    std::string message = "unknown record tag " + quoted(tag) + ": ";
    std::uint64_t lineStart = line.offset;
    std::string_view skipped = data_.substr(
        std::min(lineStart, data_.size()),
        std::min(recordEnd_, data_.size()) - std::min(lineStart, data_.size()));
    while (!skipped.empty() && isLineEnd(skipped.back())) {
      skipped.remove_suffix(1);
    }
    DiagnosticId id = DiagnosticId::FOREIGN_TAG;
    if (lineStart > 0 && isLineEnd(byteAt(lineStart - 1))) {
      id = DiagnosticId::FOREIGN_TAG_DROPS_LINE;
      message +=
          "it ends its line, so tervix skips the whole next line, line " +
          std::to_string(lineNumber(lineStart)) + " (" + quoted(skipped) + ")";
    } else {
      message += "tervix skips the rest of the line";
    }
    if (skipped.find('\n') != std::string_view::npos) {
      message +=
          "; that line has no CR at its end, so the skip runs on to "
          "line " +
          std::to_string(lineNumber(lineStart + skipped.size()));
    }
    add(recordStart_, id, message);
  }

  // The findings of the first `count` requests (the tag's aside) that come
  // from the bytes each consumed.
  void checkRequests(std::size_t count) {
    for (std::size_t i = 1; i < count; ++i) {
      if (requests()[i].kind == RequestKind::NUMBER) checkNumberField(i);
      if (requests()[i].kind == RequestKind::DEGREE_TEXT) checkDegreeText(i);
    }
  }

  void checkNumberField(std::size_t i) {
    const TracedRequest& request = requests()[i];
    std::uint64_t start = fieldStart(request.offset);
    std::string raw = numberFieldText(i);
    std::string_view text = trimPassedOver(raw);
    std::string name(fieldName(request.site));
    std::string value = number(request.number);
    std::size_t plain = plainNumberLength(text);
    if (text.empty()) {
      add(start, DiagnosticId::NOT_A_NUMBER,
          "the " + name + " is empty: tervix reads it as 0");
    } else if (text.front() == '&') {
      bool hexadecimal = text.size() > 1 && (text[1] == 'H' || text[1] == 'h');
      add(start, DiagnosticId::BASED_NUMBER,
          "the " + name + " " + quoted(text) + " is a whole number in " +
              (hexadecimal ? "hexadecimal" : "octal") +
              ": tervix reads it as " + value);
    } else if (plain == text.size()) {
      // A plain number.
    } else if (plain > 0 && plain + 1 == text.size() &&
               std::string_view("#!%&").find(text.back()) !=
                   std::string_view::npos) {
      add(start, DiagnosticId::TYPE_MARK,
          "the " + name + " " + quoted(text) + " ends in the type mark " +
              std::string(1, text.back()) +
              ": tervix drops the mark and reads " + value);
    } else if (plain == 0 && request.number == 0.0f) {
      add(start, DiagnosticId::NOT_A_NUMBER,
          "the " + name + " " + quoted(text) +
              " holds no number: tervix reads it as 0");
    } else {
      add(start, DiagnosticId::TEXT_BEHIND_NUMBER,
          "the " + name + " " + quoted(text) +
              " is more than a number: tervix reads only the number it "
              "begins with, " +
              value);
    }
    // A blank ended the field and something other than a comma follows:
    // that is the next field.
    std::uint64_t end = requestEnd(i);
    if (i + 1 < requests().size() && end > 0 && byteAt(end - 1) == ' ') {
      add(end, DiagnosticId::BLANK_IN_NUMBER,
          "a blank ends the " + name + " " + quoted(raw) + ": tervix reads " +
              quoted(fieldAt(end)) + " behind it as the next field, the " +
              std::string(fieldName(requests()[i + 1].site)) +
              ", and every later field of the record one place late");
    }
  }

  void checkLineSpan(const std::string& tag) {
    std::uint64_t end = std::min(recordEnd_, data_.size());
    if (end > recordStart_ && data_[end - 1] == '\n') --end;
    if (end > recordStart_ && data_[end - 1] == '\r') --end;
    std::uint64_t lineEnd = recordStart_;
    while (lineEnd < end && !isLineEnd(data_[lineEnd])) ++lineEnd;
    if (lineEnd >= end) return;
    // The request the line end falls in; a degree text has its own finding.
    std::size_t within = 0;
    while (within + 1 < requests().size() &&
           requests()[within + 1].offset <= lineEnd) {
      ++within;
    }
    if (requests()[within].kind == RequestKind::DEGREE_TEXT) return;
    std::uint64_t nextLine = lineEnd + 1;
    if (data_[lineEnd] == '\r' && byteAt(nextLine) == '\n') ++nextLine;
    std::string message = tag + " record runs on over the end of its line: ";
    std::size_t next = within + 1;
    while (next < requests().size() &&
           fieldStart(requests()[next].offset) < nextLine) {
      ++next;
    }
    if (next < requests().size()) {
      message += "tervix reads its fields on from line " +
                 std::to_string(lineNumber(nextLine)) + ", from the " +
                 std::string(fieldName(requests()[next].site)) + " on";
    } else {
      message += "its " + std::string(fieldName(requests()[within].site)) +
                 " takes in line " + std::to_string(lineNumber(nextLine));
    }
    add(recordStart_, DiagnosticId::RECORD_SPANS_LINES, message);
  }

  void checkExtraFields(const std::string& tag) {
    if (recordEnd_ == 0 || recordEnd_ >= data_.size()) return;
    if (isLineEnd(data_[recordEnd_ - 1])) return;
    std::uint64_t next = fieldStart(recordEnd_);
    if (next >= data_.size() || isLineEnd(data_[next])) return;
    add(next, DiagnosticId::EXTRA_FIELDS,
        tag + " record has more fields on its line than the " +
            std::to_string(requests().size() - 1) + " it reads: tervix reads " +
            quoted(fieldAt(next)) + " as the first field of a new record");
  }

  void checkFields(const std::string&, const std::monostate&) {}
  void checkFields(const std::string&, const CollectionRecord&) {}

  void outOfRange(FailureSite site, std::string what, float value,
                  std::string_view range, std::string consequence) {
    add(startOf(site), DiagnosticId::OUT_OF_RANGE,
        "the " + what + ", " + number(value) + ", lies outside " +
            std::string(range) + ": " + consequence);
  }

  // A degree text is every byte its scan consumed, behind the blanks it
  // skips, up to and including its comma.
  void checkDegreeText(std::size_t i) {
    FailureSite site = requests()[i].site;
    std::uint64_t start = fieldStart(requests()[i].offset);
    std::uint64_t end = std::min<std::uint64_t>(requestEnd(i), data_.size());
    if (start >= end) return;
    std::string_view text = data_.substr(start, end - start);
    std::string name(fieldName(site));
    std::string_view coordinate =
        site == sites::SITE_LATITUDE_DEGREES ? "latitude" : "longitude";
    if (text.front() == ',') {
      add(start, DiagnosticId::EMPTY_DEGREE_FIELD,
          "the " + std::string(coordinate) +
              " degree field is empty: its comma starts the degree "
              "text " +
              quoted(text) +
              ", so the minutes are read into the degrees and every later "
              "field of the record one place late");
    }
    if (text.find_first_of("\r\n") != std::string_view::npos) {
      add(start, DiagnosticId::DEGREE_WITHOUT_COMMA,
          "the " + std::string(coordinate) +
              " degree text has no comma before the end of the line: the next "
              "line "
              "is read into it up to its first comma (" +
              quoted(text) + "), and the record's later fields from there");
    }
    if (text.front() != '-' && text.front() != ',' &&
        numberValue(text, site) < 0.0) {
      std::string before = text.front() == '\t' ? "a TAB"
                           : isLineEnd(text.front())
                               ? "a line end"
                               : quoted(text.substr(0, 1));
      add(start, DiagnosticId::SIGN_LOST,
          before + " stands before the minus sign of the " + name + " (" +
              quoted(text) +
              "): tervix takes the sign from the first character alone and "
              "reads the " +
              std::string(coordinate) + " as positive");
    }
  }

  void checkMinutes(FailureSite site, float value, std::string_view coordinate,
                    float result) {
    if (value >= 0.0f && value < 60.0f) return;
    add(startOf(site), DiagnosticId::OUT_OF_RANGE,
        "the " + std::string(fieldName(site)) + ", " + number(value) +
            ", are outside 0 to 60: tervix adds them to the degrees as read, "
            "giving the " +
            std::string(coordinate) + " " + number(result));
  }

  void checkFields(const std::string&, const SiteRecord& site) {
    checkMinutes(sites::SITE_LATITUDE_MINUTES, site.latitudeMinutes, "latitude",
                 site.latitude);
    checkMinutes(sites::SITE_LATITUDE_SECONDS, site.latitudeSeconds, "latitude",
                 site.latitude);
    if (std::fabs(site.latitude) > 90.0f) {
      outOfRange(sites::SITE_LATITUDE_DEGREES, "latitude", site.latitude,
                 "-90 to 90",
                 "tervix uses it as read, for the dipole inclination (" +
                     number(site.dipoleInclination) +
                     ") and the poles of the MED records after it");
    }
    checkMinutes(sites::SITE_LONGITUDE_MINUTES, site.longitudeMinutes,
                 "longitude", site.longitude);
    checkMinutes(sites::SITE_LONGITUDE_SECONDS, site.longitudeSeconds,
                 "longitude", site.longitude);
    if (std::fabs(site.longitude) > 360.0f) {
      outOfRange(sites::SITE_LONGITUDE_DEGREES, "longitude", site.longitude,
                 "-360 to 360",
                 "tervix uses it as read for the poles of the MED records "
                 "after it");
    }
    seenSite_ = true;
  }

  void checkCompassReading(FailureSite site, float value) {
    if (value == ABSENT_READING || (value >= 0.0f && value <= 360.0f)) return;
    add(startOf(site), DiagnosticId::OUT_OF_RANGE,
        "the " + std::string(fieldName(site)) + ", " + number(value) +
            ", lies outside 0 to 360 and is not the mark 999 of a reading "
            "not taken: tervix reconciles the azimuth with it as read");
  }

  void checkFields(const std::string&, const OrientationRecord& o) {
    if (o.readingHour < 0.0f || o.readingHour > 23.0f) {
      outOfRange(sites::ORIENTATION_HOUR, "hour", o.readingHour, "0 to 23",
                 "tervix lists it as read and takes " + number(o.readingTime) +
                     " hours for the time of the sun reading");
    }
    if (o.readingMinute < 0.0f || o.readingMinute > 59.0f ||
        o.readingMinute != std::floor(o.readingMinute)) {
      add(startOf(sites::ORIENTATION_MINUTE), DiagnosticId::OUT_OF_RANGE,
          "the minute, " + number(o.readingMinute) +
              ", is not a whole number from 0 to 59: tervix adds it to the "
              "hour as read, giving " +
              number(o.readingTime) +
              " hours, and lists only the last two characters of its "
              "number text");
    }
    checkCompassReading(sites::ORIENTATION_SUN, o.sunAzimuth);
    checkCompassReading(sites::ORIENTATION_MAGNETIC, o.magneticAzimuth);

    std::uint64_t at = startOf(sites::ORIENTATION_SUN);
    std::string azimuth = "azimuth " + number(o.azimuth);
    bool sunTaken = o.sunAzimuth != ABSENT_READING;
    bool magneticTaken = o.magneticAzimuth != ABSENT_READING;
    if (!sunTaken && !magneticTaken) {
      add(at, DiagnosticId::BOTH_COMPASS_MISSING,
          "both compass readings are 999 (not taken): they differ by 0, so "
          "tervix takes them as agreeing and lists their mean, " +
              azimuth);
    } else if (!sunTaken) {
      add(at, DiagnosticId::COMPASS_MISSING,
          "no sun compass reading (999): tervix takes the magnetic reading, " +
              azimuth);
    } else if (!magneticTaken) {
      add(at, DiagnosticId::COMPASS_MISSING,
          "no magnetic compass reading (999): tervix takes the sun reading, " +
              azimuth);
    } else if (o.rule == AzimuthRule::SUN ||
               o.rule == AzimuthRule::MAGNETIC_NEAR_NOON) {
      long double difference =
          std::fabs(static_cast<long double>(o.sunAzimuth) -
                    static_cast<long double>(o.magneticAzimuth));
      std::string message =
          "the sun compass reading " + number(o.sunAzimuth) +
          " and the magnetic one " + number(o.magneticAzimuth) + " differ by " +
          number(
              static_cast<float>(std::nearbyint(difference * 10.0L) / 10.0L)) +
          " degrees, more than 6 and less than 354: ";
      if (o.rule == AzimuthRule::SUN) {
        message += "tervix takes the sun reading, " + azimuth;
      } else {
        message += "the sun reading was taken near noon (" +
                   number(o.readingHour) + " h " + number(o.readingMinute) +
                   " min), so tervix takes the magnetic reading, " + azimuth;
      }
      add(at, DiagnosticId::COMPASS_DISAGREE, message);
    }
    seenOrientation_ = true;
  }

  void checkDirection(FailureSite declinationSite, float declination,
                      FailureSite inclinationSite, float inclination,
                      std::string_view consequence) {
    if (declination < 0.0f || declination > 360.0f) {
      outOfRange(declinationSite, "declination", declination, "0 to 360",
                 std::string(consequence));
    }
    if (std::fabs(inclination) > 90.0f) {
      outOfRange(inclinationSite, "inclination", inclination, "-90 to 90",
                 std::string(consequence));
    }
  }

  void checkFields(const std::string&, const MeanDirectionRecord& mean) {
    if (!seenSite_) {
      add(recordStart_, DiagnosticId::MEAN_BEFORE_SITE,
          "MED record before any SIT record: tervix computes its pole for "
          "latitude 0 and longitude 0 and lists it with site number 0");
    }
    checkDirection(sites::MEAN_DECLINATION, mean.declination,
                   sites::MEAN_INCLINATION, mean.inclination,
                   "tervix lists it as read and computes the pole with it");
    std::string pole =
        number(mean.pole.latitude) + "," + number(mean.pole.longitude);
    if (std::fabs(mean.inclination) == 90.0f) {
      add(startOf(sites::MEAN_INCLINATION), DiagnosticId::VERTICAL_DIRECTION,
          "the inclination " + number(mean.inclination) +
              " is vertical: the declination means nothing, and tervix "
              "lists the pole (" +
              pole + "), " +
              (mean.inclination > 0.0f ? "the site itself"
                                       : "the site's antipode"));
    }
    if (std::fabs(mean.pole.latitude) >= 89.9f) {
      add(recordStart_, DiagnosticId::POLE_LONGITUDE_MEANINGLESS,
          "the pole (" + pole +
              ") lies within a tenth of a degree of the geographic " +
              (mean.pole.latitude > 0.0f ? "north" : "south") +
              " pole: tervix lists its longitude, " +
              number(mean.pole.longitude) + ", which means nothing there");
    }
  }

  void checkSampleRecord(const std::string& tag, bool isSample) {
    if (isSample) {
      if (!seenOrientation_) {
        add(recordStart_, DiagnosticId::BEFORE_ORIENTATION,
            "AMO record before any orientation record: tervix lists its "
            "sample under block number 0");
      }
      return;
    }
    if (seenOrientation_ && seenSample_) return;
    std::string message = tag + " record before any ";
    if (!seenOrientation_ && !seenSample_) {
      message +=
          "orientation record and any AMO record: tervix names its sample "
          "with block number 0 and an empty sample identifier (\"0-\")";
    } else if (!seenOrientation_) {
      message +=
          "orientation record: tervix names its sample with block "
          "number 0";
    } else {
      message +=
          "AMO record: tervix names its sample with an empty sample "
          "identifier";
    }
    add(recordStart_, DiagnosticId::BEFORE_ORIENTATION, message);
  }

  void checkFields(const std::string& tag, const SampleRecord&) {
    checkSampleRecord(tag, true);
    seenSample_ = true;
  }

  void checkFields(const std::string& tag, const MeasurementRecord& m) {
    checkSampleRecord(tag, false);
    checkDirection(sites::LAV_DECLINATION, m.declination,
                   sites::LAV_INCLINATION, m.inclination,
                   "tervix lists it as read");
  }

  void checkFields(const std::string& tag, const SusceptibilityRecord&) {
    checkSampleRecord(tag, false);
  }

  void checkFields(const std::string& tag, const AnisotropyRecord&) {
    checkSampleRecord(tag, false);
  }

  void checkFields(const std::string& tag, const DirectionRecord& d) {
    checkSampleRecord(tag, false);
    checkDirection(sites::DIR_DECLINATION, d.declination,
                   sites::DIR_INCLINATION, d.inclination,
                   "tervix lists it as read");
  }

  void reportStop(const Failure& stop, const RecordRead& record) {
    const Requests& rq = requests();
    std::string says = "tervix stops with \"" +
                       std::string(messageText(stop.kind)) + "\" here";
    if (rq.size() == 1 && stop.site == sites::RECORD_TAG) {
      // Nothing of a record was read: the first field itself failed.
      std::uint64_t at = rq.front().offset;
      if (stop.kind == FailureKind::INPUT_PAST_END_OF_FILE) {
        add(at, DiagnosticId::CUT_SHORT,
            "the file ends in blanks behind its last line end: tervix reads "
            "them as the first field of a record, finds the end of the file, "
            "and " +
                says.substr(7));
      } else {
        add(fieldStart(at), DiagnosticId::RUN_STOPS,
            "the first field of a record is longer than 32767 bytes: " + says);
      }
      return;
    }
    recordStart_ = fieldStart(rq.front().offset);
    countRecord(record.tag);
    // The stop came inside a request or after all of them; the bytes of
    // those before it are known, and their findings may tell why.
    recordEnd_ = data_.size();
    const TracedRequest& last = rq.back();
    bool inLastRequest = stop.kind == FailureKind::INPUT_PAST_END_OF_FILE ||
                         last.site == stop.site;
    checkRequests(inLastRequest ? rq.size() - 1 : rq.size());
    std::string tag = record.tag;
    if (stop.kind == FailureKind::INPUT_PAST_END_OF_FILE) {
      std::string message;
      if (stop.site == sites::FOREIGN_RECORD_LINE) {
        message = "unknown record tag " + quoted(tag) +
                  " at the end of the file: tervix skips to the end of the "
                  "line behind it, finds the end of the file, and " +
                  says.substr(7);
      } else if (last.kind == RequestKind::DEGREE_TEXT) {
        message = tag + " record cut short by the end of the file in its " +
                  std::string(fieldName(last.site)) +
                  ", which no comma ends; " + says;
      } else {
        message = tag + " record cut short by the end of the file before its " +
                  std::string(fieldName(last.site)) + "; " + says;
      }
      add(recordStart_, DiagnosticId::CUT_SHORT, message);
      return;
    }
    const TracedRequest* failed = requestOf(stop.site);
    std::string name(fieldName(stop.site));
    if (failed != nullptr && failed->kind == RequestKind::NUMBER) {
      std::size_t index = static_cast<std::size_t>(failed - rq.data());
      std::string text = quoted(numberFieldText(index));
      std::string why =
          stop.kind == FailureKind::OVERFLOW
              ? " lies beyond the single-precision range"
          : stop.kind == FailureKind::TYPE_MISMATCH
              ? " ends in a type mark that its number does not allow"
              : " cannot be read";
      add(fieldStart(failed->offset), DiagnosticId::RUN_STOPS,
          "the " + name + " " + text + why + ": " + says);
      return;
    }
    std::uint64_t at =
        failed != nullptr ? fieldStart(failed->offset) : recordStart_;
    std::string why = stop.kind == FailureKind::OUT_OF_STRING_SPACE
                          ? "the " + name + " is longer than 32767 bytes"
                          : "the " + name + " of this " + tag +
                                " record cannot be worked out";
    add(at, DiagnosticId::RUN_STOPS, why + ": " + says);
  }

  void checkLineEnds() {
    std::uint64_t first = 0;
    std::size_t count = 0;
    for (std::size_t i = 0; i < data_.size(); ++i) {
      if (data_[i] == '\n' && (i == 0 || data_[i - 1] != '\r')) {
        if (count++ == 0) first = i;
      }
    }
    if (count == 0) return;
    std::string message =
        "line ends in LF alone: tervix ends no field there, so a text field "
        "runs on into the next line and a number field takes the LF into its "
        "text";
    if (count > 1) {
      message += "; " + std::to_string(count) + " lines end this way";
    }
    add(first, DiagnosticId::LF_LINE_END, message);
  }

  void checkEndOfFileCharacter() {
    std::uint64_t at = data_.size();
    if (at + 1 >= whole_.size()) return;
    add(at, DiagnosticId::EOF_CHARACTER,
        "an end-of-file character (code 26) ends the data here: tervix reads "
        "nothing of the " +
            std::to_string(whole_.size() - at - 1) + " bytes behind it");
  }

  std::string_view whole_;
  std::string_view data_;  // up to the first end-of-file character
  CheckResult& result_;
  TextPositions positions_;
  FieldTrace trace_;
  ListingContext context_;
  std::uint64_t recordStart_ = 0;
  std::uint64_t recordEnd_ = 0;
  bool seenSite_ = false;
  bool seenOrientation_ = false;
  bool seenSample_ = false;
};

std::string plural(std::size_t count, std::string_view word) {
  return std::to_string(count) + " " + std::string(word) +
         (count == 1 ? "" : "s");
}

}  // namespace

CheckResult checkData(std::string_view data) {
  CheckResult result;
  Checker(data, result).run();
  return result;
}

TextPositions::TextPositions(std::string_view text) {
  lineStarts_.push_back(0);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') lineStarts_.push_back(i + 1);
  }
}

TextPositions::Position TextPositions::at(std::uint64_t offset) const {
  auto next = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
  auto line = static_cast<std::uint64_t>(next - lineStarts_.begin());
  return {line, offset - *(next - 1) + 1};
}

std::string formatReport(std::string_view name, std::string_view data,
                         const CheckResult& result, bool quiet) {
  TextPositions positions(data);
  std::string report;
  std::array<std::size_t, DIAGNOSTIC_COUNT> counts{};
  std::array<std::size_t, 3> bySeverity{};
  for (const Diagnostic& d : result.diagnostics) {
    const DiagnosticInfo& info = diagnosticInfo(d.id);
    ++counts[static_cast<std::size_t>(d.id)];
    ++bySeverity[static_cast<std::size_t>(info.severity)];
    if (quiet && info.severity != Severity::ERROR) continue;
    TextPositions::Position at = positions.at(d.offset);
    report += std::string(name) + ":" + std::to_string(at.line) + ":" +
              std::to_string(at.column) + ": " +
              std::string(severityName(info.severity)) + ": " + d.message +
              " [" + std::string(info.name) + "]\n";
  }
  if (quiet) return report;

  std::size_t records = result.foreignRecords;
  std::string kinds;
  for (std::size_t i = 0; i < KNOWN_TAGS.size(); ++i) {
    records += result.records[i];
    if (result.records[i] == 0) continue;
    if (!kinds.empty()) kinds += ", ";
    kinds +=
        std::to_string(result.records[i]) + " " + std::string(KNOWN_TAGS[i]);
  }
  if (result.foreignRecords > 0) {
    if (!kinds.empty()) kinds += ", ";
    kinds += std::to_string(result.foreignRecords) + " foreign";
  }
  report += std::string(name) + ": " + plural(records, "record");
  if (!kinds.empty()) report += " (" + kinds + ")";
  report += "\n";

  report += std::string(name) + ": " + plural(bySeverity[0], "error") + ", " +
            plural(bySeverity[1], "warning") + ", " +
            plural(bySeverity[2], "note");
  std::string each;
  for (std::size_t i = 0; i < DIAGNOSTIC_COUNT; ++i) {
    if (counts[i] == 0) continue;
    if (!each.empty()) each += ", ";
    each += std::to_string(counts[i]) + " " +
            std::string(diagnosticInfo(static_cast<DiagnosticId>(i)).name);
  }
  if (!each.empty()) report += " (" + each + ")";
  report += "\n";
  return report;
}

int checkStatus(const CheckResult& result) {
  for (const Diagnostic& d : result.diagnostics) {
    if (diagnosticInfo(d.id).severity == Severity::ERROR) return 1;
  }
  return 0;
}

}  // namespace tervix
