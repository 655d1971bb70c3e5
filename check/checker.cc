// The checker: every record is read by the read part of its kind, exactly as
// the listing reads it, with a trace of where each request began; the
// findings come from the values read, the rule that derived them, and the
// bytes each request consumed.
#include "check/checker.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/failure.h"
#include "base/failure_sites.h"
#include "base/stop.h"
#include "check/checker_internal.h"
#include "check/field_names.h"
#include "datafile/field_reader.h"
#include "listing/number_text.h"
#include "platform/memory_platform.h"

namespace tervix {

std::string compactText(float value) {
  return std::string(compactNumber(value).view());
}

std::string quoted(std::string_view bytes) {
  return "\"" + quotedText(bytes) + "\"";
}

void appendCompact(std::string& message, float value) {
  message += compactNumber(value).view();
}

void appendQuoted(std::string& message, std::string_view bytes) {
  message += '"';
  appendQuotedText(message, bytes);
  message += '"';
}

Checker::Checker(Platform& platform, FileHandle file, FindingSink& sink,
                 const CheckFrom& from, std::uint64_t to, bool runsOn)
    // Several stretches are checked at once: each keeps less of a long
    // record, and one that needs more is left to the check of the file.
    : window_(platform, file, from.offset, from.linesBefore,
              DataWindow::STRETCH_MAX_KEPT),
      sink_(sink),
      passedUpTo_(from.offset),
      lineEndsChecked_(from.offset),
      previousByte_(from.offset == 0 ? '\0' : '\n'),
      context_(from.carry.context),
      running_(from.carry.running),
      blockIdLine_(from.carry.blockIdLine),
      recordStart_(from.offset),
      recordEnd_(from.offset),
      seenSite_(from.carry.siteSeen),
      seenOrientation_(from.carry.orientationSeen),
      seenSample_(from.carry.sampleSeen),
      collectionMissingReported_(from.carry.collectionMissingReported),
      foreignSeparator_(from.carry.foreignSeparator),
      stretch_(true),
      runsOn_(runsOn),
      stretchEnd_(to) {
  // The counts that stand for the carry's facts, taken off again for the
  // stretch's own.
  seeded_.records[0] = from.carry.collectionRead ? 1 : 0;
  seeded_.lfLines = from.carry.lfLineSeen ? 1 : 0;
  counts_ = seeded_;
}

CheckCarry Checker::carry() const {
  CheckCarry carry;
  carry.context = context_;
  carry.running = running_;
  carry.blockIdLine = blockIdLine_;
  carry.collectionRead = counts_.records[0] > 0;
  carry.collectionMissingReported = collectionMissingReported_;
  carry.siteSeen = seenSite_;
  carry.orientationSeen = seenOrientation_;
  carry.sampleSeen = seenSample_;
  carry.lfLineSeen = counts_.lfLines > 0;
  carry.foreignSeparator = foreignSeparator_;
  return carry;
}

RecordCounts Checker::run() {
  {
    FieldReader reader(window_, window_.dataHandle(), window_.keptFrom());
    // The values that only go into a listing line, behind its sample label,
    // are checked by nothing here; write parts that run stop at the label
    // before any of them.
    trace_.convertsListedValues = false;
    TracedRecordSource source(reader, context_, trace_);
    WriteParts writeParts(reader, context_);
    RecordRead record;
    // The separator is judged on the file's first block, by the check that
    // starts there.
    if (window_.keptFrom() == 0) checkSeparator();
    std::optional<Failure> stop = stopOf([&] {
      for (;;) {
        const std::uint64_t at = reader.bytesConsumed();
        if (stretch_ && at < stretchEnd_ && sink_.nearlyFull() &&
            at >= recordStart_ + 2 && byteAt(at - 2) == '\r' &&
            byteAt(at - 1) == '\n' && endsStretch(at)) {
          // A point where a check may start: the rest is left to another.
          end_ = CheckEnd::AT_STRETCH_END;
          endedAt_ = at;
          return;
        }
        if (at >= stretchEnd_) {
          if (at == stretchEnd_ && endsStretch(at)) {
            end_ = CheckEnd::AT_STRETCH_END;
            endedAt_ = at;
            return;
          }
          if (!runsOn_) {
            end_ = CheckEnd::UNSURE;
            return;
          }
          // On to the end, as the whole file's check goes from here.
          stretchEnd_ = UINT64_MAX;
        }
        if (reader.atEndOfData(sites::RECORD_END_TEST)) return;
        // Nothing before the record is looked at again.
        window_.release(reader.bytesConsumed());
        trace_.requests.clear();
        readRecord(source, record);
        // A record the reader ended at a bound of the window's is not
        // tervix's.
        if (window_.endlessNulsAt() != UINT64_MAX) return;
        recordEnd_ = reader.bytesConsumed();
        checkRecord(record);
        // An empty or a foreign tag has no write part.
        if (record.kind != RecordKind::EMPTY &&
            record.kind != RecordKind::FOREIGN) {
          for (const WriteStop& writeStop : writeParts.stopsOf(record)) {
            reportWriteStop(writeStop, record);
          }
        }
        if (oneWholeLine_) {
          // What checkLineEnds finds in such bytes: nothing.
          previousByte_ = '\n';
          lineEndsChecked_ = recordEnd_;
        } else {
          checkLineEnds(recordEnd_);
        }
        // A stretch's check cannot tell which bytes of a record that
        // outgrew the window the whole file's would have let go.
        if (stretch_ && window_.recordCut()) {
          end_ = CheckEnd::UNSURE;
          return;
        }
        passFindingsOn();
        if (stretch_ && sink_.full()) {
          end_ = CheckEnd::UNSURE;
          return;
        }
        // Whatever the command line, tervix ends here.
        if (running_.none()) return;
      }
    });
    if (end_ != CheckEnd::FINISHED) return counts_;
    if (window_.endlessNulsAt() != UINT64_MAX) {
      // Where the run of NULs is cut depends on where the reading began.
      if (stretch_) {
        end_ = CheckEnd::UNSURE;
        return counts_;
      }
      // Whatever the reader made of the end it was given is not tervix's.
      pendingCount_ = 0;
      add(window_.endlessNulsAt(), DiagnosticId::ENDLESS_NULS,
          "more than 64 MiB of NUL bytes in a row: tervix drops them and reads "
          "on, without end from a source such as /dev/zero; the check ends "
          "here");
      lastFinding().stop =
          StopFacts{{FailureKind::INPUT_PAST_END_OF_FILE, sites::RECORD_TAG},
                    window_.endlessNulsAt(),
                    running_};
      passFindingsOn();
      return counts_;
    }
    if (stop) {
      StopFacts facts{*stop, reader.bytesConsumed(), running_};
      reportStop(*stop, record);
      lastFinding().stop = facts;
    }
  }
  checkLineEnds(UINT64_MAX);
  checkEndOfFileCharacter();
  passFindingsOn();
  return counts_;
}

void Checker::passPendingFindingsOn() {
  // A record's findings are made field by field and check by check; in the
  // order of their offsets they go on, none before those already passed on.
  // The first LF line end goes before what it causes at the same place.
  auto earlier = [](const Diagnostic& a, const Diagnostic& b) {
    const bool aFirst = a.id == DiagnosticId::LF_LINE_END;
    const bool bFirst = b.id == DiagnosticId::LF_LINE_END;
    return a.offset < b.offset || (a.offset == b.offset && aFirst && !bFirst);
  };
  const auto end =
      pending_.begin() + static_cast<std::ptrdiff_t>(pendingCount_);
  if (!std::is_sorted(pending_.begin(), end, earlier)) {
    std::stable_sort(pending_.begin(), end, earlier);
  }
  for (auto finding = pending_.begin(); finding != end; ++finding) {
    sink_.take(*finding);
  }
  if (end != pending_.begin()) {
    passedUpTo_ = std::max(passedUpTo_, end[-1].offset);
  }
  pendingCount_ = 0;
}

void Checker::reportWriteStop(const WriteStop& stop, const RecordRead& record) {
  CommandLines lines = stop.lines & running_;
  if (lines.none()) return;  // tervix stopped before, on each of them
  const CommandLines stoppedBefore = ~running_;
  running_ &= ~lines;
  const FailureKind kind = stop.failure.kind;
  // A shifted azimuth overflows as a whole number of 32 bits, not as a
  // single: the whole azimuth is itself a single.
  const bool wholeNumber =
      stop.failure.site == sites::ORIENTATION_FIRST_SHIFTED_AZIMUTH ||
      stop.failure.site == sites::ORIENTATION_SECOND_SHIFTED_AZIMUTH;
  std::string why =
      kind == FailureKind::OVERFLOW
          ? (wholeNumber ? "lies beyond the range of a 32-bit whole number"
                         : "lies beyond the single-precision range")
      : kind == FailureKind::TYPE_MISMATCH
          ? "ends in a type mark that its number does not allow"
          : "cannot be worked out";
  std::string says =
      "tervix stops with \"" + std::string(messageText(kind)) + "\" here";
  std::string when = whenListed(lines, stoppedBefore);
  if (!when.empty()) says += " " + when;
  std::string message;
  if (fieldName(stop.failure.site) == "block number") {
    message = "the sample label of this " + record.tag +
              " record shows the number that the block identifier " +
              quoted(context_.blockId()) +
              (blockIdLine_ > 0 ? " (line " + std::to_string(blockIdLine_) + ")"
                                : std::string()) +
              " begins with, which " + why + ": " + says;
  } else {
    message = "the " + std::string(fieldName(stop.failure.site)) + " of this " +
              record.tag + " record, as it is listed, " + why + ": " + says;
  }
  add(recordStart_, DiagnosticId::RUN_STOPS, std::move(message));
  lastFinding().stop = StopFacts{stop.failure, recordEnd_, lines};
}

Diagnostic* Checker::newFinding(std::uint64_t offset, DiagnosticId id) {
  if (foreignSeparator_ && id != DiagnosticId::FOREIGN_SEPARATOR &&
      diagnosticInfo(id).severity != Severity::ERROR) {
    return nullptr;
  }
  if (pendingCount_ == pending_.size()) pending_.emplace_back();
  Diagnostic& finding = pending_[pendingCount_++];
  DataWindow::Position at = window_.positionAt(offset);
  finding.offset = offset;
  finding.id = id;
  finding.message.clear();
  finding.line = at.line;
  finding.column = at.column;
  finding.stop.reset();
  return &finding;
}

void Checker::add(std::uint64_t offset, DiagnosticId id, std::string message) {
  if (Diagnostic* finding = newFinding(offset, id)) {
    finding->message = std::move(message);
  }
}

std::uint64_t Checker::fieldStart(std::uint64_t offset) {
  while (byteAt(offset) == ' ') ++offset;
  return offset;
}

const TracedRequest* Checker::requestOf(FailureSite site) const {
  for (auto it = requests().rbegin(); it != requests().rend(); ++it) {
    if (it->site == site) return &*it;
  }
  return nullptr;
}

std::uint64_t Checker::startOf(FailureSite site) {
  const TracedRequest* request = requestOf(site);
  return request != nullptr ? fieldStart(request->offset) : recordStart_;
}

// The bytes of a number field as the reader collects them: up to the comma,
// blank or CR that ends it; a CR right after an LF and NULs are dropped.
std::string Checker::numberFieldText(std::size_t i) {
  std::string text;
  std::uint64_t end = requestEnd(i);
  for (std::uint64_t at = fieldStart(requests()[i].offset);
       at < end && window_.inData(at) && text.size() <= MAX_TEXT_LENGTH; ++at) {
    char c = byteAt(at);
    if (c == ',' || c == ' ') break;
    if (c == '\r') {
      if (text.empty() || text.back() != '\n') break;
      continue;
    }
    if (c != '\0') text += c;
  }
  return text;
}

// The next field's bytes from `offset`, for quoting: up to a comma, blank or
// line end; a finding quotes no more than a few dozen of them.
std::string_view Checker::fieldAt(std::uint64_t offset) {
  constexpr std::uint64_t QUOTED = 64;
  std::string_view rest = window_.bytes(offset, offset + QUOTED);
  return rest.substr(0, rest.find_first_of(", \r\n"));
}

void Checker::countRecord(const RecordRead& record) {
  // The place of each kind's tag in KNOWN_TAGS; the four orientation tags
  // stand together from BLO on.
  std::size_t known = 0;
  switch (record.kind) {
    case RecordKind::EMPTY:
      return;
    case RecordKind::FOREIGN:
      ++counts_.foreignRecords;
      return;
    case RecordKind::COLLECTION:
      known = 0;
      break;
    case RecordKind::SITE:
      known = 1;
      break;
    case RecordKind::ORIENTATION:
      known = static_cast<std::size_t>(std::find(KNOWN_TAGS.begin() + 2,
                                                 KNOWN_TAGS.begin() + 6,
                                                 record.tag) -
                                       KNOWN_TAGS.begin());
      break;
    case RecordKind::MEAN_DIRECTION:
      known = 6;
      break;
    case RecordKind::SAMPLE:
      known = 7;
      break;
    case RecordKind::MEASUREMENT:
      known = 8;
      break;
    case RecordKind::SUSCEPTIBILITY:
      known = 9;
      break;
    case RecordKind::ANISOTROPY:
      known = 10;
      break;
    case RecordKind::DIRECTION:
      known = 11;
      break;
  }
  ++counts_.records[known];
}

void Checker::checkRecord(const RecordRead& record) {
  recordStart_ = fieldStart(requests().front().offset);
  oneWholeLine_ = isOneWholeLine();
  countRecord(record);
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
  if (!oneWholeLine_) checkLineSpan(record.tag);
  checkExtraFields(record.tag);
  std::visit([&](const auto& fields) { checkFields(record.tag, fields); },
             record.fields);
}

void Checker::reportStop(const Failure& stop, const RecordRead& record) {
  const Requests& rq = requests();
  std::string says =
      "tervix stops with \"" + std::string(messageText(stop.kind)) + "\" here";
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
  countRecord(record);
  // The stop came inside a request or after all of them; the bytes of
  // those before it are known, and their findings may tell why.
  recordEnd_ = UINT64_MAX;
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
                std::string(fieldName(last.site)) + ", which no comma ends; " +
                says;
    } else {
      message = tag + " record cut short by the end of the file before its " +
                std::string(fieldName(last.site)) + "; " + says;
    }
    add(recordStart_, DiagnosticId::CUT_SHORT, message);
    return;
  }
  const TracedRequest* failed = requestOf(stop.site);
  std::string name(fieldName(stop.site));
  if (failed != nullptr && failed->kind == RequestKind::DEGREE_TEXT) {
    std::string_view coordinate =
        stop.site == sites::SITE_LATITUDE_DEGREES ? "latitude" : "longitude";
    std::uint64_t start = fieldStart(failed->offset);
    // Quoted up to its comma; a finding shows a few dozen bytes at most.
    std::string_view text = window_.bytes(start, start + 64);
    if (std::size_t comma = text.find(','); comma != text.npos) {
      text = text.substr(0, comma + 1);
    }
    add(start, DiagnosticId::RUN_STOPS,
        "the " + std::string(coordinate) + " degree text " + quoted(text) +
            (stop.kind == FailureKind::OVERFLOW
                 ? " holds a number beyond the range tervix computes with"
             : stop.kind == FailureKind::TYPE_MISMATCH
                 ? " ends in a type mark that its number does not allow"
                 : " cannot be read") +
            ": " + says);
    return;
  }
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
  std::string why =
      stop.kind == FailureKind::OUT_OF_STRING_SPACE
          ? "the " + name + " is longer than 32767 bytes"
          : "the " + name + " of this " + tag + " record cannot be worked out";
  add(at, DiagnosticId::RUN_STOPS, why + ": " + says);
}

void Checker::checkEndOfFileCharacter() {
  DataWindow::Extent extent = window_.readToEnd();
  std::uint64_t at = extent.dataEnd;
  if (at + 1 >= extent.size) return;
  add(at, DiagnosticId::EOF_CHARACTER,
      "an end-of-file character (code 26) ends the data here: tervix reads "
      "nothing of the " +
          std::to_string(extent.size - at - 1) + " bytes behind it");
}

RecordCounts checkFile(Platform& platform, FileHandle file, FindingSink& sink) {
  return Checker(platform, file, sink).run();
}

bool sameCarry(const CheckCarry& a, const CheckCarry& b) {
  return sameContext(a.context, b.context) && a.running == b.running &&
         a.blockIdLine == b.blockIdLine &&
         a.collectionRead == b.collectionRead &&
         a.collectionMissingReported == b.collectionMissingReported &&
         a.siteSeen == b.siteSeen && a.orientationSeen == b.orientationSeen &&
         a.sampleSeen == b.sampleSeen && a.lfLineSeen == b.lfLineSeen &&
         a.foreignSeparator == b.foreignSeparator;
}

StretchCheck checkStretch(Platform& platform, FileHandle file,
                          FindingSink& sink, const CheckFrom& from,
                          std::uint64_t to, bool runsOn) {
  Checker checker(platform, file, sink, from, to, runsOn);
  StretchCheck result;
  result.counts = checker.run();
  result.counts.records[0] -= from.carry.collectionRead ? 1 : 0;
  result.counts.lfLines -= from.carry.lfLineSeen ? 1 : 0;
  result.end = checker.end();
  result.left = checker.carry();
  if (result.end == CheckEnd::AT_STRETCH_END) {
    result.endedAt = checker.endedAt();
    result.linesBefore = checker.linesBefore(result.endedAt);
  }
  return result;
}

namespace {

class Collector final : public FindingSink {
 public:
  explicit Collector(std::vector<Diagnostic>& findings) : findings_(findings) {}
  void take(const Diagnostic& finding) override {
    findings_.push_back(finding);
  }

 private:
  std::vector<Diagnostic>& findings_;
};

}  // namespace

CheckResult checkData(std::string_view data) {
  MemoryPlatform platform;
  platform.files["DATA"] = std::string(data);
  CheckResult result;
  Collector collector(result.diagnostics);
  result.counts =
      checkFile(platform, platform.openForReading("DATA").handle, collector);
  return result;
}

}  // namespace tervix
