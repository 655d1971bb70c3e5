/*
 * Runs FieldReader over data files held in memory and checks the values it gives, the bytes it
 * consumes and the stops it reports. Syntax cases go through runScript, which plays a string of
 * request letters on a reader of its own and returns the answers as texts; the table of scripts
 * and the random comparison both rest on it. Tests that need exact floats, length limits, closing
 * or byte counts take the reader that the ReaderTest fixture opens. The huge inputs use a platform
 * that counts the bytes it delivers. Small read sizes recur throughout, because a field cut by a
 * block join must read the same as one lying whole in a block.
 */
#include "datafile/field_reader.h"

#include <charconv>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/failure.h"
#include "platform/memory_platform.h"
#include "tests/run_in_memory.h"
#include "tests/stop_capture.h"

namespace tervix {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

constexpr std::string_view DATA_FILE = "DADOS.DAT";

// The console form of a site, written out here so that the check does not
// lean on the report's own formatting code.
std::string siteText(FailureSite site) {
  // Two groups of four hex digits and the colon take nine characters and a NUL, as in "2A1F:00BC".
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", site.segment, site.offset);
  return text;
}

class ReaderTest : public ::testing::Test {
 protected:
  // Stores `bytes` as the data file and opens a new reader on it, which replaces the one before. A
  // reference from an earlier call dangles after the next open() or a reset of reader_. `chunk`
  // caps what one read delivers.
  FieldReader& open(std::string_view bytes, std::size_t chunk = 1 << 16) {
    platform_.files[std::string(DATA_FILE)] = std::string(bytes);
    platform_.readChunk = chunk;
    OpenResult opened = platform_.openForReading(DATA_FILE);
    reader_ = std::make_unique<FieldReader>(platform_, opened.handle);
    return *reader_;
  }

  // Runs `request`, which must stop the program, and checks the report.
  template <typename Request>
  void expectStop(Request request, std::string_view message, FailureSite site) {
    std::optional<Failure> failure = stopOf(request);
    // Guards the dereferences below when the request returned normally. ASSERT leaves only this
    // helper, so the calling test still runs on after a failure here.
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(messageText(failure->kind), message);
    EXPECT_EQ(siteText(failure->site), siteText(site));
  }

  // Declared before reader_, and so destroyed after it: the reader's destructor still closes its
  // file through this platform.
  MemoryPlatform platform_;
  std::unique_ptr<FieldReader> reader_;
};

constexpr FailureSite TEST_SITE{0x2A1F, 0x00BC};

// A sequence of requests and what each gives: T text field, N number field,
// C readChar, L readLine, E atEndOfData ("end" or "more"). A request that
// stops the program gives "!" and its message, and ends the script.
struct ScriptCase {
  std::string_view name;
  // Bytes with a NUL inside need the sv suffix in the table; a plain literal would be cut at its
  // first NUL. Expected results holding a NUL need the s suffix for the same reason.
  std::string_view bytes;
  std::string_view requests;
  std::vector<std::string> results;
};

// GoogleTest finds this by the argument's namespace and prints the case name when a test fails,
// instead of the raw bytes of the struct.
void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

// A byte request behind a field shows where the field's end was left. In "5   x," the first blank
// ends the number, the other blanks are skipped and C gives x; in "5   ,x" the comma goes with the
// blanks, so the next field is x. A CR right behind an LF does not end a field but a second CR
// does: "A\n\rB,C" starts with AB, "A\n\r\rB," with A. "&HFFFF" fits 16 bits and is taken as
// signed, hence -1.
const std::vector<ScriptCase> SCRIPTS = {
    {"CollectionLine",
     "COL,X7,3,TITULO\r\nSIT,",
     "TTNTC",
     {"COL", "X7", "3", "TITULO", "S"}},
    {"BlanksAroundFieldsDropped",
     "x, y ,z\r\n",
     "TTTE",
     {"x", "y", "z", "end"}},
    {"EmptyFieldBetweenCommas", "a,,b", "TTT", {"a", "", "b"}},
    {"BlanksBeforeLineEndGiveEmptyText", "   \r\nb,", "TT", {"", "b"}},
    {"LeadingTabDroppedTrailingTabKept", "\ta\t ,b", "TT", {"a\t", "b"}},
    {"QuotedFieldKeepsCommasAndBlanks",
     "\" a, b \"  , next\r\n",
     "TTE",
     {" a, b ", "next", "end"}},
    {"QuotedFieldKeepsLineEnds", "\"l1\r\nl2\",x", "TT", {"l1\r\nl2", "x"}},
    {"QuotedFieldEndsAtCrLfBehindQuote", "\"q\" \r\nx", "TC", {"q", "x"}},
    {"ByteBehindClosingQuoteStartsNextField", "\"ab\"cd,", "TT", {"ab", "cd"}},
    {"QuotedFieldWithoutClosingQuote",
     "\"abc, def\r\n",
     "TE",
     {"abc, def\r\n", "end"}},
    {"LoneQuote", "\"", "TE", {"", "end"}},
    {"QuoteInsideFieldIsOrdinary", "ab\"c,d\"", "TT", {"ab\"c", "d\""}},
    {"TabThenQuoteReadsUpToNextQuote", "\t\"a\"b,c", "TT", {"a", "c"}},
    {"NumberFields",
     "12.5, -3,+4,1E3,1d-2,2.,.5\r\n",
     "NNNNNNNE",
     {"12.5", "-3", "4", "1000", "0.01", "2", "0.5", "end"}},
    {"BlankEndsNumberField", "1 2\r\n", "NNE", {"1", "2", "end"}},
    {"BlankDoesNotEndTextField", "1 2\r\n", "TE", {"1 2", "end"}},
    {"TabInsideNumberIgnored", "1\t2,", "N", {"12"}},
    {"NumberFollowedByLetters", "12abc,x", "NT", {"12", "x"}},
    {"NoNumberReadsAsZero", "abc,-,\"12\",x", "NNNT", {"0", "0", "0", "x"}},
    {"BlanksThenCommaConsumed", "5   ,x", "NT", {"5", "x"}},
    {"BlanksThenOtherByteStartsNextField", "5   x,", "NC", {"5", "x"}},
    {"NumberBlankLineEnd", "5 \r\nX", "NC", {"5", "X"}},
    {"BasedNumbers", "&H1F,&17,&HFFFF", "NNN", {"31", "15", "-1"}},
    {"PercentBehindWholeNumber", "5%,x", "NT", {"5", "x"}},
    {"PercentBehindDecimalPoint", "5.5%,", "N", {"!Type mismatch"}},
    {"NumberBeyondSingle", "1E39,", "N", {"!Overflow"}},
    {"TinyNumberIsZero", "1E-50,-1E-50,", "NN", {"0", "0"}},
    {"LfOnlyLinesJoinTextFields", "TITULO\nSIT,x", "TT", {"TITULOSIT", "x"}},
    {"LfKeptInNumberField", "1\n2,\n3,", "NN", {"12", "3"}},
    {"LfCrDoesNotEndField", "A\n\rB,C", "TT", {"AB", "C"}},
    {"LfCrCrEndsField", "A\n\r\rB,", "TT", {"A", "B"}},
    // A dropped NUL still stands between the LF and the CR.
    {"LfNulCrEndsField", "A\n\0\rB,"sv, "TT", {"A", "B"}},
    {"LfCrLfCrDoesNotEndField", "A\n\r\n\rB,", "T", {"AB"}},
    {"CrOnlyLines", "COL,X\rSIT,Y\r", "TTTTE", {"COL", "X", "SIT", "Y", "end"}},
    {"NulsDropped",
     "A\0B,\"q\0r\",1\0"
     "2,"sv,
     "TTN",
     {"AB", "qr", "12"}},
    {"EndOfFileCharacterEndsField",
     "AB\x1a"
     "CD,",
     "TEEC",
     {"AB", "end", "end", "!Input past end of file"}},
    {"EndOfFileCharacterAfterLineEnd",
     "A,B\r\n\x1a",
     "TTEL",
     {"A", "B", "end", "!Input past end of file"}},
    {"FieldAtPhysicalEnd", "A,B", "TTE", {"A", "B", "end"}},
    {"FieldAfterEndFails", "A\r\n", "TN", {"A", "!Input past end of file"}},
    {"OnlyBlanksLeft",
     "A\r\n     ",
     "TET",
     {"A", "more", "!Input past end of file"}},
    {"EmptyFile", "", "ET", {"end", "!Input past end of file"}},
    {"ReadCharDeliversEveryByte",
     "\r\n, \"\t\0"sv,
     "CCCCCCCE",
     {"\r", "\n", ",", " ", "\"", "\t", "\0"s, "end"}},
    {"ReadCharAtEndOfFileCharacter", "\x1a", "C", {"!Input past end of file"}},
    {"ReadLineAfterComma",
     "A,rest, of \"it\"\r\nnext\r\n",
     "TLLE",
     {"A", "rest, of \"it\"", "next", "end"}},
    {"ReadLineAfterLineEnd",
     "A\r\nwhole line\r\nz",
     "TLC",
     {"A", "whole line", "z"}},
    {"ReadLineKeepsLfAndCrAfterLf", "a\nb\n\rc\r\nd", "LL", {"a\nb\n\rc", "d"}},
    {"ReadLineDropsNuls", "a\0b\r"sv, "LE", {"ab", "end"}},
    {"ReadLineCrOnly", "a\rb\rc", "LLLE", {"a", "b", "c", "end"}},
    {"ReadLineKeepsLeadingBlanks", "  x \r\n", "L", {"  x "}},
    {"ReadLineAtEnd", "A\r\n", "TL", {"A", "!Input past end of file"}},
    {"TwoLineEndsAtTheEnd", "A\r\n\r\n", "TETE", {"A", "more", "", "end"}},
};

// Without a precision, to_chars writes the shortest text that reads back as the same float, so
// equal texts mean equal values. Negative zero would come out as "-0"; the "0" expected for -1E-50
// therefore also checks the sign.
std::string numberResult(float value) {
  char text[32];
  auto written = std::to_chars(text, text + sizeof text, value);
  return std::string(text, written.ptr);
}

// Runs the requests on a fresh platform whose reads deliver at most `chunk`
// bytes; a stop must name the site of the request that failed.
std::vector<std::string> runScript(std::string_view bytes,
                                   std::string_view requests,
                                   std::size_t chunk) {
  MemoryPlatform platform;
  platform.files[std::string(DATA_FILE)] = std::string(bytes);
  platform.readChunk = chunk;
  FieldReader reader(platform, platform.openForReading(DATA_FILE).handle);
  std::vector<std::string> results;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    // Gives the requests of a script different offsets, 0x10 for the first, 0x13 for the fourth,
    // so a stop that carries the site of an earlier request is noticed.
    FailureSite site{0x2100, static_cast<std::uint16_t>(0x10 + i)};
    try {
      StopAsValue stopsComeBack;
      switch (requests[i]) {
        case 'T':
          // Copies the text at once, since the view is valid only until the next request. The
          // conversion from string_view to string is explicit, which emplace_back allows and
          // push_back would not.
          results.emplace_back(reader.readTextField(site));
          break;
        case 'N':
          results.push_back(numberResult(reader.readNumberField(site)));
          break;
        case 'C':
          // Builds a string of one character, so that a NUL byte still counts as a result of
          // length one.
          results.emplace_back(1, reader.readChar(site));
          break;
        case 'L':
          results.emplace_back(reader.readLine(site));
          break;
        case 'E':
          results.emplace_back(reader.atEndOfData(site) ? "end" : "more");
          break;
      }
    } catch (const Stopped& stopped) {
      results.push_back("!" + std::string(messageText(stopped.failure.kind)));
      // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a
      // function that returns one.
      EXPECT_EQ(siteText(stopped.failure.site), siteText(site));
      // Leaves the request loop, as the handler stands outside the switch. The results then end
      // with the message of the stop.
      break;
    }
  }
  return results;
}

class ReaderScript
    : public ::testing::TestWithParam<std::tuple<ScriptCase, int>> {};

// Each script also runs with reads of one and of three bytes, so that every
// scan and every unread crosses block joins.
TEST_P(ReaderScript, GivesEachRequestsResult) {
  const auto& [script, chunk] = GetParam();
  EXPECT_EQ(
      runScript(script.bytes, script.requests, static_cast<std::size_t>(chunk)),
      script.results);
}

INSTANTIATE_TEST_SUITE_P(Scripts, ReaderScript,
                         ::testing::Combine(::testing::ValuesIn(SCRIPTS),
                                            ::testing::Values(1 << 16, 1, 3)),
                         [](const auto& param) {
                           // GoogleTest accepts only letters, digits and underscores here and
                           // wants each name once, so script names must be unique; LoneQuote read
                           // byte by byte becomes LoneQuote_Chunk1.
                           return std::string(std::get<0>(param.param).name) +
                                  "_Chunk" +
                                  std::to_string(std::get<1>(param.param));
                         });

// Fields that lie whole in one block are read by a quicker scan than those
// that cross a join; random bytes read in whole blocks and in pieces of one
// and seven bytes must give the same results.
TEST(FieldReader, BlockSizeDoesNotChangeWhatIsRead) {
  // Letters that stand twice are drawn twice as often. The end-of-file character needs the one
  // case in eight that uses the full alphabet and then one draw in 19, so about one byte in 152 is
  // one; more of them would cut most inputs short.
  constexpr std::string_view ALPHABET = "a1.  ,,\"\"\r\r\n\n\t-E%\0\x1a"sv;
  constexpr std::string_view REQUESTS = "TTTTNNNNCLE";
  // The fixed seed and the plain remainders below give the same inputs on every run and with every
  // standard library; the library's distributions may differ between implementations.
  std::mt19937 random(7);
  for (int round = 0; round < 3000; ++round) {
    std::string bytes;
    // From 0 to 119 bytes, so empty files occur too.
    std::size_t length = random() % 120;
    for (std::size_t i = 0; i < length; ++i) {
      // The end-of-file character, the last letter, only now and then.
      std::size_t letters =
          random() % 8 == 0 ? ALPHABET.size() : ALPHABET.size() - 1;
      bytes += ALPHABET[random() % letters];
    }
    std::string requests;
    for (int i = 0; i < 40; ++i) {
      requests += REQUESTS[random() % REQUESTS.size()];
    }
    std::vector<std::string> whole = runScript(bytes, requests, 1 << 16);
    // Compares the runs with each other only: a mistake made alike at all three read sizes passes
    // here and is left to the expected results in SCRIPTS. Where a request stops, the stop and its
    // place in the results must agree as well.
    ASSERT_EQ(runScript(bytes, requests, 1), whole) << visible(bytes);
    ASSERT_EQ(runScript(bytes, requests, 7), whole) << visible(bytes);
  }
}

TEST_F(ReaderTest, NumberFieldIsDoubleRoundedToSingle) {
  // The nearest double is 1 + 2^-24, a tie between two singles, which goes to
  // the even one; a direct rounding of the decimal would give the upper.
  FieldReader& reader = open("1.00000005960464478,");
  // The text has 18 significant digits, as many as readDecimalNumber keeps and too many for the
  // short cut's 15, so the general conversion makes the double.
  EXPECT_EQ(reader.readNumberField(TEST_SITE), 1.0f);
}

TEST_F(ReaderTest, NumberFieldAtSingleLimit) {
  // The largest single is about 3.40282347E38, and the halfway point to the next step about
  // 3.40282357E38. 3.4028235E38 lies below that point and rounds down to the largest single;
  // 3.4028236E38 lies above it and overflows. The last field ends at the physical end of the data,
  // which must not hide the overflow.
  FieldReader& reader = open("3.4028235E38,-3.4028235E38,3.4028236E38");
  EXPECT_EQ(reader.readNumberField(TEST_SITE), 3.4028235e38f);
  EXPECT_EQ(reader.readNumberField(TEST_SITE), -3.4028235e38f);
  expectStop([&] { reader.readNumberField(TEST_SITE); }, "Overflow", TEST_SITE);
}

struct LimitCase {
  std::string_view name;
  char request;  // T, N or L as in the scripts
  std::string prefix;
  // Includes the prefix: QuotedFits is the opening quote and 32766 letters.
  std::size_t length;  // bytes collected
  std::string suffix;
  bool fits;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

// Takes the parameter through WithParamInterface because ReaderTest is already a Test;
// TestWithParam would bring in a second Test base.
class TextLimit : public ReaderTest,
                  public ::testing::WithParamInterface<LimitCase> {};

TEST_P(TextLimit, CollectedTextHasAtMostMaxLength) {
  const LimitCase& limit = GetParam();
  // Zeros keep a long number at 0. With ones, the first 255 bytes examined would give about
  // 1.1E254 and stop with Overflow, hiding the length check.
  char fill = limit.request == 'N' ? '0' : 'a';
  std::string bytes = limit.prefix +
                      std::string(limit.length - limit.prefix.size(), fill) +
                      limit.suffix + "x";
  // Reads of 1000 bytes spread a text of this length over more than 30 of them, so the limit is
  // checked on text gathered across block joins.
  FieldReader& reader = open(bytes, 1000);
  auto request = [&] {
    switch (limit.request) {
      case 'T':
        return std::string(reader.readTextField(TEST_SITE)).size();
      case 'N':
        reader.readNumberField(TEST_SITE);
        // A number has no length to check; the explicit type keeps the return types of the lambda
        // alike.
        return std::size_t{0};
      default:
        return std::string(reader.readLine(TEST_SITE)).size();
    }
  };
  if (limit.fits) {
    std::size_t length = request();
    if (limit.request == 'T' || limit.request == 'L') {
      // The opening quote counts towards the limit but is not part of the text delivered.
      EXPECT_EQ(length, limit.length - (limit.prefix == "\"" ? 1 : 0));
    }
    // Getting x next shows that the suffix was consumed whole: the comma, the quote and comma, or
    // the CR LF.
    EXPECT_EQ(reader.readChar(TEST_SITE), 'x');
  } else {
    expectStop(request, "Out of string space", TEST_SITE);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Limits, TextLimit,
    ::testing::Values(
        LimitCase{"TextFits", 'T', "", MAX_TEXT_LENGTH, ",", true},
        LimitCase{"TextTooLong", 'T', "", MAX_TEXT_LENGTH + 1, ",", false},
        // The opening quote is part of the collected text.
        LimitCase{"QuotedFits", 'T', "\"", MAX_TEXT_LENGTH, "\",", true},
        LimitCase{"QuotedTooLong", 'T', "\"", MAX_TEXT_LENGTH + 1, "\",",
                  false},
        // Trailing blanks are collected before they are trimmed.
        LimitCase{"TrailingBlanksCount", 'T', "", MAX_TEXT_LENGTH, " ,", false},
        LimitCase{"NumberFits", 'N', "", MAX_TEXT_LENGTH, ",", true},
        LimitCase{"NumberTooLong", 'N', "", MAX_TEXT_LENGTH + 1, ",", false},
        LimitCase{"LineFits", 'L', "", MAX_TEXT_LENGTH, "\r\n", true},
        LimitCase{"LineTooLong", 'L', "", MAX_TEXT_LENGTH + 1, "\r\n", false}),
    [](const auto& param) { return std::string(param.param.name); });

// Counts the bytes the reader asks for, and can fail a read.
class CountingPlatform : public MemoryPlatform {
 public:
  std::size_t delivered = 0;
  // Once this many bytes have been delivered, the next read fails; unset, no read is made to fail.
  // The read that reaches the count still succeeds, as the check comes before reading.
  std::optional<std::size_t> failAfter;

  ReadResult readBytes(FileHandle file, char* buffer,
                       std::size_t size) override {
    if (failAfter && delivered >= *failAfter) {
      return {.failure = FailureKind::DEVICE_IO_ERROR};
    }
    ReadResult read = MemoryPlatform::readBytes(file, buffer, size);
    // Adds what was really read, which readChunk or the end of the file can make less than `size`.
    delivered += read.count;
    return read;
  }
};

class HugeInputTest : public ::testing::Test {
 protected:
  CountingPlatform platform_;
};

constexpr std::size_t HUNDRED_MB = 100'000'000;

// The bound below is 32767 + 131072 = 163839 bytes, a small part of the 100,000,000 in the file,
// so a reader that went on to the end before stopping would fail it.
TEST_F(HugeInputTest, FieldWithoutEndStopsAfterTheLimit) {
  platform_.files[std::string(DATA_FILE)] = std::string(HUNDRED_MB, 'a');
  FieldReader reader(platform_, platform_.openForReading(DATA_FILE).handle);
  EXPECT_EQ(stopMessageOf([&] { reader.readTextField(TEST_SITE); }),
            "Out of string space");
  // The reader stopped within a block or two of the limit.
  EXPECT_LE(platform_.delivered, MAX_TEXT_LENGTH + 2 * (1 << 16));
}

// Skipped blanks are not collected and so do not count towards MAX_TEXT_LENGTH: the request stops
// at the end of the data, not with "Out of string space".
TEST_F(HugeInputTest, BlanksAreSkippedToTheEnd) {
  platform_.files[std::string(DATA_FILE)] = std::string(HUNDRED_MB, ' ');
  FieldReader reader(platform_, platform_.openForReading(DATA_FILE).handle);
  EXPECT_EQ(stopMessageOf([&] { reader.readNumberField(TEST_SITE); }),
            "Input past end of file");
  EXPECT_EQ(platform_.delivered, HUNDRED_MB);
}

// The first read delivers 64 of the 100 letters and reaches failAfter, so the second fails in the
// middle of the field. The request must stop with the read's failure and not return the 64 letters
// it has.
TEST_F(HugeInputTest, ReadFailureStopsAtTheRequest) {
  platform_.files[std::string(DATA_FILE)] = std::string(100, 'a') + ",b";
  platform_.readChunk = 64;
  platform_.failAfter = 64;
  FieldReader reader(platform_, platform_.openForReading(DATA_FILE).handle);
  EXPECT_EQ(stopOf([&] { reader.readTextField(TEST_SITE); }),
            (Failure{FailureKind::DEVICE_IO_ERROR, TEST_SITE}));
}

TEST_F(ReaderTest, CloseReleasesTheFileOnce) {
  FieldReader& reader = open("A,B");
  // Makes sure the file was open at all; otherwise the zero below would prove nothing.
  ASSERT_EQ(platform_.openHandles(), 1u);
  reader.close();
  EXPECT_EQ(platform_.openHandles(), 0u);
  // This call and the destructor run by the reset both come after the release and must leave the
  // count at zero.
  reader.close();
  reader_.reset();
  EXPECT_EQ(platform_.openHandles(), 0u);
}

TEST_F(ReaderTest, DestructorReleasesTheFile) {
  open("A,B");
  reader_.reset();
  EXPECT_EQ(platform_.openHandles(), 0u);
}

// Nothing of "A,B" has been read when the file is closed, yet the reader must act as at the end of
// the data and not deliver leftover bytes.
TEST_F(ReaderTest, RequestAfterCloseStopsAtEnd) {
  FieldReader& reader = open("A,B");
  reader.close();
  EXPECT_TRUE(reader.atEndOfData(TEST_SITE));
  expectStop([&] { reader.readTextField(TEST_SITE); }, "Input past end of file",
             TEST_SITE);
}

}  // namespace
}  // namespace tervix

namespace tervix {
namespace {

// The count of consumed bytes goes only forward, across block joins too.
TEST_F(ReaderTest, CountsTheBytesConsumed) {
  for (std::size_t chunk :
       {std::size_t{1} << 16, std::size_t{1}, std::size_t{3}}) {
    // Names the read size in a failure message, as the same checks run once for each size.
    SCOPED_TRACE(chunk);
    FieldReader& reader = open("COL,X7 ,3\r\nab\x1a", chunk);
    EXPECT_EQ(reader.bytesConsumed(), 0u);
    reader.readTextField(TEST_SITE);
    EXPECT_EQ(reader.bytesConsumed(), 4u);
    reader.readTextField(TEST_SITE);
    // "X7 ," takes four bytes: the blank is trimmed from the text but still consumed.
    EXPECT_EQ(reader.bytesConsumed(), 8u);
    reader.readNumberField(TEST_SITE);
    // The 3, the CR and the LF; with reads of one byte the LF comes in a later block than its CR
    // and must still be counted.
    EXPECT_EQ(reader.bytesConsumed(), 11u);
    reader.readChar(TEST_SITE);
    EXPECT_EQ(reader.bytesConsumed(), 12u);
    EXPECT_FALSE(reader.atEndOfData(TEST_SITE));
    EXPECT_EQ(reader.bytesConsumed(), 12u);
    reader.readLine(TEST_SITE);
    // The line is the single letter b. The end-of-file character that ends it is not consumed, so
    // the count stays at 13 of the 14 bytes.
    EXPECT_EQ(reader.bytesConsumed(), 13u);
    EXPECT_TRUE(reader.atEndOfData(TEST_SITE));
    EXPECT_EQ(reader.bytesConsumed(), 13u);
  }
}

}  // namespace
}  // namespace tervix
