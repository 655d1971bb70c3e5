// The checker's findings: one small data file per diagnostic, with the exact
// lines it gives; the summary and the exit status; positions.
#include "check/checker.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

#include "check/data_window.h"
#include "check/report.h"
#include "platform/memory_platform.h"

namespace tervix {
namespace {

// The finding lines of a check of `data` as D.DAT, without the summary.
std::string findings(std::string_view data) {
  // The last argument chooses the form of the report: false gives findings of every severity and
  // the two summary lines, true gives just the error lines, as the summary test further down
  // shows. Warnings and notes are wanted here, so it is false, and the summary has to be taken out
  // again below.
  std::string report = formatReport("D.DAT", checkData(data), false);
  // Stays empty when the data gives no finding, which is what the harmless cases of the table
  // expect.
  std::string lines;
  // The condition sets end before the body reads it, and each turn starts one byte behind the LF
  // found last. Text behind the last LF would be dropped, so this relies on the report ending each
  // of its lines in LF.
  for (std::size_t start = 0, end;
       (end = report.find('\n', start)) != std::string::npos; start = end + 1) {
    // The + 1 takes the LF into the line, so the kept lines join up again byte for byte. The view
    // points into report, which must not change inside the loop.
    std::string_view line(report.data() + start, end + 1 - start);
    // A finding has its line number directly behind the colon, as in "D.DAT:2:1:", while a summary
    // line has a blank there, as in "D.DAT: 0 records". That blank is the whole test, so the name
    // here must be the one given to formatReport above. A message that holds the same bytes
    // further on is not affected, since only the start of the line is compared.
    if (!line.starts_with("D.DAT: ")) lines += line;
  }
  // The lines keep the order of the report, so a comparison with them checks the order of the
  // findings too.
  return lines;
}

// One row of the table below. The members are views and pointers to string literals, which live as
// long as the program, so rows can be copied freely into the test parameters.
struct FindingCase {
  // Becomes the last part of the GoogleTest test name, so it must be unique in the table and made
  // of letters and digits, without blanks or punctuation.
  const char* name;
  // The whole data file, with its CR LF written out because the line ends are themselves checked.
  // A view made from a plain literal stops at the first NUL, so a row with a NUL byte would need
  // an explicit length. A hex escape takes in any hex digit behind it: "\xBF" directly before
  // "COL" would swallow the C, so such literals are split at that point.
  std::string_view data;
  // The complete text expected, with the LF of each line; empty means that the data must give no
  // finding. Lines stand by offset, not by severity: in RunStopsWhereAnAzimuthIsListed the error
  // at column 1 comes before the note at column 19. An error need not end the check either:
  // RunStopsWhereABlockNumberIsListed expects one for the AMO record and another for the DIR
  // record behind it.
  std::string_view lines;
};

// Columns count bytes from 1: in "COL,SG,1E39,T" the tag and the code with their commas fill
// columns 1 to 7, so the number is reported at 8. Computed values can be followed by hand. Degrees
// -95 with 75 minutes give -95 - 75/60 = -96.25, the minutes taking the sign of the degrees. In
// DegreeWithoutComma the text "-23\r\n30," is read as -2330, and with 15 minutes and -46 seconds
// the result is -(2330 + 15/60 - 46/3600) = -2330.237. Hour 25 with minute 75 gives 26.25 hours.
const FindingCase FINDING_CASES[] = {
    {"CutShort", "COL,SG,3,Serra Geral\r\nSIT,1,2,3\r\n",
     "D.DAT:2:1: error: SIT record cut short by the end of the file before "
     "its third of the three site numbers; tervix stops with \"Input past end "
     "of file\" here [cut-short]\n"},
    {"CutShortByBlanksBehindTheLastLine", "COL,SG,3,T\r\n   ",
     "D.DAT:2:1: error: the file ends in blanks behind its last line end: "
     "tervix reads them as the first field of a record, finds the end of the "
     "file, and stops with \"Input past end of file\" here [cut-short]\n"},
    {"CutShortByAForeignTagOnTheLastLine", "COL,SG,3,T\r\nXYZ",
     "D.DAT:2:1: error: unknown record tag \"XYZ\" at the end of the file: "
     "tervix skips to the end of the line behind it, finds the end of the "
     "file, and stops with \"Input past end of file\" here [cut-short]\n"},
    {"CutShortDegreeTextKeepsItsCause",
     "SIT,1,2,3,760,-23\r\n33,12,-46,43,30,-21.9,-38.5\r\n",
     "D.DAT:1:1: error: SIT record cut short by the end of the file before "
     "its second ATUAL number; tervix stops with \"Input past end of file\" "
     "here [cut-short]\n"
     "D.DAT:1:15: warning: the latitude degree text has no comma before the "
     "end of the line: the next line is read into it up to its first comma "
     "(\"-23\\r\\n33,\"), and the record's later fields from there "
     "[degree-without-comma]\n"},
    {"RunStopsOnOverflow", "COL,SG,1E39,T\r\n",
     "D.DAT:1:8: error: the collection number \"1E39\" lies beyond the "
     "single-precision range: tervix stops with \"Overflow\" here "
     "[run-stops]\n"},
    {"RunStopsOnATypeMarkTheNumberDoesNotAllow", "COL,SG,5.5%,T\r\n",
     "D.DAT:1:8: error: the collection number \"5.5%\" ends in a type mark "
     "that its number does not allow: tervix stops with \"Type mismatch\" "
     "here [run-stops]\n"},
    {"RunStopsComputingTheDipoleInclination",
     "SIT,1,0,0,0,1E12,0,0,0,0,0,0,0\r\n",
     "D.DAT:1:1: error: the dipole inclination of this SIT record cannot be "
     "worked out: tervix stops with \"Illegal function call\" here "
     "[run-stops]\n"},
    {"RunStopsOnADegreeTextThatCannotBeConverted",
     "SIT,1,2,3,760,-23,33,12,1D309,43,30,-21.9,-38.5\r\n",
     "D.DAT:1:25: error: the longitude degree text \"1D309,\" holds a number "
     "beyond the range tervix computes with: tervix stops with \"Overflow\" "
     "here [run-stops]\n"},
    {"RunStopsWhereABlockNumberIsListed",
     "BLO,1E39,1,9,40,0,999,129.6,28.6\r\nAMO,1,2,3,XXX,XXX,0,0,XXX,0,0\r\n"
     "DIR,1,2,3,X\r\n",
     "D.DAT:1:19: note: no sun compass reading (999): tervix takes the "
     "magnetic reading, azimuth 130 [compass-missing]\n"
     "D.DAT:2:1: warning: AMO record before any COL record: tervix lists its "
     "sample, and every sample after it until a COL record, with an empty "
     "collection code [no-collection]\n"
     "D.DAT:2:1: error: the sample label of this AMO record shows the number "
     "that the block identifier \"1E39\" (line 1) begins with, which lies "
     "beyond the single-precision range: tervix stops with \"Overflow\" here "
     "when AMO is listed (not under every command line that adds more words) "
     "[run-stops]\n"
     "D.DAT:3:1: error: the sample label of this DIR record shows the number "
     "that the block identifier \"1E39\" (line 1) begins with, which lies "
     "beyond the single-precision range: tervix stops with \"Overflow\" here "
     "when DIR is listed [run-stops]\n"},
    {"RunStopsWhereAnAzimuthIsListed", "CIL,22A,1,14,50,0,999,1E10,52.8\r\n",
     "D.DAT:1:1: error: the azimuth of this CIL record, as it is listed, lies "
     "beyond the range of a 32-bit whole number: tervix stops with "
     "\"Overflow\" here when CIL is listed [run-stops]\n"
     "D.DAT:1:19: note: no sun compass reading (999): tervix takes the "
     "magnetic reading, azimuth 1E+10 [compass-missing]\n"
     "D.DAT:1:23: warning: the magnetic compass reading, 1E+10, lies outside "
     "0 to 360 and is not the mark 999 of a reading not taken: tervix "
     "reconciles the azimuth with it as read [out-of-range]\n"},
    {"QuoteSpansLinesAndSwallowsRecords",
     "COL,SG,3,\"T\r\nSIT,1,2,3,760,-23,33,12,-46,43,30,-21.9,-38.5\r\n"
     "LAV,0,1,2,3\r\nLAV,0,1,2,3\r\nC\"\r\n",
     "D.DAT:1:10: warning: the quote that opens the title at line 1, column "
     "10 is closed only on line 5: tervix reads lines 1 to 5 as that one "
     "text, and the 3 records there (1 SIT, 2 LAV) with it "
     "[quote-spans-lines]\n"},
    {"QuoteNeverClosed", "COL,SG,3,\"Serra\r\nSIT,1\r\n",
     "D.DAT:1:10: warning: the quote that opens the title at line 1, column "
     "10 is never closed: tervix reads line 1 and every line after it to the "
     "end of the file as that one text, and the 1 record there (1 SIT) with "
     "it [quote-spans-lines]\n"},
    {"ByteOrderMark",
     "\xEF\xBB\xBF"
     "COL,SG,3,T\r\n",
     "D.DAT:1:1: warning: the file begins with a UTF-8 byte-order mark (EF BB "
     "BF): tervix takes it as the tag of an unknown record and skips the rest "
     "of line 1, and the record there; save the file without the mark "
     "[byte-order-mark]\n"},
    {"SemicolonsInsteadOfCommasAreNamedOnce",
     "COL;SG;3;T\r\nSIT;1;2;3\r\nXYZ;1\r\nMED;1;2;3;4\r\n",
     "D.DAT:1:1: warning: the fields are separated by semicolons, and no "
     "comma stands in the file's first block: tervix takes only the comma "
     "(and the line end) as a separator, so it reads each line as one field; "
     "the warnings and notes that follow from it are left out "
     "[foreign-separator]\n"},
    {"BlanksInADegreeText",
     "SIT,1,2,3,760,-23 33 12,0,0,-46,43,30,-21.9,-38.5\r\n",
     "D.DAT:1:15: warning: blanks stand inside the latitude degree text "
     "\"-23 33 12,\": tervix passes over them and reads -233312 degrees; "
     "write the degrees, the minutes and the seconds as fields of their own, "
     "with commas between them [blank-in-degrees]\n"
     "D.DAT:1:15: warning: the latitude, -233312, lies outside -90 to 90: "
     "tervix uses it as read, for the dipole inclination (-51) and the poles "
     "of the MED records after it [out-of-range]\n"},
    {"PresentFieldAndAnisotropyOutOfRange",
     "SIT,1,2,3,760,-23,33,12,-46,43,30,400,100\r\nBLO,1,0,9,0,0,1,1,0\r\n"
     "COL,A,1,B\r\nAMO,1,2,3,XXX,XXX,0,0,XXX,0,0\r\n"
     "ANI,0,12.4,95,1.0213,103.7,8.1,0.9987,251.2,80.3,0.98\r\n",
     "D.DAT:1:35: warning: the present-field declination, 400, lies outside "
     "-360 to 360: tervix lists it as read [out-of-range]\n"
     "D.DAT:1:39: warning: the present-field inclination, 100, lies outside "
     "-90 to 90: tervix lists it as read [out-of-range]\n"
     "D.DAT:5:12: warning: the inclination, 95, lies outside -90 to 90: "
     "tervix lists it as read [out-of-range]\n"},
    {"LfLineEnds", "COL,SG,3,Serra Geral\nCOL,SG,3,Outra\n",
     "D.DAT:1:1: warning: line ends in LF alone: tervix ends no field "
     "there, so a text field runs on into the next line and a number field "
     "takes the LF into its text; give the file CR LF line ends, as with sed "
     "-i 's/$/\\r/' FILE [lf-line-end]\n"
     "D.DAT:2:5: warning: COL record has more fields on its line than the 3 "
     "it reads: tervix reads \"SG\" as the first field of a new record "
     "[extra-fields]\n"
     "D.DAT:2:5: warning: unknown record tag \"SG\": tervix skips the rest of "
     "the line [foreign-tag]\n"},
    {"ForeignSkipRunsOverLfLineEnds", "XYZ,1\nCOL,A,1,B\r\nCOL,C,1,D\r\n",
     "D.DAT:1:1: warning: line ends in LF alone: tervix ends no field there, "
     "so a text field runs on into the next line and a number field takes "
     "the LF into its text; give the file CR LF line ends, as with sed -i "
     "'s/$/\\r/' FILE [lf-line-end]\n"
     "D.DAT:1:1: warning: unknown record tag \"XYZ\": tervix skips the rest "
     "of the line; that line has no CR at its end, so the skip runs on to "
     "line 2 [foreign-tag]\n"},
    // A number field that takes the LF in is its consequence: it follows.
    {"LfLineEndBeforeTheNumberItRunsInto",
     "COL,SG,3,T\r\nSIT,1,2,3,760,-23,33,12,-46,43,30,-21.9,-38.5\n"
     "COL,SG,3,T\r\n",
     "D.DAT:2:1: warning: line ends in LF alone: tervix ends no field there, "
     "so a text field runs on into the next line and a number field takes "
     "the LF into its text; give the file CR LF line ends, as with sed -i "
     "'s/$/\\r/' FILE [lf-line-end]\n"
     "D.DAT:2:41: warning: the second ATUAL number \"-38.5\\nCOL\" is more "
     "than a number: tervix reads only the number it begins with, -38.5 "
     "[text-behind-number]\n"
     "D.DAT:3:5: warning: SIT record has more fields on its line than the 12 "
     "it reads: tervix reads \"SG\" as the first field of a new record "
     "[extra-fields]\n"
     "D.DAT:3:5: warning: unknown record tag \"SG\": tervix skips the rest of "
     "the line [foreign-tag]\n"},
    {"EndOfFileCharacter",
     "COL,SG,3,T\r\n\x1a"
     "COL,X,1,T\r\n",
     "D.DAT:2:1: warning: an end-of-file character (code 26) ends the data "
     "here: tervix reads nothing of the 11 bytes behind it "
     "[eof-character]\n"},
    {"EndOfFileCharacterAtTheEndIsHarmless", "COL,SG,3,T\r\n\x1a", ""},
    {"RecordSpansLines", "COL,SG,3\r\nSerra Geral\r\n",
     "D.DAT:1:1: warning: COL record runs on over the end of its line: "
     "tervix reads its fields on from line 2, from the title on "
     "[record-spans-lines]\n"},
    {"SiteRecordSpansLines", "SIT,1,2,3\r\n4,-23,30,0,-46,0,0,1,2\r\n",
     "D.DAT:1:1: warning: SIT record runs on over the end of its line: "
     "tervix reads its fields on from line 2, from the third of the three "
     "site numbers on [record-spans-lines]\n"},
    {"ExtraFields", "COL,SG,3,T,2024,x\r\nCOL,SG,3,T\r\n",
     "D.DAT:1:12: warning: COL record has more fields on its line than the 3 "
     "it reads: tervix reads \"2024\" as the first field of a new record "
     "[extra-fields]\n"
     "D.DAT:1:12: warning: unknown record tag \"202\": tervix skips the rest "
     "of the line [foreign-tag]\n"},
    {"TrailingCommasAreHarmless", "COL,X7,3,TITULO,\r\n,,\r\n\r\n", ""},
    {"ForeignTag", "REM,campanha\r\nCOL,SG,3,T\r\n",
     "D.DAT:1:1: warning: unknown record tag \"REM\": tervix skips the rest "
     "of the line [foreign-tag]\n"},
    {"ForeignTagDropsTheNextLine", "XYZ\r\nCOL,A,1,B\r\nCOL,X7,3,TITULO\r\n",
     "D.DAT:1:1: warning: unknown record tag \"XYZ\": it ends its line, so "
     "tervix skips the whole next line, line 2 (\"COL,A,1,B\") "
     "[foreign-tag-drops-line]\n"},
    {"RemarkWithoutCommaDropsTheNextLine",
     "REM campanha de 2024\r\nCOL,SG,3,T\r\n",
     "D.DAT:1:1: warning: unknown record tag \"REM\": it ends its line, so "
     "tervix skips the whole next line, line 2 (\"COL,SG,3,T\") "
     "[foreign-tag-drops-line]\n"},
    {"LeadingComma", ",,COL,X7,3,TITULO\r\n",
     "D.DAT:1:2: warning: empty first field before a comma: tervix drops it "
     "and reads \"COL\" behind the comma as the first field of a record "
     "[leading-comma]\n"},
    {"DegreeWithoutComma", "SIT,1,0,0,0,-23\r\n30,15,-46,12,0,1,2,3\r\n",
     "D.DAT:1:13: warning: the latitude degree text has no comma before the "
     "end of the line: the next line is read into it up to its first comma "
     "(\"-23\\r\\n30,\"), and the record's later fields from there "
     "[degree-without-comma]\n"
     "D.DAT:1:13: warning: the latitude, -2330.237, lies outside -90 to 90: "
     "tervix uses it as read, for the dipole inclination (19) and the poles "
     "of the MED records after it [out-of-range]\n"
     "D.DAT:2:7: warning: the latitude seconds, -46, are outside 0 to 60: "
     "tervix adds them to the degrees as read, giving the latitude "
     "-2330.237 [out-of-range]\n"},
    {"EmptyDegreeField", "SIT,1,0,0,0,,30,0,-46,12,0,1,2,3\r\n",
     "D.DAT:1:13: warning: the latitude degree field is empty: its comma "
     "starts the degree text \",30,\", so the minutes are read into the "
     "degrees and every later field of the record one place late "
     "[empty-degree-field]\n"
     "D.DAT:1:19: warning: the latitude seconds, -46, are outside 0 to 60: "
     "tervix adds them to the degrees as read, giving the latitude "
     "-1.277778E-02 [out-of-range]\n"},
    {"TabBeforeTheMinusSign", "SIT,1,0,0,0,\t-23,30,0,-46,12,0,1,2\r\n",
     "D.DAT:1:13: warning: a TAB stands before the minus sign of the "
     "latitude degrees (\"\\t-23,\"): tervix takes the sign from the first "
     "character alone and reads the latitude as positive [sign-lost]\n"},
    {"LineEndBeforeTheMinusSignOfTheLongitude",
     "SIT,1,0,0,0,-23,30,0,\r\n-46,12,0,1,2\r\n",
     "D.DAT:1:22: warning: the longitude degree text has no comma before "
     "the end of the line: the next line is read into it up to its first "
     "comma (\"\\r\\n-46,\"), and the record's later fields from there "
     "[degree-without-comma]\n"
     "D.DAT:1:22: warning: a line end stands before the minus sign of the "
     "longitude degrees (\"\\r\\n-46,\"): tervix takes the sign from the "
     "first character alone and reads the longitude as positive "
     "[sign-lost]\n"},
    {"NumberFieldsWithoutANumber",
     "COL,SG,,T\r\nCOL,SG,abc,T\r\nCOL,SG,-,T\r\n",
     "D.DAT:1:8: warning: the collection number is empty: tervix reads it as "
     "0 [not-a-number]\n"
     "D.DAT:2:8: warning: the collection number \"abc\" holds no number: "
     "tervix reads it as 0 [not-a-number]\n"
     "D.DAT:3:8: warning: the collection number \"-\" holds no number: tervix "
     "reads it as 0 [not-a-number]\n"},
    {"TextBehindTheNumber", "COL,SG,12abc,T\r\nCOL,SG,1\t2,T\r\n",
     "D.DAT:1:8: warning: the collection number \"12abc\" is more than a "
     "number: tervix reads only the number it begins with, 12 "
     "[text-behind-number]\n"
     "D.DAT:2:8: warning: the collection number \"1\\t2\" is more than a "
     "number: tervix reads only the number it begins with, 12 "
     "[text-behind-number]\n"},
    {"PlainNumbersAreFine",
     "COL,SG, 12.5 ,T\r\nCOL,SG,-3,T\r\nCOL,SG,+4,T\r\nCOL,SG,1E3,T\r\n"
     "COL,SG,1d-2,T\r\nCOL,SG,2.,T\r\nCOL,SG,.5,T\r\nCOL,SG,\t7,T\r\n",
     ""},
    {"BlankInANumberField", "COL,SG,1 2,T\r\nCOL,SG,3,T\r\n",
     "D.DAT:1:10: warning: a blank ends the collection number \"1\": tervix "
     "reads \"2\" behind it as the next field, the title, and every later "
     "field of the record one place late [blank-in-number]\n"
     "D.DAT:1:12: warning: COL record has more fields on its line than the 3 "
     "it reads: tervix reads \"T\" as the first field of a new record "
     "[extra-fields]\n"
     "D.DAT:1:12: warning: unknown record tag \"T\": it ends its line, so "
     "tervix skips the whole next line, line 2 (\"COL,SG,3,T\") "
     "[foreign-tag-drops-line]\n"},
    {"TypeMarksAndBasedNumbers",
     "COL,SG,5%,T\r\nCOL,SG,5!,T\r\nCOL,SG,&H1F,T\r\nCOL,SG,&17,T\r\n",
     "D.DAT:1:8: warning: the collection number \"5%\" ends in the type mark "
     "%: tervix drops the mark and reads 5 [type-mark]\n"
     "D.DAT:2:8: warning: the collection number \"5!\" ends in the type mark "
     "!: tervix drops the mark and reads 5 [type-mark]\n"
     "D.DAT:3:8: warning: the collection number \"&H1F\" is a whole number "
     "in hexadecimal: tervix reads it as 31 [based-number]\n"
     "D.DAT:4:8: warning: the collection number \"&17\" is a whole number in "
     "octal: tervix reads it as 15 [based-number]\n"},
    {"SiteValuesOutOfRange", "SIT,1,0,0,0,-95,75,0,400,0,0,0,0\r\n",
     "D.DAT:1:13: warning: the latitude, -96.25, lies outside -90 to 90: "
     "tervix uses it as read, for the dipole inclination (87) and the poles "
     "of the MED records after it [out-of-range]\n"
     "D.DAT:1:17: warning: the latitude minutes, 75, are outside 0 to 60: "
     "tervix adds them to the degrees as read, giving the latitude -96.25 "
     "[out-of-range]\n"
     "D.DAT:1:22: warning: the longitude, 400, lies outside -360 to 360: "
     "tervix uses it as read for the poles of the MED records after it "
     "[out-of-range]\n"},
    {"OrientationValuesOutOfRange", "BLO,1,0,25,75,0,400,-5,30\r\n",
     "D.DAT:1:9: warning: the hour, 25, lies outside 0 to 23: tervix lists "
     "it as read and takes 26.25 hours for the time of the sun reading "
     "[out-of-range]\n"
     "D.DAT:1:12: warning: the minute, 75, is not a whole number from 0 to "
     "59: tervix adds it to the hour as read, giving 26.25 hours, and lists "
     "only the last two characters of its number text [out-of-range]\n"
     "D.DAT:1:17: warning: the sun compass reading, 400, lies outside 0 to "
     "360 and is not the mark 999 of a reading not taken: tervix reconciles "
     "the azimuth with it as read [out-of-range]\n"
     "D.DAT:1:21: warning: the magnetic compass reading, -5, lies outside 0 "
     "to 360 and is not the mark 999 of a reading not taken: tervix "
     "reconciles the azimuth with it as read [out-of-range]\n"},
    {"DirectionValuesOutOfRange",
     "BLO,1,0,9,0,0,1,1,0\r\nAMO,1,2,3,XXX,XXX,0,0,XXX,0,0\r\n"
     "DIR,400,-91,2,X\r\nLAV,0,-1,91,2\r\n",
     "D.DAT:2:1: warning: AMO record before any COL record: tervix lists its "
     "sample, and every sample after it until a COL record, with an empty "
     "collection code [no-collection]\n"
     "D.DAT:3:5: warning: the declination, 400, lies outside 0 to 360: "
     "tervix lists it as read [out-of-range]\n"
     "D.DAT:3:9: warning: the inclination, -91, lies outside -90 to 90: "
     "tervix lists it as read [out-of-range]\n"
     "D.DAT:4:7: warning: the declination, -1, lies outside 0 to 360: tervix "
     "lists it as read [out-of-range]\n"
     "D.DAT:4:10: warning: the inclination, 91, lies outside -90 to 90: "
     "tervix lists it as read [out-of-range]\n"},
    {"CompassReadingsDisagree",
     "BLO,1,0,9,0,0,100,120,30\r\nBLO,1,0,12,20,0,100,120,30\r\n"
     "BLO,1,0,9,0,0,359.6,20,30\r\nBLO,1,0,9,0,0,359,1,30\r\n"
     "BLO,1,0,9,0,0,10,16,30\r\n",
     "D.DAT:1:15: note: the sun compass reading 100 and the magnetic one "
     "120 differ by 20 degrees, more than 6 and less than 354: tervix takes "
     "the sun reading, azimuth 100 [compass-disagree]\n"
     "D.DAT:2:17: note: the sun compass reading 100 and the magnetic one "
     "120 differ by 20 degrees, more than 6 and less than 354: the sun "
     "reading was taken near noon (12 h 20 min), so tervix takes the "
     "magnetic reading, azimuth 120 [compass-disagree]\n"
     "D.DAT:3:15: note: the sun compass reading 359.6 and the magnetic "
     "one 20 differ by 339.6 degrees, more than 6 and less than 354: tervix "
     "takes the sun reading, azimuth 360 [compass-disagree]\n"},
    {"CompassReadingsMissing",
     "BLO,1,0,9,0,0,999,120,30\r\nBLO,1,0,9,0,0,100,999,30\r\n"
     "BLO,1,0,9,0,0,999,999,30\r\n",
     "D.DAT:1:15: note: no sun compass reading (999): tervix takes the "
     "magnetic reading, azimuth 120 [compass-missing]\n"
     "D.DAT:2:15: note: no magnetic compass reading (999): tervix takes the "
     "sun reading, azimuth 100 [compass-missing]\n"
     "D.DAT:3:15: warning: both compass readings are 999 (not taken): they "
     "differ by 0, so tervix takes them as agreeing and lists their mean, "
     "azimuth 279 [both-compass-missing]\n"},
    {"MeanDirectionBeforeAnySite", "MED,352.4,-38.3,3.1,N=3\r\n",
     "D.DAT:1:1: warning: MED record before any SIT record: tervix computes "
     "its pole for latitude 0 and longitude 0 and lists it with site number "
     "0 [mean-before-site]\n"},
    {"MeasurementsBeforeTheirBlockOrSample",
     "AMO,1,2,3,XXX,XXX,0,0,XXX,0,0\r\nLAV,0,1,2,3\r\n"
     "BLO,12,0,9,0,0,1,1,0\r\nSUS,0,1\r\nCIL,13A,0,9,0,0,1,1,0\r\n"
     "ANI,0,1,2,3,4,5,6,7,8,9\r\n",
     "D.DAT:1:1: warning: AMO record before any orientation record: tervix "
     "lists its sample under block number 0 [before-orientation]\n"
     "D.DAT:1:1: warning: AMO record before any COL record: tervix lists its "
     "sample, and every sample after it until a COL record, with an empty "
     "collection code [no-collection]\n"
     "D.DAT:2:1: warning: LAV record before any orientation record: tervix "
     "names its sample with block number 0 [before-orientation]\n"},
    {"DirectionBeforeAnyBlockAndSample", "DIR,1,2,3,X\r\n",
     "D.DAT:1:1: warning: DIR record before any orientation record and any "
     "AMO record: tervix names its sample with block number 0 and an empty "
     "sample identifier (\"0-\") [before-orientation]\n"},
    {"SusceptibilityBeforeAnySample", "BLO,12,0,9,0,0,1,1,0\r\nSUS,0,1\r\n",
     "D.DAT:2:1: warning: SUS record before any AMO record: tervix names its "
     "sample with an empty sample identifier [before-orientation]\n"},
    {"VerticalDirectionsAndPolarPoles",
     "SIT,1,0,0,0,45,0,0,10,0,0,0,0\r\nMED,12,90,3,A\r\nMED,12,-90,3,A\r\n"
     "MED,0,63.4,3,A\r\nMED,0,63.3,3,A\r\n",
     "D.DAT:2:8: warning: the inclination 90 is vertical: the declination "
     "means nothing, and tervix lists the pole (45,10), the site itself "
     "[vertical-direction]\n"
     "D.DAT:3:8: warning: the inclination -90 is vertical: the declination "
     "means nothing, and tervix lists the pole (-45,190), the site's "
     "antipode [vertical-direction]\n"
     "D.DAT:4:1: warning: the pole (90,190) lies within a tenth of a degree "
     "of the geographic north pole: tervix lists its longitude, 190, which "
     "means nothing there [pole-longitude-meaningless]\n"},
    // Values that only go into a listing line are passed over unconverted
    // where their text cannot fail; a finding still shows the value read.
    // The line behind leaves the fields room in the reader's block.
    {"ListedOnlyValueTextBehindNumber",
     "LAV,0,10,20,1+2\r\n"
     "COL,SG,3,Serra Geral\r\n",
     "D.DAT:1:1: warning: LAV record before any orientation record and any "
     "AMO record: tervix names its sample with block number 0 and an empty "
     "sample identifier (\"0-\") [before-orientation]\n"
     "D.DAT:1:13: warning: the intensity \"1+2\" is more than a number: "
     "tervix reads only the number it begins with, 1 [text-behind-number]\n"},
    {"ListedOnlyValueWithoutNumber",
     "LAV,0,10,20,+\r\n"
     "COL,SG,3,Serra Geral\r\n",
     "D.DAT:1:1: warning: LAV record before any orientation record and any "
     "AMO record: tervix names its sample with block number 0 and an empty "
     "sample identifier (\"0-\") [before-orientation]\n"
     "D.DAT:1:13: warning: the intensity \"+\" holds no number: tervix reads "
     "it as 0 [not-a-number]\n"},
    {"ListedOnlySusceptibility",
     "SUS,0,.5.5\r\n"
     "COL,SG,3,Serra Geral\r\n",
     "D.DAT:1:1: warning: SUS record before any orientation record and any "
     "AMO record: tervix names its sample with block number 0 and an empty "
     "sample identifier (\"0-\") [before-orientation]\n"
     "D.DAT:1:7: warning: the susceptibility \".5.5\" is more than a number: "
     "tervix reads only the number it begins with, .5 [text-behind-number]\n"},
    {"ListedOnlyAxisThird",
     "ANI,0,1,2,3-,4,5,6,7,8,9\r\n"
     "COL,SG,3,Serra Geral\r\n",
     "D.DAT:1:1: warning: ANI record before any orientation record and any "
     "AMO record: tervix names its sample with block number 0 and an empty "
     "sample identifier (\"0-\") [before-orientation]\n"
     "D.DAT:1:11: warning: the third number of the maximum axis \"3-\" is "
     "more than a number: tervix reads only the number it begins with, 3 "
     "[text-behind-number]\n"},
    {"ListedOnlyMad",
     "DIR,1,2,1-1,X\r\n"
     "COL,SG,3,Serra Geral\r\n",
     "D.DAT:1:1: warning: DIR record before any orientation record and any "
     "AMO record: tervix names its sample with block number 0 and an empty "
     "sample identifier (\"0-\") [before-orientation]\n"
     "D.DAT:1:9: warning: the MAD \"1-1\" is more than a number: tervix "
     "reads only the number it begins with, 1 [text-behind-number]\n"},
};

// Needs no set-up or shared state, since each case carries its own data and checkData starts a new
// check for each call. The fixture exists to give the test its parameter type.
class Finding : public ::testing::TestWithParam<FindingCase> {};

// Several rows hold records on both sides of a limit. In CompassReadingsDisagree, five records
// give three notes: 359 against 1 differ by 358, which is not less than 354, and 10 against 16
// differ by 6, which is not more than 6. In VerticalDirectionsAndPolarPoles, the site is at
// latitude 45; inclination 63.4 puts the pole about 0.04 degrees from the geographic one and is
// reported, while 63.3 puts it about 0.17 degrees away and is not.
TEST_P(Finding, GivesExactlyTheseLines) {
  // Equality of the whole text also catches a finding too many, a changed order and a changed
  // word. Any change to a message, a column or a diagnostic's name therefore has to be made in the
  // table as well.
  EXPECT_EQ(findings(GetParam().data), GetParam().lines);
}

// The lambda names each test after its row, as in Cases/Finding.GivesExactlyTheseLines/CutShort,
// so that one row can be run by a filter. Without it GoogleTest would number the rows, and a row
// put in the middle would rename those behind it.
INSTANTIATE_TEST_SUITE_P(Cases, Finding, ::testing::ValuesIn(FINDING_CASES),
                         [](const auto& param) { return param.param.name; });

// Uses formatReport directly rather than findings(), which drops the summary lines that are wanted
// here.
TEST(CheckReport, SummaryCountsRecordsByTagAndFindingsByDiagnostic) {
  // Eight records and four findings: XYZ is foreign, the BLO sun reading is 999, the BPB readings
  // differ by 20, and SIT ends with the file. The COL record comes before AMO, and the BLO record
  // before both AMO and LAV, so that no finding about a missing collection or orientation gets
  // into the counts.
  constexpr std::string_view DATA =
      "COL,SG,3,T\r\nXYZ,1\r\nBLO,1,0,9,0,0,999,120,30\r\n"
      "BPB,2,0,9,0,0,100,120,30\r\nAMO,1,2,3,XXX,XXX,0,0,XXX,0,0\r\n"
      "LAV,0,1,2,3\r\nLAV,5,1,2,3\r\nSIT,1,2";
  // The same result serves the status, the full report and the errors-only report below, so all
  // three speak of one check.
  CheckResult result = checkData(DATA);
  // The status is 1 because of the single error, the SIT record cut short; the warning and the
  // notes would leave it at 0.
  EXPECT_EQ(checkStatus(result), 1);
  std::string report = formatReport("D.DAT", result, false);
  // Steps back over line ends from the end of the report. The inner rfind finds the LF that closes
  // the last line, and the outer one, starting a byte before it, finds the LF that closes the
  // first summary line.
  std::size_t summary = report.rfind('\n', report.rfind('\n') - 1);
  // One more step back reaches the LF that closes the last finding, and + 1 gives the start of the
  // first summary line. Were there no finding, rfind would return npos and the + 1 would wrap to
  // 0, which is again the start of the summary.
  summary = report.rfind('\n', summary - 1) + 1;
  // Tags are listed in the order of KNOWN_TAGS, not of the file: SIT is last in the data and
  // second here. Tags with no record, such as CIL, are left out, and the foreign records come
  // last. The SIT record counts although the file ends inside it: 7 whole records and 1 cut short
  // make 8. The diagnostics do not follow the file either: cut-short leads although its record is
  // the last.
  EXPECT_EQ(report.substr(summary),
            "D.DAT: 8 records (1 COL, 1 SIT, 1 BLO, 1 BPB, 1 AMO, 2 LAV, 1 "
            "foreign)\n"
            "D.DAT: 1 error, 1 warning, 2 notes (1 cut-short, 1 foreign-tag, "
            "1 compass-disagree, 1 compass-missing)\n");
  // With true, the warning, both notes and the summary are gone and the one error line is the
  // whole output. It names the second site number although the digit 2 is there, because the file
  // ends directly behind that digit.
  EXPECT_EQ(formatReport("D.DAT", result, true),
            "D.DAT:8:1: error: SIT record cut short by the end of the file "
            "before its second of the three site numbers; tervix stops with "
            "\"Input past end of file\" here [cut-short]\n");
}

// Guards the smallest input: the end of the file before any record is not a record cut short.
TEST(CheckReport, EmptyFileHasNoRecordsAndNoFindings) {
  // No bytes at all, not even a line end.
  CheckResult result = checkData("");
  // Status 0 goes with zero errors, so an empty file does not count as a failed check.
  EXPECT_EQ(checkStatus(result), 0);
  // With nothing counted, the lists in parentheses disappear altogether instead of standing empty,
  // and the three severities are still written with 0.
  EXPECT_EQ(formatReport("D.DAT", result, false),
            "D.DAT: 0 records\nD.DAT: 0 errors, 0 warnings, 0 notes\n");
  // The errors-only form adds no line of its own, so nothing to report means no output, not even a
  // line end.
  EXPECT_EQ(formatReport("D.DAT", result, true), "");
}

// The status depends on errors alone. A script that runs the check therefore cannot tell from it
// whether there were warnings.
TEST(CheckReport, WarningsAloneLeaveTheStatusZero) {
  // An unknown tag with a comma behind it gives exactly one foreign-tag warning and no error. The
  // same file without the comma could run into its end while skipping the next line, which is an
  // error.
  EXPECT_EQ(checkStatus(checkData("REM,x\r\n")), 0);
}

// Tests the window without the checker, so that a wrong position in a finding can be traced to one
// side or the other.
TEST(DataWindow, LinesEndAtLfAndColumnsCountBytesFromOne) {
  // Must be declared before the window, which reads through it; locals are destroyed in reverse
  // order, so the platform also outlives the window.
  MemoryPlatform platform;
  // By offset: a 0, b 1, CR 2, LF 3, c 4, d 5, LF 6, LF 7, x 8. The data mixes a CR LF, a lone LF,
  // an empty line and a last line with no end.
  platform.files["D"] = "ab\r\ncd\n\nx";
  // Built with the same two zeros that the Checker constructor for a whole file passes.
  DataWindow window(platform, platform.openForReading("D").handle, 0, 0);
  // Lines and columns are expected from 1, while offsets count from 0.
  struct PositionCase {
    std::uint64_t offset, line, column;
  };
  constexpr PositionCase CASES[] = {{0, 1, 1}, {2, 1, 3}, {3, 1, 4}, {4, 2, 1},
                                    {6, 2, 3}, {7, 3, 1}, {8, 4, 1}, {9, 4, 2}};
  // The offsets rise, as those of the findings passed on by the checker do; going back to an
  // earlier offset is not tried here.
  for (const PositionCase& c : CASES) {
    // Adds the offset to a failure message, since the rows of this loop run in one test and have
    // no names of their own.
    SCOPED_TRACE(c.offset);
    // Line and column are asked for in two separate calls, so the second also shows that asking
    // again for the same offset gives the same answer.
    EXPECT_EQ(window.positionAt(c.offset).line, c.line);
    EXPECT_EQ(window.positionAt(c.offset).column, c.column);
  }
}

// Lines are counted when the window lets bytes go, not at every record: a
// finding far into the file, behind records that give none, behind a line
// ending in LF alone, or inside a record longer than the window keeps,
// still has its line and column; and a report of many findings is written
// whole, in pieces.
struct FarFindingCase {
  // Becomes part of the test name, so the rules for the names in FindingCase hold here too.
  const char* name;
  // Each of these records is 22 bytes long: 4000 of them make 88,000 bytes and 200,000 make 4.4
  // million. They give no finding, so no position is asked for on the way.
  std::size_t cleanRecords;
  // May hold line ends of its own; line below has to count each LF in it.
  std::string_view before;  // between the clean records and the finding
  // Then a record with this many blanks before its last field.
  std::size_t blanks;
  // Expected line of the closing XYZ record: the clean records, plus the LFs in before, plus 1 if
  // the record with blanks is there, plus 1.
  std::uint64_t line;
  // The XYZ record always follows a line end, so this is 1 in each row; another value would mean
  // that the window lost the start of the line.
  std::uint64_t column;
};

// Has no state; it sets these cases apart from those of Finding, whose parameter type differs.
class FarFinding : public testing::TestWithParam<FarFindingCase> {};

// Puts the data together in the order of the fields of the case, with the finding looked for at
// the very end, so that everything before it has passed through the window first.
TEST_P(FarFinding, HasItsLineAndColumn) {
  const FarFindingCase& c = GetParam();
  std::string data;
  // Whole records with CR LF, each exactly one line, so the line number grows by one with each
  // turn.
  for (std::size_t i = 0; i < c.cleanRecords; ++i) {
    data += "COL,SG,3,Serra Geral\r\n";
  }
  data += c.before;
  // Left out when blanks is 0, since even a short record here would add a line and shift the
  // expected number. The blanks stand before the title and inside the record, so they make one
  // record long without adding lines.
  if (c.blanks > 0) data += "COL,SG,3," + std::string(c.blanks, ' ') + "T\r\n";
  // The comma behind XYZ keeps the skip on its own line, and the record ends in CR LF, so it gives
  // a foreign-tag warning and not the error of a file that ends during the skip.
  data += "XYZ,1\r\n";
  CheckResult result = checkData(data);
  // ASSERT and not EXPECT: back() on an empty vector is undefined, so the test must end here if
  // there is no finding.
  ASSERT_FALSE(result.diagnostics.empty());
  // The last finding, not the first: the row with the lone LF also gives an lf-line-end warning
  // earlier. Findings are ordered by offset, so the one for XYZ, on the last line, comes last.
  const Diagnostic& last = result.diagnostics.back();
  // Checked before the position, so that a different finding at the end of the data is not taken
  // for a wrong line number.
  EXPECT_EQ(last.id, DiagnosticId::FOREIGN_TAG);
  EXPECT_EQ(last.line, c.line);
  EXPECT_EQ(last.column, c.column);
}

INSTANTIATE_TEST_SUITE_P(
    Window, FarFinding,
    testing::Values(
        FarFindingCase{"Near", 3, "", 0, 4, 1},
        FarFindingCase{"BehindOneFetch", 4000, "", 0, 4001, 1},
        FarFindingCase{"BehindManyFetches", 200000, "", 0, 200001, 1},
        FarFindingCase{"BehindAnLfLine", 5000, "COL,SG,3,T\n,\r\n", 0, 5003, 1},
        FarFindingCase{"BehindAnOverlongRecord", 2, "", std::size_t{5} << 20, 4,
                       1}),
    [](const auto& param) { return std::string(param.param.name); });

// A record that ends where the bytes read so far end: the check of one of
// its fields reads on, which moves the bytes kept, and the fields behind it
// are still checked from their own bytes, with the findings the record has
// anywhere else in the file.
TEST(DataWindow, FieldsBehindOneThatReadsOnAreCheckedFromTheirBytes) {
  // 43 bytes with its CR LF. The blank in "1 X" ends the first number, so X is read as the next
  // field and the later ones move up one place; deciding that means looking at bytes behind the
  // field. The fields further on, such as "1.5!", have findings of their own that must still come
  // from the right bytes.
  const std::string record = "SIT,1 X,2,3,4%,-23,33,12,-46,43,30,1.5!,2\r\n";
  // The reference: the same record as the whole file, far from the end of any block.
  const std::string alone = findings(record);
  // Without these two findings the record would no longer exercise what the test is about, and the
  // comparisons below could hold for the wrong reason, so the test stops here and prints what it
  // got.
  ASSERT_NE(alone.find("blank-in-number"), std::string::npos) << alone;
  ASSERT_NE(alone.find("type-mark"), std::string::npos) << alone;
  constexpr std::size_t BLOCK = std::size_t{1} << 16;
  // Moves the record's end from exactly the block's end to 7 bytes behind it, so that the boundary
  // falls behind the record, inside its CR LF and within its last fields.
  for (std::size_t past = 0; past < 8; ++past) {
    // Tells the eight placements apart in a failure message.
    SCOPED_TRACE("the record ends " + std::to_string(past) +
                 " bytes past the block");
    // Lines of blanks before it, which give no finding, the last one long
    // enough to put the record's end there.
    const std::size_t before = BLOCK + past - record.size();
    // For past 0, before is 65536 - 43 = 65493. The loop adds lines of 1000 bytes and stops at
    // 65,000, when one more would reach or pass that size.
    std::string data;
    while (data.size() + 1000 < before) data += std::string(998, ' ') + "\r\n";
    // Fills up exactly to before: 65493 - 65000 - 2 = 491 blanks and the CR LF. Over the eight
    // turns 493 to 500 bytes are left, so taking off 2 cannot wrap below zero. A change to the
    // length of the record or the block has to keep at least 2 bytes for this line.
    data += std::string(before - data.size() - 2, ' ') + "\r\n";
    data += record;
    // Any finding from the filler lines would show up here as an extra line and fail the
    // comparison.
    std::string far = findings(data);
    // The same lines, on the line the record stands on.
    const std::string line = std::to_string(
        static_cast<std::size_t>(std::count(data.begin(), data.end(), '\n')));
    // Columns need no change, since the record starts at the beginning of a line in both files;
    // only the line numbers differ.
    std::string expected = alone;
    // Has no step in the loop head: the body moves at, and find goes on from there to the next
    // line start.
    for (std::size_t at = 0;
         (at = expected.find("D.DAT:1:", at)) != std::string::npos;) {
      // "D.DAT:" is 6 bytes long, so at + 6 is the digit 1, which gives way to the new number,
      // here "67".
      expected.replace(at + 6, 1, line);
      // Goes on behind the inserted number, so the search never meets the same place twice,
      // whatever number was put in.
      at += 6 + line.size();
    }
    // Compares the whole text, so a finding missing, doubled or worked out from moved bytes fails
    // for the placement named in the trace.
    EXPECT_EQ(far, expected);
  }
}

// Drives ReportWriter by hand, as a caller does that wants the text while it is being made,
// instead of getting one string from formatReport.
TEST(CheckReport, ManyFindingsAreWrittenWholeInPieces) {
  std::string data;
  constexpr std::size_t RECORDS = 5000;  // far more than one piece of lines
  // One finding for each record, on its own line, so the line numbers run from 1 to RECORDS.
  for (std::size_t i = 0; i < RECORDS; ++i) data += "XYZ,1\r\n";
  CheckResult result = checkData(data);
  // Stops here if the check itself gave another number; the comparison of nearly half a megabyte
  // of text would say little about why.
  ASSERT_EQ(result.diagnostics.size(), RECORDS);
  std::string expected;
  // From 1 to RECORDS inclusive, as lines count from 1. The numbers grow from one to four digits
  // on the way, so the lines also change length.
  for (std::size_t i = 1; i <= RECORDS; ++i) {
    expected += "D.DAT:" + std::to_string(i) +
                ":1: warning: unknown record tag \"XYZ\": tervix skips the "
                "rest of the line [foreign-tag]\n";
  }
  std::vector<std::string> pieces;
  // The default options must let all 5000 findings through for this test to pass. The lambda
  // refers to pieces, which is declared first and so outlives the writer.
  ReportWriter writer("D.DAT", ReportOptions(), [&](std::string_view text) {
    // Makes a string of its own from each view, so that nothing here depends on the writer leaving
    // the bytes behind the view alone after the call.
    pieces.emplace_back(text);
  });
  // take comes first for each finding and finish once at the end, because the summary needs the
  // number of findings of each diagnostic.
  for (const Diagnostic& d : result.diagnostics) writer.take(d);
  // The counts come from the check: the writer sees findings only, and records without one would
  // otherwise be missing from the summary.
  writer.finish(result.counts);
  // Shows that the text was handed on in several parts. Where the cuts fall is left open, so the
  // size of a piece can change without touching the test.
  EXPECT_GT(pieces.size(), 2u);
  std::string report;
  // The pieces are joined with nothing between them, so a line that is cut in two must still come
  // out whole.
  for (const std::string& piece : pieces) report += piece;
  // The findings are compared apart from the summary, so a failure shows which of the two is
  // wrong.
  EXPECT_EQ(report.substr(0, expected.size()), expected);
  EXPECT_EQ(report.substr(expected.size()),
            "D.DAT: 5000 records (5000 foreign)\nD.DAT: 0 errors, 5000 "
            "warnings, 0 notes (5000 foreign-tag)\n");
}

// Line numbers are counted on from the finding before when they can be;
// the same line, a jump back or ahead, and a new digit all come out right.
TEST(CheckReport, LineNumbersComeOutWhateverTheirOrder) {
  // The steps cover a repeat (7, 7), one more (7 to 8), a new digit (9 to 10, 99 to 100, 999999 to
  // 1000000), a jump ahead (10 to 99, 5 to 999999), and a jump back to a shorter number (100 to 5,
  // 1000001 to 42), with a step of one right after it (42 to 43).
  const std::uint64_t LINES[] = {7,       7,       8,  9,      10,      10,
                                 99,      100,     5,  999999, 1000000, 999999,
                                 1000000, 1000001, 42, 43};
  // Declared before the writer, whose lambda appends to it.
  std::string report;
  ReportOptions options;
  // Takes the limit on findings out of play, so that each line of the list reaches the report.
  options.maxFindings = UINT64_MAX;
  ReportWriter writer("D.DAT", options,
                      [&](std::string_view text) { report += text; });
  std::string expected;
  for (std::uint64_t line : LINES) {
    // A new finding each turn, gone at its end: by the contract of FindingSink the writer may not
    // refer to it once take has returned.
    Diagnostic finding;
    finding.id = DiagnosticId::FOREIGN_TAG;
    finding.message = "m";
    // Set by hand, because a check gives its findings by offset and could not produce the jumps
    // back.
    finding.line = line;
    finding.column = 3;
    writer.take(finding);
    // The number is written by std::to_string from scratch, so the expected text does not depend
    // on counting on from the line before.
    expected +=
        "D.DAT:" + std::to_string(line) + ":3: warning: m [foreign-tag]\n";
  }
  // Needed before the comparison, since the writer passes text on in pieces and may still hold the
  // last lines. The empty counts do not fit the findings taken, which is why the summary is not
  // compared.
  writer.finish(RecordCounts());
  // Compares just as many bytes as the findings should fill and so leaves out the summary behind
  // them.
  EXPECT_EQ(report.substr(0, expected.size()), expected);
}

// Ties the table to the checker: a new diagnostic needs an example whose first finding is its own,
// or an empty example and a test elsewhere.
TEST(DiagnosticTable, EachExampleGivesItsOwnDiagnosticFirst) {
  // The cast relies on the enumerators running from 0 to DIAGNOSTIC_COUNT - 1 without gaps.
  for (std::size_t i = 0; i < DIAGNOSTIC_COUNT; ++i) {
    auto id = static_cast<DiagnosticId>(i);
    const DiagnosticInfo& info = diagnosticInfo(id);
    SCOPED_TRACE(info.name);
    // Fails if an entry of the table stands in another place than its enumerator, which would give
    // a finding the name of another diagnostic.
    EXPECT_EQ(info.id, id);
    if (info.example.empty()) continue;  // shown by a test of its own
    // The example is a whole data file, so it also needs its line ends and any records that must
    // come first.
    CheckResult result = checkData(info.example);
    // The example's own finding comes first: --help shows the cause first.
    ASSERT_FALSE(result.diagnostics.empty());
    // Names are compared rather than ids, so a failure prints two readable words. The first
    // finding is the one with the lowest offset, and at equal offsets the one made first; an
    // example whose cause lies behind another finding fails here.
    EXPECT_EQ(diagnosticInfo(result.diagnostics.front().id).name, info.name);
  }
}

TEST(QuotedText, ShowsControlBytesAndCutsLongTexts) {
  // The length 9 is given because the text holds a NUL, at which a view from the plain literal
  // would end. Quote and backslash get a backslash, TAB, CR, LF and NUL their short escapes, and
  // the other two bytes two hex digits in capitals; 0xE9 shows that bytes above 127 are escaped
  // too.
  EXPECT_EQ(quotedText(std::string_view("a\"\\\t\r\n\0\x1a\xe9", 9)),
            "a\\\"\\\\\\t\\r\\n\\0\\x1A\\xE9");
  // The limit counts bytes of the text: 3 of the 6 are kept, and the dots that mark the cut come
  // on top of it.
  EXPECT_EQ(quotedText("abcdef", 3), "abc...");
}

}  // namespace
}  // namespace tervix
