// The findings that come from the bytes each request of a record consumed:
// number fields, degree texts, line ends inside a record, fields left over,
// empty and unknown tags.
#include <string>

#include "check/checker_internal.h"
#include "check/field_names.h"
#include "check/stop_boundary.h"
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

// True for the bytes of a request that are blanks, a plain decimal number
// and the comma, CR or CR LF that ends it, and nothing else.
bool isPlainField(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size() && bytes[i] == ' ') ++i;
  bytes.remove_prefix(i);
  if (bytes.ends_with("\r\n")) {
    bytes.remove_suffix(2);
  } else if (bytes.ends_with(',') || bytes.ends_with('\r')) {
    bytes.remove_suffix(1);
  } else {
    return false;
  }
  return !bytes.empty() && plainNumberLength(bytes) == bytes.size();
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

void Checker::checkForeignRecord(const std::string& tag) {
  const TracedRequest& line = requests().back();
  std::string message = "unknown record tag " + quoted(tag) + ": ";
  std::uint64_t lineStart = line.offset;
  std::string_view skipped = window_.bytes(lineStart, recordEnd_);
  while (!skipped.empty() && isLineEnd(skipped.back())) {
    skipped.remove_suffix(1);
  }
  DiagnosticId id = DiagnosticId::FOREIGN_TAG;
  if (lineStart > 0 && isLineEnd(byteAt(lineStart - 1))) {
    id = DiagnosticId::FOREIGN_TAG_DROPS_LINE;
    message += "it ends its line, so tervix skips the whole next line, line " +
               std::to_string(lineNumber(lineStart)) + " (" + quoted(skipped) +
               ")";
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
void Checker::checkRequests(std::size_t count) {
  for (std::size_t i = 1; i < count; ++i) {
    if (requests()[i].kind == RequestKind::NUMBER) checkNumberField(i);
    if (requests()[i].kind == RequestKind::DEGREE_TEXT) checkDegreeText(i);
  }
}

void Checker::checkNumberField(std::size_t i) {
  const TracedRequest& request = requests()[i];
  // Most fields are plain numbers that a comma or a line end closes.
  if (isPlainField(window_.bytes(request.offset, requestEnd(i)))) return;
  std::uint64_t start = fieldStart(request.offset);
  std::string raw = numberFieldText(i);
  std::string_view text = trimPassedOver(raw);
  std::string name(fieldName(request.site));
  std::string value = compactText(request.number);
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

void Checker::checkLineSpan(const std::string& tag) {
  std::string_view record = window_.bytes(recordStart_, recordEnd_);
  std::uint64_t end = recordStart_ + record.size();
  if (end > recordStart_ && byteAt(end - 1) == '\n') --end;
  if (end > recordStart_ && byteAt(end - 1) == '\r') --end;
  std::size_t firstEnd =
      record.substr(0, end - recordStart_).find_first_of("\r\n");
  if (firstEnd == std::string_view::npos) return;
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
