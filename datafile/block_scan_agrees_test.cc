// Every short cut of the block scan agrees with the reader's general rule.
// One tester runs a script of requests over the same bytes twice: through
// the reader's plain verbs, which take the short cuts wherever they can, and
// by the general rule alone. Both must give the same values, consume the
// same bytes after every request and stop at the same one. The plain
// decimals that numberValue converts in one step are held to the correctly
// rounded value.
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "base/stop.h"
#include "datafile/block_scan.h"
#include "datafile/field_reader.h"
#include "datafile/number_value.h"
#include "platform/memory_platform.h"
#include "tests/run_in_memory.h"
#include "tests/stop_capture.h"

namespace tervix {
namespace {

using namespace std::string_view_literals;

constexpr FailureSite TEST_SITE{0x2B00, 0x0C0E};
constexpr std::size_t WHOLE_BLOCKS = std::size_t{1} << 16;

// A plain decimal of 1 to `maxDigits` digits, a point somewhere or nowhere,
// and a sign now and then.
std::string plainDecimal(std::mt19937_64& random, int maxDigits) {
  int count = 1 + static_cast<int>(random() % static_cast<unsigned>(maxDigits));
  int point = static_cast<int>(random() % static_cast<unsigned>(count + 2));
  std::string text;
  switch (random() % 4) {
    case 0:
      text += '-';
      break;
    case 1:
      text += '+';
      break;
    default:
      break;
  }
  for (int d = 0; d < count; ++d) {
    if (d == point) text += '.';
    // Leading zeros now and then, so that they count among the digits.
    text += static_cast<char>('0' + (random() % 3 == 0 ? 0 : random() % 10));
  }
  if (point == count) text += '.';
  return text;
}

// The correctly rounded double of a plain decimal; a zero has no sign.
double correctlyRounded(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0.0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value == 0.0 ? 0.0 : value;
}

class FieldShortCut : public testing::Test {
 protected:
  StopAsValue stopsComeBack_;
};

TEST_F(FieldShortCut, ByteBehindAPlainDecimalEndsIt) {
  // None of these can continue a number or set a condition on it.
  constexpr std::string_view ENDS[] = {"",  "A", "x", "#",  "!",    ",",
                                       "-", "+", ".", "\"", "\x1a", "Z9"};
  std::mt19937_64 random(11);
  for (int i = 0; i < 100000; ++i) {
    std::string number = plainDecimal(random, 18);
    std::string_view end = ENDS[random() % std::size(ENDS)];
    std::string text = number + std::string(end);
    double value = numberValue(text, TEST_SITE);
    double expected = correctlyRounded(number);
    ASSERT_EQ(value, expected) << text;
    ASSERT_EQ(std::signbit(value), std::signbit(expected)) << text;
  }
}

struct BehindCase {
  std::string_view text;
  double value;
};

// Bytes behind the digits that the number goes on over, or that are type
// marks with a condition: the general rules decide these.
constexpr BehindCase GOES_ON[] = {
    {"12 5", 125.0},
    {"12\t5", 125.0},
    {"12\n5", 125.0},
    {"12\r5", 125.0},
    {"1.5E2", 150.0},
    {"1.5e2", 150.0},
    {"2D1", 20.0},
    {"2d-1", 0.2},
    {"5%", 5.0},
    {"-7&", -7.0},
    {"12 A", 12.0},
    {"1.5 #", 1.5},
    {"1234567890123456", 1234567890123456.0},
    {"0000000000000001.5", 1.5},
};

TEST_F(FieldShortCut, NumberThatGoesOnTakesTheGeneralRules) {
  for (const BehindCase& c : GOES_ON) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(numberValue(c.text, TEST_SITE), c.value);
  }
}

TEST_F(FieldShortCut, TypeMarkBehindAPointStillFails) {
  EXPECT_EQ(stopMessageOf([&] { numberValue("5.5%", TEST_SITE); }),
            "Type mismatch");
}

// The tester. A script is a string of requests, made again and again until
// the data ends or a request stops the run:
//   T a text field          N a number field      S a number field passed
//   C readChar              L readLine              over (skipNumberField)
//   A a record tag: readCapitalTag, else a text field
//   I the tag LAV: readTagIf, else a text field
//   2, 4, 0: a text field and 1, 3 or 9 number fields behind it, found
//      together (findPlainFields), else read one by one.
// By the general rule alone, a tag is a text field, a number passed over is
// read, and a group is read one by one.
enum class Path { SHORT_CUTS, GENERAL_RULE };

struct ScriptRun {
  // Per request, what it gave and the bytes consumed after it.
  std::vector<std::string> results;
  std::string stop;  // the report of the stop, if any
  int tries = 0;     // the tag and group requests
  int taken = 0;     // of them, those a short cut took
};

constexpr std::uint32_t LAV = 'L' | 'A' << 8 | 'V' << 16;

std::string request(FieldReader& reader, char code, Path path, ScriptRun& run);

template <int COUNT>
std::string fieldGroup(FieldReader& reader, Path path, ScriptRun& run) {
  ++run.tries;
  if (FieldReader::PlainFields fields;
      path == Path::SHORT_CUTS && reader.findPlainFields<COUNT>(fields)) {
    ++run.taken;
    reader.passPlainFields(fields);
    return std::string(fields.first);
  }
  std::string first = request(reader, 'T', path, run);
  for (int i = 1; i < COUNT; ++i) request(reader, 'N', path, run);
  return first;
}

std::string request(FieldReader& reader, char code, Path path, ScriptRun& run) {
  const bool shortCuts = path == Path::SHORT_CUTS;
  switch (code) {
    case 'T':
      return std::string(shortCuts ? reader.readTextField(TEST_SITE)
                                   : reader.readTextFieldByRule(TEST_SITE));
    case 'N':
      return std::to_string(std::bit_cast<std::uint32_t>(
          shortCuts ? reader.readNumberField(TEST_SITE)
                    : reader.readNumberFieldByRule(TEST_SITE)));
    case 'S':
      if (shortCuts) {
        reader.skipNumberField(TEST_SITE);
      } else {
        reader.readNumberFieldByRule(TEST_SITE);
      }
      return "passed over";
    case 'C':
      return std::string(1, reader.readChar(TEST_SITE));
    case 'L':
      return std::string(reader.readLine(TEST_SITE));
    case 'A':
      ++run.tries;
      if (std::uint32_t letters; shortCuts && reader.readCapitalTag(letters)) {
        ++run.taken;
        return std::string(reinterpret_cast<const char*>(&letters), 3);
      }
      return request(reader, 'T', path, run);
    case 'I':
      ++run.tries;
      if (shortCuts && reader.readTagIf(LAV)) {
        ++run.taken;
        return "LAV";
      }
      return request(reader, 'T', path, run);
    case '2':
      return fieldGroup<2>(reader, path, run);
    case '4':
      return fieldGroup<4>(reader, path, run);
    case '0':
      return fieldGroup<10>(reader, path, run);
  }
  ADD_FAILURE() << "no request " << code;
  return {};
}

ScriptRun runScript(Path path, const std::string& bytes,
                    std::string_view script, std::size_t readChunk) {
  MemoryPlatform platform;
  platform.files["DADOS.DAT"] = bytes;
  platform.readChunk = readChunk;
  FieldReader reader(platform, platform.openForReading("DADOS.DAT").handle);
  ScriptRun run;
  try {
    StopAsValue stopsComeBack;
    while (!reader.atEndOfData(TEST_SITE)) {
      for (char code : script) {
        std::string result = request(reader, code, path, run);
        result += " @" + std::to_string(reader.bytesConsumed());
        run.results.push_back(std::move(result));
      }
    }
  } catch (const Stopped& stopped) {
    run.stop = failureReport(stopped.failure);
  }
  return run;
}

// The script by the general rule in whole blocks is the reference; through
// the short cuts, read in pieces of each size given, it must run just the
// same. `shortCutRun` gets the run in pieces of the first size.
::testing::AssertionResult shortCutsAgree(
    const std::string& bytes, std::string_view script,
    std::initializer_list<std::size_t> readChunks = {WHOLE_BLOCKS},
    ScriptRun* shortCutRun = nullptr) {
  const ScriptRun reference =
      runScript(Path::GENERAL_RULE, bytes, script, WHOLE_BLOCKS);
  bool first = true;
  for (std::size_t chunk : readChunks) {
    ScriptRun run = runScript(Path::SHORT_CUTS, bytes, script, chunk);
    if (run.results != reference.results || run.stop != reference.stop) {
      std::size_t i = 0;
      while (i < run.results.size() && i < reference.results.size() &&
             run.results[i] == reference.results[i]) {
        ++i;
      }
      auto at = [i](const ScriptRun& r) {
        return i < r.results.size() ? visible(r.results[i])
                                    : "(none; stop: " + r.stop + ")";
      };
      return ::testing::AssertionFailure()
             << "script " << script << " in reads of " << chunk
             << " bytes, request " << i << ": the short cuts give " << at(run)
             << ", the general rule " << at(reference) << "; bytes "
             << visible(bytes);
    }
    if (first && shortCutRun != nullptr) *shortCutRun = std::move(run);
    first = false;
  }
  return ::testing::AssertionSuccess();
}

// Every request in any order over bytes of every kind the field rules look
// at: each short cut meets the others' leftovers, block joins and the end
// of the data.
TEST_F(FieldShortCut, AnyRequestsOverAnyBytesReadAsByTheGeneralRule) {
  constexpr std::string_view ALPHABET = "LAV7.-+  ,,,\"\r\r\n\n\t1E%\0\x1a"sv;
  constexpr std::string_view REQUESTS = "TNSCLAI240";
  std::mt19937 random(17);
  int tries = 0;
  int taken = 0;
  for (int round = 0; round < 2000; ++round) {
    std::string bytes;
    const std::size_t length = random() % 160;
    for (std::size_t i = 0; i < length; ++i) {
      // Plain fields mostly, and the end-of-file byte only now and then.
      if (random() % 3 == 0) {
        bytes += "LAV,12.5,-3,7\r\n";
        continue;
      }
      char c = ALPHABET[random() % ALPHABET.size()];
      if (c == END_OF_FILE_BYTE && random() % 8 != 0) c = '5';
      bytes += c;
    }
    std::string script;
    for (int i = 0; i < 12; ++i) {
      script += REQUESTS[random() % REQUESTS.size()];
    }
    ScriptRun run;
    ASSERT_TRUE(shortCutsAgree(bytes, script, {WHOLE_BLOCKS, 1, 7}, &run));
    tries += run.tries;
    taken += run.taken;
  }
  // The tag and group short cuts take some of the requests, not all.
  EXPECT_GT(taken, 2000);
  EXPECT_GT(tries - taken, 2000);
}

TEST_F(FieldShortCut, NumberFieldsReadAsByTheGeneralRule) {
  // Read in blocks of one byte, no field lies in a block and every one takes
  // the general scan and conversion.
  constexpr std::string_view ENDS[] = {
      ","sv,    " ,"sv,  "  ,"sv,    "\r\n"sv, " \r\n"sv, "\r"sv,  " "sv,
      "  x,"sv, "\n,"sv, "\r\r\n"sv, "A,"sv,   "E1,"sv,   "\t,"sv, "\0,"sv};
  std::mt19937_64 random(5);
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    while (bytes.size() < 2000) {
      if (random() % 3 == 0) bytes.append(random() % 3, ' ');
      bytes += plainDecimal(random, 17);
      bytes += ENDS[random() % std::size(ENDS)];
      bytes += "T";
      bytes += random() % 2 == 0 ? "," : "\r\n";
    }
    ASSERT_TRUE(shortCutsAgree(bytes, "NCT", {WHOLE_BLOCKS, 1, 13}));
  }
}

TEST_F(FieldShortCut, EveryByteInsideANumberFieldReadsAsByTheGeneralRule) {
  // Each byte value before the digits, among the whole digits, behind the
  // point and behind the number, so that only digits count as digits. The
  // records behind leave the block room for the short cut.
  constexpr std::string_view ROOM =
      "0,T\r\n0,T\r\n0,T\r\n0,T\r\n0,T\r\n0,T\r\n";
  int readToTheEnd = 0;
  for (int b = 0; b < 256; ++b) {
    for (std::string_view shape :
         {"@12.5", "1@2.5", "12.@5", "123.25@", "1234567@.5", ".1234567@",
          "1.5@2", "1.5E@2", "1.5e-@3", "2.5D+3@", "@.5d-3", "7E1@2"}) {
      SCOPED_TRACE(std::string(shape) + " with byte " + std::to_string(b));
      std::string bytes(shape);
      bytes[bytes.find('@')] = static_cast<char>(b);
      bytes += ",T\r\n";
      bytes += ROOM;
      ScriptRun run;
      ASSERT_TRUE(shortCutsAgree(bytes, "NCT", {WHOLE_BLOCKS, 1}, &run));
      if (run.results.size() == 21 && run.stop.empty()) ++readToTheEnd;
    }
  }
  // Most of them read as seven records to the end.
  EXPECT_GT(readToTheEnd, 2000);
}

// A number field passed over ends where a read one ends, and stops the run
// where a read one stops it, whatever its text: plain ones of every length
// up to beyond the sixteen bytes that are passed over unconverted, and ones
// that fail as singles, as doubles or by their type mark.
TEST_F(FieldShortCut, SkippedNumberFieldsEndAndStopAsReadOnes) {
  constexpr std::string_view FAILING[] = {
      "1E39"sv,
      "-4E38"sv,
      "1D400"sv,
      "3.5%"sv,
      "70000%"sv,
      "1.5&"sv,
      "99999999999999999999999999999999999999999"sv,
      "&H1FFFFFFFF"sv};
  constexpr std::string_view OTHERS[] = {"1.2.3"sv,
                                         "-."sv,
                                         "."sv,
                                         "+"sv,
                                         "5!"sv,
                                         "7#"sv,
                                         "\t8"sv,
                                         "1 2"sv,
                                         "1234567890123456"sv,
                                         "12345678901234567"sv,
                                         "-123456789012345"sv,
                                         "..............."sv};
  constexpr std::string_view ENDS[] = {","sv,  " ,"sv, "\r\n"sv, " \r\n"sv,
                                       "\r"sv, " "sv,  "\n,"sv,  "\0,"sv};
  std::mt19937_64 random(11);
  int stops = 0;
  for (int round = 0; round < 400; ++round) {
    std::string bytes;
    while (bytes.size() < 600) {
      if (random() % 4 == 0) bytes.append(random() % 3, ' ');
      switch (random() % 8) {
        case 0:
          bytes += OTHERS[random() % std::size(OTHERS)];
          break;
        case 1:
          if (random() % 8 == 0) {
            bytes += FAILING[random() % std::size(FAILING)];
            break;
          }
          [[fallthrough]];
        default:
          bytes += plainDecimal(random, 18);
      }
      bytes += ENDS[random() % std::size(ENDS)];
      bytes += "T";
      bytes += random() % 2 == 0 ? "," : "\r\n";
    }
    ScriptRun run;
    ASSERT_TRUE(shortCutsAgree(bytes, "SCT", {WHOLE_BLOCKS, 7}, &run));
    if (!run.stop.empty()) ++stops;
  }
  // Some rounds stop on a failing field, some read to the end.
  EXPECT_GT(stops, 40);
  EXPECT_LT(stops, 360);
}

TEST_F(FieldShortCut, TextFieldsReadAsByTheGeneralRule) {
  // Mostly plain bytes, with every byte the field rules look at, in fields
  // short and long (the scan takes sixteen bytes at a time), and a single
  // byte after every third field.
  constexpr std::string_view PLAIN = "abcXYZ019-.;";
  constexpr std::string_view SPECIAL = " \t\"\r\n\0\x1a,,,,\r\n"sv;
  std::mt19937_64 random(9);
  for (int round = 0; round < 400; ++round) {
    std::string bytes;
    while (bytes.size() < 3000) {
      std::size_t length = random() % 8 == 0 ? random() % 200 : random() % 24;
      for (std::size_t i = 0; i < length; ++i) {
        bool special = random() % 10 == 0;
        std::string_view from = special ? SPECIAL : PLAIN;
        // The end-of-file character only now and then.
        char c = from[random() % from.size()];
        if (c == END_OF_FILE_BYTE && random() % 50 != 0) c = 'e';
        bytes += c;
      }
      bytes += random() % 2 == 0 ? "," : "\r\n";
    }
    ASSERT_TRUE(shortCutsAgree(bytes, "TTTC", {WHOLE_BLOCKS, 1, 7}));
  }
}

TEST_F(FieldShortCut, PlainNumberFieldIsTheRoundedDecimal) {
  std::mt19937_64 random(3);
  std::string bytes;
  std::vector<std::string> numbers;
  for (int i = 0; i < 20000; ++i) {
    numbers.push_back(plainDecimal(random, 15));
    bytes += numbers.back() + (i % 2 == 0 ? "," : "\r\n");
  }
  MemoryPlatform platform;
  platform.files["DADOS.DAT"] = bytes;
  FieldReader reader(platform, platform.openForReading("DADOS.DAT").handle);
  for (const std::string& number : numbers) {
    float value = reader.readNumberField(TEST_SITE);
    float expected = static_cast<float>(correctlyRounded(number));
    ASSERT_EQ(std::bit_cast<std::uint32_t>(value),
              std::bit_cast<std::uint32_t>(expected))
        << number;
  }
  EXPECT_TRUE(reader.atEndOfData(TEST_SITE));
  EXPECT_TRUE(shortCutsAgree(bytes, "N"));
}

// Fields found together end where reading them one by one ends them, and
// none of them could have stopped the run; any other fields are not found.
TEST_F(FieldShortCut, PlainFieldsFoundTogetherEndAsReadOneByOne) {
  constexpr std::string_view ODD[] = {
      "1E39"sv,
      "3.5%"sv,
      "1.5&"sv,
      "&H1FFFFFFFF"sv,
      "1 2"sv,
      " 7"sv,
      "8 "sv,
      "\t8"sv,
      "\"4\""sv,
      "a"sv,
      ""sv,
      "12345678901234567"sv,
      "99999999999999999999999999999999999999999"sv,
      "1\n2"sv,
      "1\0"sv};
  constexpr std::string_view ENDS[] = {"\r\n"sv, "\r"sv, ","sv, " \r\n"sv,
                                       "\n"sv};
  std::mt19937_64 random(23);
  int found = 0;
  int alone = 0;
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    while (bytes.size() < 3000) {
      bytes += "LAV,";
      for (int field = 0; field < 4; ++field) {
        if (field != 0) bytes += ',';
        if (random() % 100 == 0) {
          bytes += ODD[random() % std::size(ODD)];
        } else {
          // Mostly short, now and then beyond the sixteen bytes a field
          // found together may have.
          bytes += plainDecimal(random, random() % 16 != 0 ? 8 : 16);
        }
      }
      bytes += random() % 16 == 0 ? ENDS[random() % std::size(ENDS)] : "\r\n";
    }
    ScriptRun run;
    ASSERT_TRUE(shortCutsAgree(bytes, "T4", {WHOLE_BLOCKS}, &run));
    found += run.taken;
    alone += run.tries - run.taken;
  }
  // Many records are found together; those with an odd or a long field,
  // those too long for the window, those at the end of the block and those
  // out of step behind a line end that is no record end are not.
  EXPECT_GT(found, alone);
  EXPECT_GT(alone, 1000);
}

// A record tag of three capital letters and a comma is read as a text field
// is read; every other field is left to readTextField. The tag LAV is taken
// as such only when it is there.
TEST_F(FieldShortCut, CapitalTagsReadAsTextFields) {
  struct Case {
    std::string_view bytes;
    bool capital;
  };
  constexpr Case CASES[] = {
      {"LAV,1"sv, true},     {"AZB,1"sv, true},   {"lav,1"sv, false},
      {"LaV,1"sv, false},    {"LA,1"sv, false},   {"LAVX,1"sv, false},
      {" LAV,1"sv, false},   {"LAV ,1"sv, false}, {"LAV\r\n1"sv, false},
      {"L\0V,1"sv, false},   {"@[`,1"sv, false},  {"LAV"sv, false},
      {"\"LAV\",1"sv, false}};
  for (const Case& c : CASES) {
    const std::string bytes(c.bytes);
    SCOPED_TRACE(visible(bytes));
    ScriptRun run;
    ASSERT_TRUE(shortCutsAgree(bytes, "A", {WHOLE_BLOCKS}, &run));
    EXPECT_EQ(run.taken, c.capital ? 1 : 0);
    ASSERT_TRUE(shortCutsAgree(bytes, "I", {WHOLE_BLOCKS}, &run));
    EXPECT_EQ(run.taken, bytes.starts_with("LAV,") ? 1 : 0);
  }
  // Every byte in every place of the three: only A to Z make a capital tag.
  for (int place = 0; place < 3; ++place) {
    for (int byte = 0; byte < 256; ++byte) {
      SCOPED_TRACE(std::to_string(place) + " " + std::to_string(byte));
      std::string bytes = "KXZ,1";
      bytes[static_cast<std::size_t>(place)] = static_cast<char>(byte);
      ScriptRun run;
      ASSERT_TRUE(shortCutsAgree(bytes, "A", {WHOLE_BLOCKS}, &run));
      EXPECT_EQ(run.taken, byte >= 'A' && byte <= 'Z' ? 1 : 0);
    }
  }
}

// Number fields with an exponent. The short cut takes a mantissa of up to
// seven digits either side of the point and a power of ten within 10^22
// either way; the tests go to the digits and powers just past it.

// The correctly rounded single of a decimal text in exponent form, by way
// of its correctly rounded double, as every number field is stored; a zero
// has no sign.
float correctlyRoundedSingle(std::string_view text) {
  std::string decimal(text.starts_with('+') ? text.substr(1) : text);
  for (char& c : decimal) {
    if (c == 'D' || c == 'd') c = 'e';
  }
  double value = 0.0;
  std::from_chars(decimal.data(), decimal.data() + decimal.size(), value);
  return value == 0.0 ? 0.0f : static_cast<float>(value);
}

// What the two short cuts took of the number fields held to the rule.
struct ShortCutTally {
  int fields = 0;
  int read = 0;     // by readPlainNumber
  int skipped = 0;  // by skipPlainNumber
};

// Reads every number field of `bytes` (at most one block) by the general
// rule and tries readPlainNumber and skipPlainNumber where each field
// begins. A field a short cut takes must be one the rule reads without
// stopping, end where the rule ends it, and (read) give the rule's single
// bit for bit, which is also the correctly rounded one; a field it declines
// must leave the position as it was.
::testing::AssertionResult plainNumbersAgree(const std::string& bytes,
                                             ShortCutTally& tally) {
  if (bytes.size() > BlockScan::BLOCK_SIZE) {
    return ::testing::AssertionFailure() << "more than one block";
  }
  MemoryPlatform platform;
  platform.files["DADOS.DAT"] = bytes;
  FieldReader rule(platform, platform.openForReading("DADOS.DAT").handle);
  BlockScan reading;
  BlockScan skipping;
  for (BlockScan* block : {&reading, &skipping}) {
    std::memcpy(block->space(), bytes.data(), bytes.size());
    block->load(bytes.size());
  }
  while (!rule.atEndOfData(TEST_SITE)) {
    const std::uint64_t start = rule.bytesConsumed();
    std::optional<float> expected;
    try {
      expected = rule.readNumberFieldByRule(TEST_SITE);
    } catch (const Stopped&) {
      // A stop comes after the field is scanned: the rule goes on behind.
    }
    const std::uint64_t end = rule.bytesConsumed();
    ++tally.fields;
    std::string_view text(bytes);
    text = text.substr(text.find_first_not_of(' ', start));
    text = text.substr(0, text.find_first_of(", \r\n"));
    auto failure = [&](std::string_view what) {
      return ::testing::AssertionFailure()
             << what << " at byte " << start << ", field " << visible(text)
             << ", the rule ending at " << end
             << (expected ? "" : " with a stop");
    };
    if (float value; reading.readPlainNumber(value)) {
      ++tally.read;
      if (!expected) return failure("read a field that stops the rule");
      if (reading.bytesConsumed() != end) return failure("read to elsewhere");
      if (std::bit_cast<std::uint32_t>(value) !=
          std::bit_cast<std::uint32_t>(*expected)) {
        return failure("read another value");
      }
      if (std::bit_cast<std::uint32_t>(value) !=
          std::bit_cast<std::uint32_t>(correctlyRoundedSingle(text))) {
        return failure("read a value that is not the rounded decimal");
      }
    } else if (reading.bytesConsumed() != start) {
      return failure("declined to read, but consumed");
    }
    if (skipping.skipPlainNumber()) {
      ++tally.skipped;
      if (!expected) return failure("passed over a field that stops the rule");
      if (skipping.bytesConsumed() != end) {
        return failure("passed over to elsewhere");
      }
    } else if (skipping.bytesConsumed() != start) {
      return failure("declined to pass over, but consumed");
    }
    // Both go on where the rule goes on.
    while (reading.bytesConsumed() < end) reading.advance();
    while (skipping.bytesConsumed() < end) skipping.advance();
  }
  return ::testing::AssertionSuccess();
}

// Records behind a field, so that the block has room for the short cut.
constexpr std::string_view ROOM_BEHIND =
    "0,T\r\n0,T\r\n0,T\r\n0,T\r\n0,T\r\n0,T\r\n";

struct ExponentFieldCase {
  std::string_view name;
  std::string_view bytes;  // the field and its end
  bool taken;              // by both short cuts
};

constexpr ExponentFieldCase EXPONENT_FIELDS[] = {
    {"CapitalE", "1.5E2,", true},
    {"SmallE", "1.5e2,", true},
    {"CapitalD", "1.5D2,", true},
    {"SmallD", "1.5d2,", true},
    {"PlusExponent", "2.5E+3,", true},
    {"MinusExponent", "2.5E-3,", true},
    {"NegativeNumber", "-7.25e1,", true},
    {"PlusNumber", "+7.25e1,", true},
    {"PointBeforeLetter", "1.E2,", true},
    {"NoWholeDigits", ".5e-3,", true},
    {"NegativeZeroIsZero", "-0E3,", true},
    {"ZerosWithPoint", "-0.000e5,", true},
    {"ExponentZero", "3E0,", true},
    {"MinusExponentZero", "3E-0,", true},
    {"ThreeExponentDigits", "1E022,", true},
    {"PowerPlus22", "1E22,", true},
    {"PowerMinus22", "1E-22,", true},
    {"FractionBringsPowerToPlus22", "1234567.1234567E29,", true},
    {"FractionBringsPowerToMinus22", ".1234567E-15,", true},
    {"LargestTaken", "-9999999.9999999D+29,", true},
    {"SmallestTaken", "+.0000001e-15,", true},
    {"EndsAtCrLf", "1E5\r\n", true},
    {"EndsAtCr", "1E5\r", true},
    {"EndsAtBlank", "1E5 ", true},
    {"EndsAtBlanksAndComma", "1E5  ,", true},
    {"EndsAtBlanksAndCrLf", "1E5  \r\n", true},
    {"BlanksInFront", "   -1E5,", true},
    {"PowerPlus23", "1E23,", false},
    {"PowerMinus23", "1E-23,", false},
    {"FractionBringsPowerToPlus23", "1234567.1234567E30,", false},
    {"FractionBringsPowerToMinus23", ".1234567E-16,", false},
    {"ZeroPastThePower", "0E99,", false},
    {"LetterWithoutDigits", "1E,", false},
    {"SignWithoutDigits", "1E+,", false},
    {"NoMantissaDigits", "E5,", false},
    {"PointWithoutDigits", ".E5,", false},
    {"SignAndLetterOnly", "-E5,", false},
    {"FourExponentDigits", "1E0022,", false},
    {"EightWholeDigits", "12345678E1,", false},
    {"EightFractionDigits", ".12345678E1,", false},
    {"HashMarkBehind", "1E5#,", false},
    {"BangMarkBehind", "1E5!,", false},
    {"PercentMarkBehind", "1E5%,", false},
    {"AmpersandMarkBehind", "1E5&,", false},
    {"TabInsideExponent", "1E\t5,", false},
    {"LfInsideExponent", "1E5\n5,", false},
    {"NulInsideExponent",
     "1E\0"
     "5,",
     false},
    {"BlankEndsTheFieldBeforeTheLetter", "1 E5,", true},
    {"PointBehindExponent", "1E5.5,", false},
    {"SecondLetter", "1E5E5,", false},
    {"TwoSigns", "1E+-5,", false},
    {"OtherLetter", "1F5,", false},
    {"QuoteBehind", "1E5\",", false},
    {"BeyondSingle", "4E38,", false},
    {"BeyondDouble", "1D400,", false},
    {"FarBelow", "1E-50,", false},
    {"EndOfFileByteBehind", "1E5\x1a", false},
};

// A case shows as its name when a test fails.
void PrintTo(const ExponentFieldCase& c, std::ostream* out) { *out << c.name; }

class ExponentField : public testing::TestWithParam<ExponentFieldCase> {
 protected:
  StopAsValue stopsComeBack_;
};

TEST_P(ExponentField, IsTakenOrLeftAndReadsAsByTheGeneralRule) {
  const ExponentFieldCase& c = GetParam();
  const std::string bytes =
      std::string(c.bytes) + "T\r\n" + std::string(ROOM_BEHIND);
  BlockScan block;
  std::memcpy(block.space(), bytes.data(), bytes.size());
  block.load(bytes.size());
  float value;
  EXPECT_EQ(block.readPlainNumber(value), c.taken);
  block.load(bytes.size());
  EXPECT_EQ(block.skipPlainNumber(), c.taken);
  ShortCutTally tally;
  EXPECT_TRUE(plainNumbersAgree(bytes, tally));
  // Through the reader's verbs, in whole blocks and in pieces that cut the
  // field.
  EXPECT_TRUE(shortCutsAgree(bytes, "NT", {WHOLE_BLOCKS, 1, 7}));
  EXPECT_TRUE(shortCutsAgree(bytes, "ST", {WHOLE_BLOCKS, 1, 7}));
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ExponentField, testing::ValuesIn(EXPONENT_FIELDS),
    [](const testing::TestParamInfo<ExponentFieldCase>& param) {
      return std::string(param.param.name);
    });

// Every shape at the limits: a sign or none, zero to eight digits either
// side of the point or no point, every letter and exponent sign, exponents
// around the powers 22 and 23 with and without leading zeros, and mantissas
// of nines, of a one and zeros, and of zeros alone.
TEST_F(FieldShortCut, ExponentFieldsAtTheLimitsReadAsByTheGeneralRule) {
  constexpr std::string_view SIGNS[] = {"", "-", "+"};
  constexpr std::string_view LETTERS[] = {"E", "e", "D", "d"};
  constexpr std::string_view EXPONENTS[] = {
      "", "0", "7", "09", "15", "22", "23", "29", "30", "022", "023", "0007"};
  constexpr char FILLS[] = {'9', '1', '0'};
  constexpr std::string_view ENDS[] = {","sv, "\r\n"sv, " ,"sv, " "sv};
  ShortCutTally tally;
  std::string bytes;
  int field = 0;
  auto check = [&] {
    bytes += ROOM_BEHIND;
    ASSERT_TRUE(plainNumbersAgree(bytes, tally));
    bytes.clear();
  };
  for (std::string_view sign : SIGNS) {
    for (int whole = 0; whole <= 8; ++whole) {
      // -1: no point.
      for (int fraction = -1; fraction <= 8; ++fraction) {
        for (std::string_view letter : LETTERS) {
          for (std::string_view exponentSign : SIGNS) {
            for (std::string_view exponent : EXPONENTS) {
              for (char fill : FILLS) {
                std::string mantissa;
                const int digits = whole + (fraction < 0 ? 0 : fraction);
                for (int d = 0; d < digits; ++d) {
                  mantissa += fill == '1' && d != 0 ? '0' : fill;
                }
                if (fraction >= 0) {
                  mantissa.insert(static_cast<std::size_t>(whole), ".");
                }
                bytes += std::string(sign) + mantissa + std::string(letter) +
                         std::string(exponentSign) + std::string(exponent) +
                         std::string(ENDS[field++ % std::size(ENDS)]);
                if (bytes.size() > 60000) check();
              }
            }
          }
        }
      }
    }
  }
  check();
  // Every shape once (9 * 10 * 3 * 4 * 12 * 3 * 3); a good share of them
  // taken, and many left to the rule.
  EXPECT_GE(tally.fields, 116640);
  EXPECT_GT(tally.read, 10000);
  EXPECT_GT(tally.fields - tally.read, 50000);
  EXPECT_EQ(tally.skipped, tally.read);
}

// A number field in exponent form around the short cut's limits: up to
// eight digits either side of an optional point, every letter, signs or
// none, and exponents of none to four digits that mostly put the power of
// ten near 10^22 or 10^-22. Its value stays inside the single range: below
// 10^8 before the exponent, and the exponent at most 30.
std::string exponentNumber(std::mt19937_64& random) {
  constexpr std::string_view SIGNS[] = {"", "", "-", "+"};
  constexpr char LETTERS[] = {'E', 'e', 'D', 'd'};
  std::string text(SIGNS[random() % std::size(SIGNS)]);
  const int whole = static_cast<int>(random() % 9);
  const int fraction = static_cast<int>(random() % 10) - 1;  // -1: no point
  for (int d = 0; d < whole; ++d) {
    text += static_cast<char>('0' + (random() % 4 == 0 ? 0 : random() % 10));
  }
  if (fraction >= 0) text += '.';
  for (int d = 0; d < fraction; ++d) {
    text += static_cast<char>('0' + (random() % 4 == 0 ? 0 : random() % 10));
  }
  text += LETTERS[random() % std::size(LETTERS)];
  const int power = static_cast<int>(random() % 51) - 25;
  int exponent = power + (fraction < 0 ? 0 : fraction);
  if (random() % 16 == 0) exponent = -static_cast<int>(random() % 1000);
  if (exponent > 30) exponent = 30;
  if (exponent < 0) {
    text += '-';
  } else if (random() % 3 == 0) {
    text += random() % 4 == 0 ? '-' : '+';
  }
  if (random() % 32 == 0) return text;  // no exponent digits
  std::string digits = std::to_string(std::abs(exponent));
  const std::size_t width = 1 + random() % 4;
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return text + digits;
}

// A few million fields, a block at a time.
TEST_F(FieldShortCut, RandomExponentFieldsReadAsByTheGeneralRule) {
  constexpr std::string_view ENDS[] = {
      ","sv,   ","sv,   ","sv,   ","sv,     "\r\n"sv, "\r\n"sv,
      " "sv,   " ,"sv,  "\r"sv,  " \r\n"sv, "#,"sv,   "!,"sv,
      "\t,"sv, "\n,"sv, ".5,"sv, "E1,"sv,   "\0,"sv};
  std::mt19937_64 random(29);
  ShortCutTally tally;
  while (tally.fields < 3000000) {
    std::string bytes;
    while (bytes.size() < 60000) {
      if (random() % 8 == 0) bytes.append(1 + random() % 2, ' ');
      bytes += exponentNumber(random);
      bytes += ENDS[random() % std::size(ENDS)];
    }
    bytes += ROOM_BEHIND;
    ASSERT_TRUE(plainNumbersAgree(bytes, tally));
  }
  EXPECT_GT(tally.read, tally.fields / 5);
  EXPECT_GT(tally.fields - tally.read, tally.fields / 5);
  EXPECT_EQ(tally.skipped, tally.read);
}

// Exponent fields cut by block joins and at the end of the data, among
// fields that stop the run, through the reader's verbs.
TEST_F(FieldShortCut, ExponentFieldsAcrossBlockJoinsReadAsByTheGeneralRule) {
  constexpr std::string_view FAILING[] = {"1E39"sv, "-4d38"sv, "1D400"sv,
                                          "1.5E2%"sv, "2e1&"sv};
  constexpr std::string_view ENDS[] = {","sv,     " ,"sv,  "\r\n"sv,
                                       " \r\n"sv, "\r"sv,  " "sv,
                                       "\n,"sv,   "\0,"sv, "\t,"sv};
  std::mt19937_64 random(31);
  int stops = 0;
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    while (bytes.size() < 400) {
      if (random() % 4 == 0) bytes.append(random() % 3, ' ');
      bytes += random() % 40 == 0 ? std::string(FAILING[random() % 5])
                                  : exponentNumber(random);
      bytes += ENDS[random() % std::size(ENDS)];
      bytes += "T";
      bytes += random() % 2 == 0 ? "," : "\r\n";
    }
    // Now and then the data ends right behind a field.
    if (round % 4 == 0) bytes += exponentNumber(random);
    ScriptRun run;
    ASSERT_TRUE(shortCutsAgree(bytes, "NCT", {WHOLE_BLOCKS, 1, 13}, &run));
    ASSERT_TRUE(shortCutsAgree(bytes, "SCT", {WHOLE_BLOCKS, 7, 29}));
    if (!run.stop.empty()) ++stops;
  }
  // Some rounds stop on a failing field, some read to the end.
  EXPECT_GT(stops, 30);
  EXPECT_LT(stops, 270);
}

}  // namespace
}  // namespace tervix
