// The findings that come from the bytes each request of a record consumed:
// number fields, degree texts, line ends inside a record, fields left over,
// empty and unknown tags.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "base/ascii.h"
#include "base/stop.h"
#include "check/checker_internal.h"
#include "check/field_names.h"
#include "check/plain_field.h"
#include "datafile/number_value.h"

namespace tervix {
namespace {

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

// The value the reader gives a number field: the one it traced, or, for a
// field it passed over unconverted, whose bytes are digits, points and signs
// alone, that of those bytes, worked out as the reader works it out.
float numberRead(const TracedRequest& request, std::string_view text) {
  if (request.converted) return request.number;
  float value = 0.0f;
  // Such a text cannot stop its conversion.
  stopOf([&] { value = static_cast<float>(numberValue(text, request.site)); });
  return value == 0.0f ? 0.0f : value;
}

std::string_view trimPassedOver(std::string_view text) {
  auto passed = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
  while (!text.empty() && passed(text.front())) text.remove_prefix(1);
  while (!text.empty() && passed(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

void Checker::checkEmptyTag() {
  if (recordEnd_ == 0 || byteAt(recordEnd_ - 1) != ',') return;
  // Commas that only end their line do no harm.
  std::uint64_t next = fieldStart(recordEnd_);
  if (!window_.inData(next) || isLineEnd(byteAt(next))) return;
  // In a run of commas, the last empty field before the text tells.
  if (byteAt(next) == ',') return;
  add(recordStart_, DiagnosticId::LEADING_COMMA,
      "empty first field before a comma: tervix drops it and reads " +
          quoted(fieldAt(next)) +
          " behind the comma as the first field of a record");
}

// A quoted text that runs on over its line end: the lines up to the closing
// quote are one field, and the records on them are lost.
void Checker::checkQuoteSpan(std::size_t within, std::uint64_t lineEnd) {
  const std::uint64_t open = fieldStart(requests()[within].offset);
  std::string_view text = window_.bytes(open, requestEnd(within));
  std::size_t close = text.find('"', 1);
  std::uint64_t last =
      open + (close == std::string_view::npos ? text.size() : close);
  std::array<std::uint64_t, KNOWN_TAGS.size()> lost{};
  std::uint64_t lostCount = 0;
  for (std::size_t at = static_cast<std::size_t>(lineEnd - open);
       (at = text.find('\n', at)) != std::string_view::npos && open + at < last;
       ++at) {
    std::string tag;
    for (char c : text.substr(at + 1, 3)) {
      tag += asciiUpper(c);
    }
    auto known = std::find(KNOWN_TAGS.begin(), KNOWN_TAGS.end(), tag);
    if (known != KNOWN_TAGS.end() && open + at + 4 <= last) {
      ++lost[static_cast<std::size_t>(known - KNOWN_TAGS.begin())];
      ++lostCount;
    }
  }
  DataWindow::Position opened = window_.positionAt(open);
  std::string message =
      "the quote that opens the " +
      std::string(fieldName(requests()[within].site)) + " at line " +
      std::to_string(opened.line) + ", column " +
      std::to_string(opened.column) +
      (close == std::string_view::npos
           ? " is never closed: tervix reads line " +
                 std::to_string(opened.line) +
                 " and every line after it to the end of the file as that "
                 "one text"
           : " is closed only on line " + std::to_string(lineNumber(last)) +
                 ": tervix reads lines " + std::to_string(opened.line) +
                 " to " + std::to_string(lineNumber(last)) +
                 " as that one text");
  if (lostCount > 0) {
    std::string kinds;
    for (std::size_t i = 0; i < lost.size(); ++i) {
      if (lost[i] == 0) continue;
      if (!kinds.empty()) kinds += ", ";
      kinds += std::to_string(lost[i]) + " " + std::string(KNOWN_TAGS[i]);
    }
    message += ", and the " + std::to_string(lostCount) +
               (lostCount == 1 ? " record" : " records") + " there (" + kinds +
               ") with it";
  }
  add(open, DiagnosticId::QUOTE_SPANS_LINES, message);
}

// A byte-order mark before the first record is read as that record's tag.
bool Checker::checkByteOrderMark(const std::string& tag) {
  if (recordStart_ != 0 || tag != "\xEF\xBB\xBF") return false;
  const TracedRequest& line = requests().back();
  std::string message =
      "the file begins with a UTF-8 byte-order mark (EF BB BF): tervix takes "
      "it as the tag of an unknown record and skips ";
  if (line.offset > 0 && isLineEnd(byteAt(line.offset - 1))) {
    message += "line 1 and the whole of line 2";
  } else {
    message += "the rest of line 1, and the record there";
  }
  add(0, DiagnosticId::BYTE_ORDER_MARK,
      message + "; save the file without the mark");
  return true;
}

// Judged on the first block: fields separated by semicolons or TABs where
// no comma stands.
void Checker::checkSeparator() {
  std::string_view first = window_.bytes(0, 1 << 16);
  if (first.empty() || first.find(',') != std::string_view::npos) return;
  auto semicolons = std::count(first.begin(), first.end(), ';');
  auto tabs = std::count(first.begin(), first.end(), '\t');
  if (semicolons == 0 && tabs == 0) return;
  add(0, DiagnosticId::FOREIGN_SEPARATOR,
      std::string("the fields are separated by ") +
          (semicolons >= tabs ? "semicolons" : "TABs") +
          ", and no comma stands in the file's first block: tervix takes "
          "only the comma (and the line end) as a separator, so it reads "
          "each line as one field; the warnings and notes that follow from "
          "it are left out");
  foreignSeparator_ = true;
}

void Checker::checkForeignRecord(const std::string& tag) {
  if (checkByteOrderMark(tag)) return;
  const TracedRequest& line = requests().back();
  std::uint64_t lineStart = line.offset;
  std::string_view skipped = window_.bytes(lineStart, recordEnd_);
  while (!skipped.empty() && isLineEnd(skipped.back())) {
    skipped.remove_suffix(1);
  }
  const bool dropsLine = lineStart > 0 && isLineEnd(byteAt(lineStart - 1));
  Diagnostic* finding =
      newFinding(recordStart_, dropsLine ? DiagnosticId::FOREIGN_TAG_DROPS_LINE
                                         : DiagnosticId::FOREIGN_TAG);
  if (finding == nullptr) return;
  std::string& message = finding->message;
  const bool runsOn = skipped.find('\n') != std::string_view::npos;
  // Mostly the same tag again, on lines of its own: the same message.
  const bool plain = !dropsLine && !runsOn;
  if (plain && !lastForeignMessage_.empty() && tag == lastForeignTag_) {
    message.assign(lastForeignMessage_);
    return;
  }
  message += "unknown record tag ";
  appendQuoted(message, tag);
  message += ": ";
  if (dropsLine) {
    message += "it ends its line, so tervix skips the whole next line, line " +
               std::to_string(lineNumber(lineStart)) + " (" + quoted(skipped) +
               ")";
  } else {
    message += "tervix skips the rest of the line";
  }
  if (runsOn) {
    message +=
        "; that line has no CR at its end, so the skip runs on to "
        "line " +
        std::to_string(lineNumber(lineStart + skipped.size()));
  }
  if (plain) {
    lastForeignTag_ = tag;
    lastForeignMessage_ = message;
  }
}

// The findings of the first `count` requests (the tag's aside) that come
// from the bytes each consumed.
void Checker::checkRequests(std::size_t count) {
  // Most fields are plain numbers that a comma or a line end closes, their
  // bytes at hand.
  std::string_view kept;
  std::uint64_t keptFrom = 0;
  std::uint64_t keptEnd = 0;
  const char* limit = nullptr;
  // The checks of a field that is not plain may read more of the file,
  // which moves the kept bytes: they are looked up again after each.
  auto lookUpKept = [&] {
    kept = window_.keptData();
    keptFrom = window_.keptFrom();
    keptEnd = keptFrom + kept.size();
    limit = window_.keptMemoryEnd();
  };
  lookUpKept();
  for (std::size_t i = 1; i < count; ++i) {
    const TracedRequest& request = requests()[i];
    if (request.kind == RequestKind::NUMBER) {
      const std::uint64_t start = request.offset;
      const std::uint64_t end = requestEnd(i);
      if (start >= keptFrom && start <= end && end <= keptEnd &&
          isPlainFieldInWords(kept.data() + (start - keptFrom),
                              kept.data() + (end - keptFrom), limit)) {
        continue;
      }
      checkNumberField(i);
      lookUpKept();
    }
    if (request.kind == RequestKind::DEGREE_TEXT) {
      checkDegreeText(i);
      lookUpKept();
    }
  }
}

void Checker::checkNumberField(std::size_t i) {
  const TracedRequest& request = requests()[i];
  if (isPlainField(window_.bytes(request.offset, requestEnd(i)))) return;
  std::uint64_t start = fieldStart(request.offset);
  std::string raw = numberFieldText(i);
  std::string_view text = trimPassedOver(raw);
  std::string name(fieldName(request.site));
  std::string value = compactText(numberRead(request, raw));
  std::size_t plain = plainNumberLength(text);
  if (text.empty()) {
    add(start, DiagnosticId::NOT_A_NUMBER,
        "the " + name + " is empty: tervix reads it as 0");
  } else if (text.front() == '&') {
    bool hexadecimal = text.size() > 1 && (text[1] == 'H' || text[1] == 'h');
    add(start, DiagnosticId::BASED_NUMBER,
        "the " + name + " " + quoted(text) + " is a whole number in " +
            (hexadecimal ? "hexadecimal" : "octal") + ": tervix reads it as " +
            value);
  } else if (plain == text.size()) {
    // A plain number.
  } else if (plain > 0 && plain + 1 == text.size() &&
             std::string_view("#!%&").find(text.back()) !=
                 std::string_view::npos) {
    add(start, DiagnosticId::TYPE_MARK,
        "the " + name + " " + quoted(text) + " ends in the type mark " +
            std::string(1, text.back()) + ": tervix drops the mark and reads " +
            value);
  } else if (plain == 0 && numberRead(request, raw) == 0.0f) {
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

void Checker::checkLineSpan(const std::string& tag) {
  std::string_view record;
  if (!window_.keptBytes(recordStart_, recordEnd_, record)) {
    record = window_.bytes(recordStart_, recordEnd_);
  }
  std::uint64_t end = recordStart_ + record.size();
  if (end > recordStart_ && byteAt(end - 1) == '\n') --end;
  if (end > recordStart_ && byteAt(end - 1) == '\r') --end;
  std::string_view line = record.substr(0, end - recordStart_);
  if (line.empty()) return;
  // The first CR or LF inside the line; most lines have none.
  const void* cr = std::memchr(line.data(), '\r', line.size());
  const void* lf = std::memchr(line.data(), '\n', line.size());
  if (cr == nullptr && lf == nullptr) return;
  const char* first =
      static_cast<const char*>(cr == nullptr   ? lf
                               : lf == nullptr ? cr
                                               : std::min(cr, lf));
  const auto firstEnd = static_cast<std::size_t>(first - line.data());
  std::uint64_t lineEnd = recordStart_ + firstEnd;
  // An LF alone is reported as the cause, once for the file.
  if (byteAt(lineEnd) == '\n') return;
  // The request the line end falls in; a degree text has its own finding.
  std::size_t within = 0;
  while (within + 1 < requests().size() &&
         requests()[within + 1].offset <= lineEnd) {
    ++within;
  }
  if (requests()[within].kind == RequestKind::DEGREE_TEXT) return;
  if (requests()[within].kind == RequestKind::TEXT &&
      byteAt(fieldStart(requests()[within].offset)) == '"') {
    checkQuoteSpan(within, lineEnd);
    return;
  }
  std::uint64_t nextLine = lineEnd + 1;
  if (byteAt(lineEnd) == '\r' && byteAt(nextLine) == '\n') ++nextLine;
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

void Checker::checkExtraFields(const std::string& tag) {
  if (recordEnd_ == 0 || !window_.inData(recordEnd_)) return;
  if (isLineEnd(byteAt(recordEnd_ - 1))) return;
  std::uint64_t next = fieldStart(recordEnd_);
  if (!window_.inData(next) || isLineEnd(byteAt(next))) return;
  add(next, DiagnosticId::EXTRA_FIELDS,
      tag + " record has more fields on its line than the " +
          std::to_string(requests().size() - 1) + " it reads: tervix reads " +
          quoted(fieldAt(next)) + " as the first field of a new record");
}

// A degree text is every byte its scan consumed, behind the blanks it
// skips, up to and including its comma.
void Checker::checkDegreeText(std::size_t i) {
  FailureSite site = requests()[i].site;
  std::uint64_t start = fieldStart(requests()[i].offset);
  std::string_view text = window_.bytes(start, requestEnd(i));
  if (text.empty()) return;
  std::string name(fieldName(site));
  std::string_view coordinate =
      site == sites::SITE_LATITUDE_DEGREES ? "latitude" : "longitude";
  // Blanks between digits: degrees, minutes and seconds in one field.
  std::string_view number = text.substr(0, text.find(','));
  std::size_t blank = number.find(' ');
  if (blank != std::string_view::npos && blank > 0 &&
      number.find_first_of("0123456789") < blank &&
      number.find_first_of("0123456789", blank) != std::string_view::npos) {
    double degrees = 0.0;
    stopOf([&] { degrees = numberValue(text, site); });
    add(start, DiagnosticId::BLANK_IN_DEGREES,
        "blanks stand inside the " + std::string(coordinate) + " degree text " +
            quoted(text) + ": tervix passes over them and reads " +
            compactText(static_cast<float>(degrees)) +
            " degrees; write the degrees, the minutes and the seconds as "
            "fields of their own, with commas between them");
  }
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
  // A text whose conversion stops has stopped tervix already, at its read.
  bool negative = false;
  if (text.front() != '-' && text.front() != ',') {
    stopOf([&] { negative = numberValue(text, site) < 0.0; });
  }
  if (negative) {
    std::string before = text.front() == '\t'      ? "a TAB"
                         : isLineEnd(text.front()) ? "a line end"
                                                   : quoted(text.substr(0, 1));
    add(start, DiagnosticId::SIGN_LOST,
        before + " stands before the minus sign of the " + name + " (" +
            quoted(text) +
            "): tervix takes the sign from the first character alone and "
            "reads the " +
            std::string(coordinate) + " as positive");
  }
}

}  // namespace tervix
