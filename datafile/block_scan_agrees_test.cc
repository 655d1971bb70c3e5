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
#include <gtest/gtest.h>
#include <initializer_list>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "base/stop.h"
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
         {"@12.5", "1@2.5", "12.@5", "123.25@", "1234567@.5", ".1234567@"}) {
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
  EXPECT_GT(readToTheEnd, 1000);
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

}  // namespace
}  // namespace tervix
