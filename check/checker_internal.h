// The checker's one pass over a data file, shared by its parts: the
// record walk and its stops (checker.cc), the line ends (line_ends.cc), the
// findings from the bytes each request consumed (field_checks.cc), and those
// from the values read (value_checks.cc).
#ifndef TERVIX_CHECK_CHECKER_INTERNAL_H_
#define TERVIX_CHECK_CHECKER_INTERNAL_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "check/checker.h"
#include "check/data_window.h"
#include "check/write_stops.h"
#include "records/listing_context.h"
#include "records/record_dispatch.h"
#include "records/record_source.h"

namespace tervix {

// compactNumber of the value, as the listing writes it.
std::string compactText(float value);
// The bytes between double quotes, as a finding shows them.
std::string quoted(std::string_view bytes);
// compactText and quoted, appended to a message.
void appendCompact(std::string& message, float value);
void appendQuoted(std::string& message, std::string_view bytes);

class Checker {
 public:
  Checker(Platform& platform, FileHandle file, FindingSink& sink)
      : window_(platform, file, 0, 0), sink_(sink) {}
  // A check of the stretch from `from` to `to`, not of the whole file.
  Checker(Platform& platform, FileHandle file, FindingSink& sink,
          const CheckFrom& from, std::uint64_t to, bool runsOn);

  RecordCounts run();
  // After run(): how the check ended, and what it leaves.
  CheckEnd end() const { return end_; }
  // For AT_STRETCH_END: where the check ended, and the lines before it.
  std::uint64_t endedAt() const { return endedAt_; }
  std::uint64_t linesBefore(std::uint64_t offset) {
    return window_.positionAt(offset).line - 1;
  }
  CheckCarry carry() const;

 private:
  using Requests = std::vector<TracedRequest>;

  void add(std::uint64_t offset, DiagnosticId id, std::string message);
  // A new finding of the current record, its message empty for the caller
  // to write; nullptr when it is left out.
  Diagnostic* newFinding(std::uint64_t offset, DiagnosticId id);
  Diagnostic& lastFinding() { return pending_[pendingCount_ - 1]; }
  char byteAt(std::uint64_t offset) { return window_.byteAt(offset); }
  // Where a request's field began: behind the blanks the reader skips.
  std::uint64_t fieldStart(std::uint64_t offset);
  const Requests& requests() const { return trace_.requests; }
  std::uint64_t requestEnd(std::size_t i) const {
    return i + 1 < requests().size() ? requests()[i + 1].offset : recordEnd_;
  }
  const TracedRequest* requestOf(FailureSite site) const;
  std::uint64_t startOf(FailureSite site);
  std::uint64_t lineNumber(std::uint64_t offset) {
    return window_.positionAt(offset).line;
  }
  std::string numberFieldText(std::size_t i);
  std::string_view fieldAt(std::uint64_t offset);
  void countRecord(const RecordRead& record);

  // checker.cc: the walk, its stop, and what only the whole file shows.
  void checkRecord(const RecordRead& record);
  void reportStop(const Failure& stop, const RecordRead& record);
  void reportWriteStop(const WriteStop& stop, const RecordRead& record);
  // Inline: most records have no finding.
  void passFindingsOn() {
    if (pendingCount_ != 0) passPendingFindingsOn();
  }
  void passPendingFindingsOn();
  // True when the check of the stretch, with the record loop at `offset`
  // (a record's start behind a CR LF), leaves what a check from there
  // would start from.
  bool endsStretch(std::uint64_t offset) const {
    return lineEndsChecked_ == offset && previousByte_ == '\n' &&
           passedUpTo_ <= offset && pendingCount_ == 0;
  }
  void checkEndOfFileCharacter();

  // line_ends.cc
  bool isOneWholeLine();
  void checkLineEnds(std::uint64_t end);
  void checkLineEndsIn(std::string_view piece);

  // field_checks.cc
  void checkEmptyTag();
  void checkForeignRecord(const std::string& tag);
  bool checkByteOrderMark(const std::string& tag);
  void checkSeparator();
  void checkQuoteSpan(std::size_t within, std::uint64_t lineEnd);
  void checkRequests(std::size_t count);
  // A number field that is not plain: kept out of the loop over the fields.
  [[gnu::noinline]] void checkNumberField(std::size_t i);
  void checkLineSpan(const std::string& tag);
  void checkExtraFields(const std::string& tag);
  void checkDegreeText(std::size_t i);

  // value_checks.cc
  void outOfRange(FailureSite site, std::string_view what, float value,
                  std::string_view range, std::string_view consequence);
  void checkMinutes(FailureSite site, float value, std::string_view coordinate,
                    float result);
  void checkCompassReading(FailureSite site, float value);
  void checkDirection(FailureSite declinationSite, float declination,
                      FailureSite inclinationSite, float inclination,
                      std::string_view consequence);
  void checkSampleRecord(const std::string& tag, bool isSample);
  void checkFields(const std::string&, const std::monostate&) {}
  void checkFields(const std::string&, const CollectionRecord&) {}
  void checkFields(const std::string& tag, const SiteRecord& site);
  void checkFields(const std::string& tag, const OrientationRecord& o);
  void checkFields(const std::string& tag, const MeanDirectionRecord& mean);
  void checkFields(const std::string& tag, const SampleRecord& sample);
  void checkFields(const std::string& tag, const MeasurementRecord& m);
  void checkFields(const std::string& tag, const SusceptibilityRecord& s);
  void checkFields(const std::string& tag, const AnisotropyRecord& a);
  void checkFields(const std::string& tag, const DirectionRecord& d);

  DataWindow window_;
  FindingSink& sink_;
  RecordCounts counts_;
  // The findings of the current record, not yet passed on: the first
  // pendingCount_; those behind are kept for their messages' room.
  std::vector<Diagnostic> pending_;
  std::size_t pendingCount_ = 0;
  // The offset of the last finding passed on.
  std::uint64_t passedUpTo_ = 0;
  std::uint64_t lineEndsChecked_ = 0;
  // The current record and the bytes before it not yet looked at for line
  // ends are one line ended by CR LF, with no other CR or LF.
  bool oneWholeLine_ = false;
  // The last unknown tag on a line of its own, and its finding's message.
  std::string lastForeignTag_;
  std::string lastForeignMessage_;
  char previousByte_ = 0;
  FieldTrace trace_;
  ListingContext context_;
  // The command lines under which tervix has not stopped yet.
  CommandLines running_ = CommandLines().set();
  // The line of the orientation record that set the block identifier.
  std::uint64_t blockIdLine_ = 0;
  std::uint64_t recordStart_ = 0;
  std::uint64_t recordEnd_ = 0;
  bool seenSite_ = false;
  bool seenOrientation_ = false;
  bool seenSample_ = false;
  bool collectionMissingReported_ = false;
  // The fields are separated by another character than the comma: what
  // follows from it is not reported.
  bool foreignSeparator_ = false;
  // A stretch of the file, from a point behind a line end: the first record
  // that starts at or behind stretchEnd_ is not checked.
  bool stretch_ = false;
  bool runsOn_ = false;
  std::uint64_t stretchEnd_ = UINT64_MAX;
  // What the counts were given at the start for the carry: taken off again
  // for the counts of the stretch.
  RecordCounts seeded_;
  CheckEnd end_ = CheckEnd::FINISHED;
  std::uint64_t endedAt_ = 0;
};

}  // namespace tervix

#endif  // TERVIX_CHECK_CHECKER_INTERNAL_H_
