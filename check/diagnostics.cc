// The table of diagnostics, and how a finding quotes data bytes.
#include "check/diagnostics.h"

#include <algorithm>
#include <array>

namespace tervix {
namespace {

using enum DiagnosticId;

// Each row's place is its key: diagnosticInfo() indexes this array with the numeric value of the
// id and doesn't compare the id stored in the row. The rows must therefore stand in the order of
// the DiagnosticId enumerators, and a new enumerator needs its row at the same place. A row too
// many doesn't compile, but one too few leaves an empty entry at the end, with no name or
// explanation. The byte-order-mark example is split into two literals because a hex escape takes
// in every hex digit behind it, and the C of COL is one.
constexpr std::array<DiagnosticInfo, DIAGNOSTIC_COUNT> DIAGNOSTICS = {{
    {CUT_SHORT, "cut-short", Severity::ERROR,
     "The file ends inside a record, before all of its fields are read. "
     "tervix stops there with \"Input past end of file\"; the records before "
     "it are listed. Also given for blanks behind the last line end and for "
     "an unknown tag on the last line.",
     "COL,SG,3,Serra Geral\r\nSIT,1,2,3\r\n"},
    {RUN_STOPS, "run-stops", Severity::ERROR,
     "A value that tervix cannot work with, as it reads it or as it lists "
     "it: a number beyond the single-precision range, a type mark the number "
     "does not allow, a field of more than 32767 bytes, an angle too large "
     "for the trigonometric functions, a block identifier whose number the "
     "sample label cannot show. tervix stops there with the message shown; "
     "the message names the option words under which it does when not every "
     "command line stops there.",
     "MED,1E39,-38.3,3.1,A\r\n"},
    {ENDLESS_NULS, "endless-nuls", Severity::ERROR,
     "More than 64 MiB of NUL bytes in a row. tervix drops NULs wherever "
     "they stand and reads on; from a source of NULs without end, such as "
     "/dev/zero, it never ends. The check ends there.",
     ""},
    {LF_LINE_END, "lf-line-end", Severity::WARNING,
     "A line ends in LF alone. Only a CR ends a field or a line: a text field "
     "runs on into the next line (TITULO and SIT are read as TITULOSIT), and "
     "the skip of an unknown record runs on to the next CR. Reported once, "
     "at the first such line, before what it causes; the summary counts "
     "them. Give the file CR LF line ends, as with sed -i 's/$/\\r/' FILE.",
     "COL,SG,3,Serra Geral\nSIT,1,2,3,760,-23,33,12,-46,43,30,-21.9,-38.5\n"},
    {BYTE_ORDER_MARK, "byte-order-mark", Severity::WARNING,
     "The file begins with a UTF-8 byte-order mark (the bytes EF BB BF) that "
     "some editors write. tervix takes the mark as the tag of an unknown "
     "record and skips the rest of the first line, and the record there with "
     "it. Save the file without the mark.",
     "\xEF\xBB\xBF"
     "COL,SG,3,Serra Geral\r\n"},
    {FOREIGN_SEPARATOR, "foreign-separator", Severity::WARNING,
     "The file's first block holds no comma but semicolons or TABs: its "
     "fields are separated by a character that tervix does not take as a "
     "separator, so each line is read as one field. Reported once; the "
     "warnings and notes that would follow from it are left out. Save the "
     "file with commas between the fields.",
     "COL;SG;3;Serra Geral\r\nSIT;1;2;3\r\n"},
    {EOF_CHARACTER, "eof-character", Severity::WARNING,
     "An end-of-file character (code 26) before the end of the file: the "
     "data ends there and nothing behind it is read.",
     "COL,SG,3,Serra Geral\r\n\x1a"
     "SIT,1,2,3,760,-23,33,12,-46,43,30,-21.9,-38.5\r\n"},
    {QUOTE_SPANS_LINES, "quote-spans-lines", Severity::WARNING,
     "A text field opens with a double quote that no quote closes on its "
     "line. Inside quotes only the closing quote ends the field, so tervix "
     "reads the lines up to it into the one text, and the records on them "
     "are lost.",
     "COL,SG,3,\"Serra Geral\r\nSIT,1,2,3,760,-23,33,12,-46,43,30,-21.9,"
     "-38.5\r\nCOL,SG,3,T\"\r\n"},
    {RECORD_SPANS_LINES, "record-spans-lines", Severity::WARNING,
     "A record's fields run on over a line end. The reader does not stop at "
     "line ends, so a record with too few fields on its line takes the "
     "missing ones from the next line, and every record after it is read "
     "out of place.",
     "COL,SG,3\r\nSerra Geral\r\n"},
    {EXTRA_FIELDS, "extra-fields", Severity::WARNING,
     "A record has more fields on its line than its kind reads. What is left "
     "of the line is read as a new record, whose tag is the next field.",
     "COL,SG,3,Serra Geral,2024,campanha\r\nCOL,SG,3,Serra Geral\r\n"},
    {FOREIGN_TAG, "foreign-tag", Severity::WARNING,
     "The first three characters of a record, upper-cased, are no known "
     "tag (COL, SIT, BLO, BPB, CIL, BPC, MED, AMO, LAV, SUS, ANI, DIR). "
     "tervix skips the rest of the line.",
     "REM,campanha de 2024\r\nCOL,SG,3,Serra Geral\r\n"},
    {FOREIGN_TAG_DROPS_LINE, "foreign-tag-drops-line", Severity::WARNING,
     "An unknown tag whose first field ends its line (a line with no comma "
     "in it, such as a remark): its line end was read with the field, so "
     "the skip drops the whole next line, whatever that holds.",
     "REM campanha de 2024\r\nCOL,SG,3,Serra Geral\r\n"},
    {LEADING_COMMA, "leading-comma", Severity::WARNING,
     "An empty first field before a comma. tervix drops it and reads the "
     "field behind the comma as the tag of a record, in the middle of the "
     "line.",
     ",COL,SG,3,Serra Geral\r\n"},
    {DEGREE_WITHOUT_COMMA, "degree-without-comma", Severity::WARNING,
     "A SIT degree text is read byte by byte up to the next comma, line ends "
     "included. Without a comma before its line end, the next line is read "
     "into it, and the later fields of the record from there.",
     "SIT,1,2,3,760,-23\r\n33,12,-46,43,30,-21.9,-38.5,0\r\n"},
    {EMPTY_DEGREE_FIELD, "empty-degree-field", Severity::WARNING,
     "An empty SIT degree field: its comma starts the degree text, which "
     "runs on to the next comma, so the minutes are read into the degrees "
     "and every later field of the record one place late.",
     "SIT,1,2,3,760,,33,12,-46,43,30,-21.9,-38.5,0\r\n"},
    {SIGN_LOST, "sign-lost", Severity::WARNING,
     "A SIT coordinate takes its sign from the first character of its "
     "degree text alone. A TAB (or a line end) before the minus sign makes "
     "the coordinate positive.",
     "SIT,1,2,3,760,\t-23,33,12,-46,43,30,-21.9,-38.5\r\n"},
    {BLANK_IN_DEGREES, "blank-in-degrees", Severity::WARNING,
     "Blanks inside a SIT degree text, such as degrees, minutes and seconds "
     "written \"-23 33 12\". tervix passes over the blanks and reads the "
     "digits as one number of degrees. Write the degrees, the minutes and "
     "the seconds as fields of their own, with commas between them.",
     "SIT,1,2,3,760,-23 33 12,0,0,-46,43,30,-21.9,-38.5\r\n"},
    {NOT_A_NUMBER, "not-a-number", Severity::WARNING,
     "A number field that is empty or does not begin with a number. It "
     "reads as 0.",
     "COL,SG,n/a,Serra Geral\r\n"},
    {TEXT_BEHIND_NUMBER, "text-behind-number", Severity::WARNING,
     "A number field with more than a number in it. It reads as the number "
     "it begins with; the rest is ignored.",
     "COL,SG,3x,Serra Geral\r\n"},
    {BLANK_IN_NUMBER, "blank-in-number", Severity::WARNING,
     "A blank ends a number field. What stands behind it is read as the "
     "next field, and every later field of the record one place late.",
     "COL,SG,3 4,Serra Geral\r\nCOL,SG,3,Serra Geral\r\n"},
    {TYPE_MARK, "type-mark", Severity::WARNING,
     "A number followed by a type mark (#, !, % or &). The mark is dropped; "
     "a % or & that the number does not allow stops tervix (run-stops).",
     "COL,SG,3#,Serra Geral\r\n"},
    {BASED_NUMBER, "based-number", Severity::WARNING,
     "A number field that begins with &: a whole number in hexadecimal (&H) "
     "or octal (&O or & alone).",
     "COL,SG,&H1F,Serra Geral\r\n"},
    {OUT_OF_RANGE, "out-of-range", Severity::WARNING,
     "A value outside its usual range: a latitude beyond +-90, a longitude "
     "beyond +-360, minutes or seconds of a coordinate outside 0 to 60, a "
     "declination outside 0 to 360, an inclination beyond +-90 (of a MED, "
     "LAV or DIR direction, of a SIT present field, of an ANI axis), an hour "
     "outside 0 to 23, a minute outside 0 to 59, a compass reading outside "
     "0 to 360 that is not the mark 999. tervix computes with and lists the "
     "value as read.",
     "SIT,1,2,3,760,-95,33,12,-46,43,30,-21.9,-38.5\r\n"},
    {COMPASS_DISAGREE, "compass-disagree", Severity::NOTE,
     "The sun and magnetic compass readings of an orientation record differ "
     "by more than 6 degrees (and less than 354). tervix takes the sun "
     "reading, or the magnetic one when the sun reading was taken from 11:30 "
     "to 12:29: the azimuth rule applied as designed, and normal on strongly "
     "magnetic rocks.",
     "BLO,11,1,9,40,0,142.3,129.6,28.6\r\n"},
    {COMPASS_MISSING, "compass-missing", Severity::NOTE,
     "One compass reading is 999 (not taken): tervix takes the other.",
     "CIL,22A,1,14,50,0,999,287.6,52.8\r\n"},
    {BOTH_COMPASS_MISSING, "both-compass-missing", Severity::WARNING,
     "Both compass readings are 999. They differ by 0, so they count as "
     "agreeing, and the azimuth is their mean reduced by 360: 279.",
     "BLO,11,1,9,40,0,999,999,28.6\r\n"},
    {NO_COLLECTION, "no-collection", Severity::WARNING,
     "A record whose line shows the collection code (AMO) before any COL "
     "record: tervix lists its sample with an empty collection code. "
     "Reported once.",
     "BLO,11,1,9,40,0,142.3,142.3,28.6\r\nAMO,1,2.2,10.83,KLY3,JR6,10,3,"
     "AMS,15,2\r\n"},
    {MEAN_BEFORE_SITE, "mean-before-site", Severity::WARNING,
     "A MED record before any SIT record. Its pole is computed for latitude "
     "0 and longitude 0, and it is listed with site number 0.",
     "MED,352.4,-38.3,3.1,N=3\r\n"},
    {BEFORE_ORIENTATION, "before-orientation", Severity::WARNING,
     "An AMO, LAV, SUS, ANI or DIR record before any orientation record "
     "(BLO, BPB, CIL, BPC), or a LAV, SUS, ANI or DIR record before any AMO "
     "record. Its sample is named with block number 0 or an empty sample "
     "identifier.",
     "AMO,1,2.2,10.83,KLY3,JR6,10,3,AMS,15,2\r\n"},
    {VERTICAL_DIRECTION, "vertical-direction", Severity::WARNING,
     "A MED inclination of exactly 90 or -90: the direction is vertical, its "
     "declination means nothing, and the pole is the site or its antipode.",
     "SIT,1,2,3,760,45,0,0,10,0,0,0,0\r\nMED,12,90,3.1,A\r\n"},
    {POLE_LONGITUDE_MEANINGLESS, "pole-longitude-meaningless",
     Severity::WARNING,
     "A MED record whose pole lies within a tenth of a degree of a "
     "geographic pole: the pole longitude listed means nothing.",
     "SIT,1,2,3,760,45,0,0,10,0,0,0,0\r\nMED,0,63.4,3.1,A\r\n"},
}};

}  // namespace

// Returns a reference into the constant table, so nothing is copied and the result stays valid for
// the whole run. The id must be one of the enumerators.
const DiagnosticInfo& diagnosticInfo(DiagnosticId id) {
  // A scoped enum doesn't convert to an index by itself, hence the cast. The enumerators count
  // from 0 without gaps: LF_LINE_END is 3 and so gives the fourth row. The subscript does no range
  // check, so an id forced from some other number would read outside the table.
  return DIAGNOSTICS[static_cast<std::size_t>(id)];
}

// The views returned refer to string literals, so a caller may keep them without copying.
std::string_view severityName(Severity severity) {
  // There is no default case, so that a compiler with switch warnings on can point here when a
  // Severity is added without its word.
  switch (severity) {
    case Severity::ERROR:
      return "error";
    case Severity::WARNING:
      return "warning";
    case Severity::NOTE:
      return "note";
  }
  // Reached only with a value that is none of the enumerators; it keeps the function from running
  // off its end without a result.
  return "";
}

// Builds the text in a string of its own by way of appendQuotedText(), so both forms follow the
// same escaping and cutting rules. The result owns its characters and doesn't depend on the memory
// behind `bytes` afterwards.
std::string quotedText(std::string_view bytes, std::size_t limit) {
  std::string quoted;
  appendQuotedText(quoted, bytes, limit);
  return quoted;
}

// Adds to the end of `quoted` and leaves what it already holds alone, so a message can be built up
// in one string. `bytes` must not point into `quoted` itself: appending can move the string's
// memory while the loop still reads from it. The surrounding quote marks are not added here.
// `limit` counts bytes of the data, not characters written, so 40 bytes that each need a \xNN
// escape come out as 160 characters, and an escape is never cut in half.
void appendQuotedText(std::string& quoted, std::string_view bytes,
                      std::size_t limit) {
  // Indexed by a half byte, 0 to 15, so the order of the digits matters; the escapes come out in
  // upper case.
  constexpr char HEX[] = "0123456789ABCDEF";
  // Most texts are shown as they are.
  if (bytes.size() <= limit &&
      std::all_of(bytes.begin(), bytes.end(), [](char c) {
        // These conditions must agree with the switch below: a byte that the loop would escape has
        // to fail here, or it would be shown raw. Bytes from 128 up fail whether char is signed or
        // not, being negative and so below the blank in one case and above 127 in the other. DEL,
        // 127, fails too.
        return c >= ' ' && c < 127 && c != '"' && c != '\\';
      })) {
    // One append in place of one for each byte. Empty input also ends here, as all_of holds for an
    // empty range, and adds nothing.
    quoted += bytes;
    return;
  }
  // The loop is reached when the text is longer than the limit or holds at least one byte to
  // escape. Counts the bytes of the data taken so far, whatever length each was written at.
  std::size_t count = 0;
  for (char c : bytes) {
    // Tested before the byte is written, so the dots appear only when a byte beyond the limit
    // really exists. With a limit of 3, the five bytes a, b, LF, c, d give a, b and \n, and the
    // fourth byte finds the count at 3 and brings the dots. A text of exactly 3 bytes ends the
    // loop without them. A limit of 0 gives the dots alone for any text that isn't empty.
    if (count++ == limit) {
      quoted += "...";
      // Leaves the loop, as it stands outside the switch; the breaks further down end only the
      // switch and go on to the next byte.
      break;
    }
    // The unsigned value is needed for the range test and the shift below. Where char is signed, a
    // byte such as EF is negative, and shifting it would give a negative index into HEX.
    auto byte = static_cast<unsigned char>(c);
    switch (c) {
      // A quote is escaped so that one from the data can't be taken for the end of the quotation.
      case '"':
        quoted += "\\\"";
        break;
      // The backslash itself is doubled, so that a backslash and an n standing in the data show
      // differently from a real LF.
      case '\\':
        quoted += "\\\\";
        break;
      case '\t':
        quoted += "\\t";
        break;
      case '\r':
        quoted += "\\r";
        break;
      case '\n':
        quoted += "\\n";
        break;
      // A NUL is an ordinary byte here, since the view carries its length; it doesn't end the
      // text.
      case '\0':
        quoted += "\\0";
        break;
      default:
        // Takes the control characters without a short form of their own, DEL, and every byte from
        // 128 up. Text in UTF-8 is thus shown byte by byte: an é, stored as C3 A9, becomes
        // \xC3\xA9, and the limit may fall between its two bytes.
        if (byte < 32 || byte >= 127) {
          quoted += "\\x";
          // The high half comes first, then the low one: the end-of-file character, 26 or hex 1A,
          // picks entries 1 and 10 and shows as \x1A.
          quoted += HEX[byte >> 4];
          quoted += HEX[byte & 0xF];
        } else {
          // Printable ASCII from the blank to the tilde, in a text that is too long or has some
          // other byte to escape.
          quoted += c;
        }
    }
  }
}

}  // namespace tervix
