// The short cuts give what the general rules give: numberValue's for plain
// decimals, whatever byte follows the number; readNumberField's, which
// converts a plain field while it scans it, whatever ends the field; and
// readTextField's, which delivers a plain text field where it lies.
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "datafile/field_reader.h"
#include "datafile/number_value.h"
#include "platform/memory_platform.h"
#include "tests/run_in_memory.h"
#include "tests/stop_capture.h"

namespace tervix {
namespace {

using namespace std::string_view_literals;

constexpr FailureSite TEST_SITE{0x2B00, 0x0C0E};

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

  MemoryPlatform platform_;
};

TEST_F(FieldShortCut, ByteBehindAPlainDecimalEndsIt) {
  // None of these can continue a number or set a condition on it.
  constexpr std::string_view ENDS[] = {"",  "A", "x", "#", "!", ",",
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
    {"12 5", 125.0},      {"12\t5", 125.0}, {"12\n5", 125.0},
    {"12\r5", 125.0},     {"1.5E2", 150.0}, {"1.5e2", 150.0},
    {"2D1", 20.0},        {"2d-1", 0.2},    {"5%", 5.0},
    {"-7&", -7.0},        {"12 A", 12.0},   {"1.5 #", 1.5},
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

// Reads `bytes` as number fields, each followed by one byte and a text
// field, `blockBytes` at a time, and gives each result as a text (a number
// by its bits). The byte shows exactly where the number field ended.
std::vector<std::string> readFields(MemoryPlatform& platform,
                                    const std::string& bytes,
                                    std::size_t blockBytes,
                                    bool skipNumbers = false) {
  platform.files["DADOS.DAT"] = bytes;
  platform.readChunk = blockBytes;
  FieldReader reader(platform, platform.openForReading("DADOS.DAT").handle);
  std::vector<std::string> results;
  try {
    StopAsValue stopsComeBack;
    while (!reader.atEndOfData(TEST_SITE)) {
      if (skipNumbers) {
        reader.skipNumberField(TEST_SITE);
        results.push_back("skipped");
      } else {
        float value = reader.readNumberField(TEST_SITE);
        results.push_back(std::to_string(std::bit_cast<std::uint32_t>(value)));
      }
      results.emplace_back(1, reader.readChar(TEST_SITE));
      results.emplace_back(reader.readTextField(TEST_SITE));
    }
  } catch (const Stopped& stopped) {
    results.push_back("stop: " + failureReport(stopped.failure));
  }
  return results;
}

TEST_F(FieldShortCut, NumberFieldsReadAsWithTheGeneralScan) {
  // Read in blocks of one byte, no field lies in a block and every one takes
  // the general scan and conversion.
  constexpr std::string_view ENDS[] = {
      ","sv, " ,"sv, "  ,"sv, "\r\n"sv, " \r\n"sv, "\r"sv,  " "sv,
      "  x,"sv, "\n,"sv, "\r\r\n"sv, "A,"sv, "E1,"sv, "\t,"sv, "\0,"sv};
  std::mt19937_64 random(5);
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    std::vector<float> expected;
    while (bytes.size() < 2000) {
      if (random() % 3 == 0) bytes.append(random() % 3, ' ');
      std::string number = plainDecimal(random, 17);
      bytes += number;
      bytes += ENDS[random() % std::size(ENDS)];
      bytes += "T";
      bytes += random() % 2 == 0 ? "," : "\r\n";
    }
    std::vector<std::string> fast = readFields(platform_, bytes, 1 << 16);
    ASSERT_EQ(readFields(platform_, bytes, 1), fast) << visible(bytes);
    ASSERT_EQ(readFields(platform_, bytes, 13), fast) << visible(bytes);
  }
}

TEST_F(FieldShortCut, EveryByteInsideANumberFieldReadsAsWithTheGeneralScan) {
  // Each byte value before the digits, among the whole digits, behind the
  // point and behind the number, so that only digits count as digits. The
  // records behind leave the block room for the short cut.
  constexpr std::string_view ROOM = "0,T\r\n0,T\r\n0,T\r\n0,T\r\n0,T\r\n0,T\r\n";
  int fastRead = 0;
  for (int b = 0; b < 256; ++b) {
    for (std::string_view shape : {"@12.5", "1@2.5", "12.@5", "123.25@",
                                   "1234567@.5", ".1234567@"}) {
      SCOPED_TRACE(std::string(shape) + " with byte " + std::to_string(b));
      std::string bytes(shape);
      bytes[bytes.find('@')] = static_cast<char>(b);
      bytes += ",T\r\n";
      bytes += ROOM;
      std::vector<std::string> fast = readFields(platform_, bytes, 1 << 16);
      ASSERT_EQ(readFields(platform_, bytes, 1), fast);
      if (fast.size() == 21) ++fastRead;
    }
  }
  // Most of them read as seven records to the end.
  EXPECT_GT(fastRead, 1000);
}

// A number field passed over ends where a read one ends, and stops the run
// where a read one stops it, whatever its text: plain ones of every length
// up to beyond the sixteen bytes that are passed over unconverted, and ones
// that fail as singles, as doubles or by their type mark.
TEST_F(FieldShortCut, SkippedNumberFieldsEndAndStopAsReadOnes) {
  constexpr std::string_view FAILING[] = {
      "1E39"sv, "-4E38"sv, "1D400"sv, "3.5%"sv, "70000%"sv, "1.5&"sv,
      "99999999999999999999999999999999999999999"sv, "&H1FFFFFFFF"sv};
  constexpr std::string_view OTHERS[] = {
      "1.2.3"sv, "-."sv, "."sv, "+"sv, "5!"sv, "7#"sv, "\t8"sv, "1 2"sv,
      "1234567890123456"sv, "12345678901234567"sv, "-123456789012345"sv,
      "..............."sv};
  constexpr std::string_view ENDS[] = {","sv, " ,"sv, "\r\n"sv, " \r\n"sv,
                                       "\r"sv, " "sv, "\n,"sv, "\0,"sv};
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
    std::vector<std::string> read = readFields(platform_, bytes, 1 << 16);
    // Each number's bits are the first of its three results.
    for (std::size_t i = 0; i < read.size(); i += 3) {
      if (!read[i].starts_with("stop")) read[i] = "skipped";
    }
    if (read.back().starts_with("stop")) ++stops;
    ASSERT_EQ(readFields(platform_, bytes, 1 << 16, true), read)
        << visible(bytes);
    ASSERT_EQ(readFields(platform_, bytes, 7, true), read) << visible(bytes);
  }
  // Some rounds stop on a failing field, some read to the end.
  EXPECT_GT(stops, 40);
  EXPECT_LT(stops, 360);
}

// Reads `bytes` as text fields, with a single byte after every third one,
// `blockBytes` at a time.
std::vector<std::string> readTexts(MemoryPlatform& platform,
                                   const std::string& bytes,
                                   std::size_t blockBytes) {
  platform.files["DADOS.DAT"] = bytes;
  platform.readChunk = blockBytes;
  FieldReader reader(platform, platform.openForReading("DADOS.DAT").handle);
  std::vector<std::string> results;
  try {
    StopAsValue stopsComeBack;
    for (int i = 0; !reader.atEndOfData(TEST_SITE); ++i) {
      results.emplace_back(reader.readTextField(TEST_SITE));
      if (i % 3 == 2) results.emplace_back(1, reader.readChar(TEST_SITE));
    }
  } catch (const Stopped& stopped) {
    results.push_back("stop: " + failureReport(stopped.failure));
  }
  return results;
}

TEST_F(FieldShortCut, TextFieldsReadAsWithTheGeneralScan) {
  // Mostly plain bytes, with every byte the field rules look at, in fields
  // short and long (the scan takes sixteen bytes at a time).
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
        if (c == '\x1a' && random() % 50 != 0) c = 'e';
        bytes += c;
      }
      bytes += random() % 2 == 0 ? "," : "\r\n";
    }
    std::vector<std::string> fast = readTexts(platform_, bytes, 1 << 16);
    ASSERT_EQ(readTexts(platform_, bytes, 1), fast) << visible(bytes);
    ASSERT_EQ(readTexts(platform_, bytes, 7), fast) << visible(bytes);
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
  platform_.files["DADOS.DAT"] = bytes;
  FieldReader reader(platform_, platform_.openForReading("DADOS.DAT").handle);
  for (const std::string& number : numbers) {
    float value = reader.readNumberField(TEST_SITE);
    float expected = static_cast<float>(correctlyRounded(number));
    ASSERT_EQ(std::bit_cast<std::uint32_t>(value),
              std::bit_cast<std::uint32_t>(expected))
        << number;
  }
  EXPECT_TRUE(reader.atEndOfData(TEST_SITE));
}

// Reads `bytes` as records of a text field and three number fields behind a
// tag, the four found together whenever findPlainFields finds them, and
// gives the text, the bytes consumed after each record and any stop; also
// how many records were read and how many of them found together.
struct GroupResults {
  std::vector<std::string> results;
  int records = 0;
  int found = 0;
};

GroupResults readGroups(MemoryPlatform& platform, const std::string& bytes,
                        bool together) {
  platform.files["DADOS.DAT"] = bytes;
  FieldReader reader(platform, platform.openForReading("DADOS.DAT").handle);
  GroupResults groups;
  try {
    StopAsValue stopsComeBack;
    while (!reader.atEndOfData(TEST_SITE)) {
      groups.results.emplace_back(reader.readTextField(TEST_SITE));
      if (FieldReader::PlainFields fields;
          together && reader.findPlainFields<4>(fields)) {
        groups.results.emplace_back(fields.first);
        reader.passPlainFields(fields);
        ++groups.found;
      } else {
        groups.results.emplace_back(reader.readTextField(TEST_SITE));
        for (int i = 0; i < 3; ++i) reader.readNumberField(TEST_SITE);
      }
      groups.results.push_back(std::to_string(reader.bytesConsumed()));
      ++groups.records;
    }
  } catch (const Stopped& stopped) {
    groups.results.push_back("stop: " + failureReport(stopped.failure));
  }
  return groups;
}

// Fields found together end where reading them one by one ends them, and
// none of them could have stopped the run; any other fields are not found.
TEST_F(FieldShortCut, PlainFieldsFoundTogetherEndAsReadOneByOne) {
  constexpr std::string_view ODD[] = {
      "1E39"sv, "3.5%"sv, "1.5&"sv, "&H1FFFFFFFF"sv, "1 2"sv, " 7"sv,
      "8 "sv, "\t8"sv, "\"4\""sv, "a"sv, ""sv, "12345678901234567"sv,
      "99999999999999999999999999999999999999999"sv, "1\n2"sv, "1\0"sv};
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
    const GroupResults oneByOne = readGroups(platform_, bytes, false);
    const GroupResults together = readGroups(platform_, bytes, true);
    ASSERT_EQ(together.results, oneByOne.results) << visible(bytes);
    found += together.found;
    alone += oneByOne.records - together.found;
  }
  // Many records are found together; those with an odd or a long field,
  // those too long for the window, those at the end of the block and those
  // out of step behind a line end that is no record end are not.
  EXPECT_GT(found, alone);
  EXPECT_GT(alone, 1000);
}

// A record tag of three capital letters and a comma is read as readTextField
// reads it; every other field is left to readTextField.
TEST_F(FieldShortCut, CapitalTagsReadAsTextFields) {
  struct Case {
    std::string_view bytes;
    bool capital;
  };
  constexpr Case CASES[] = {
      {"LAV,1"sv, true},   {"AZB,1"sv, true},   {"lav,1"sv, false},
      {"LaV,1"sv, false},  {"LA,1"sv, false},   {"LAVX,1"sv, false},
      {" LAV,1"sv, false}, {"LAV ,1"sv, false}, {"LAV\r\n1"sv, false},
      {"L\0V,1"sv, false}, {"@[`,1"sv, false},  {"LAV"sv, false},
      {"\"LAV\",1"sv, false}};
  for (const Case& c : CASES) {
    const std::string bytes(c.bytes);
    platform_.files["DADOS.DAT"] = bytes;
    FieldReader reader(platform_,
                       platform_.openForReading("DADOS.DAT").handle);
    // The first block is read when the record loop asks for the end.
    ASSERT_FALSE(reader.atEndOfData(TEST_SITE));
    std::uint32_t letters = 0;
    ASSERT_EQ(reader.readCapitalTag(letters), c.capital) << visible(bytes);
    std::string tag;
    if (c.capital) {
      tag.assign(reinterpret_cast<const char*>(&letters), 3);
    } else {
      ASSERT_EQ(reader.bytesConsumed(), 0u);
      tag = reader.readTextField(TEST_SITE);
    }
    FieldReader general(platform_,
                        platform_.openForReading("DADOS.DAT").handle);
    EXPECT_EQ(tag, general.readTextField(TEST_SITE)) << visible(bytes);
    EXPECT_EQ(reader.bytesConsumed(), general.bytesConsumed())
        << visible(bytes);
    // The same tag again is taken, with its comma, only when it is LAV.
    FieldReader again(platform_,
                      platform_.openForReading("DADOS.DAT").handle);
    ASSERT_FALSE(again.atEndOfData(TEST_SITE));
    const bool lav = bytes.starts_with("LAV,");
    EXPECT_EQ(again.readTagIf('L' | 'A' << 8 | 'V' << 16), lav)
        << visible(bytes);
    EXPECT_EQ(again.bytesConsumed(), lav ? 4u : 0u) << visible(bytes);
  }
  // Every byte in every place of the three: only A to Z make a capital tag.
  for (int place = 0; place < 3; ++place) {
    for (int byte = 0; byte < 256; ++byte) {
      std::string bytes = "KXZ,1";
      bytes[static_cast<std::size_t>(place)] = static_cast<char>(byte);
      platform_.files["DADOS.DAT"] = bytes;
      FieldReader reader(platform_,
                         platform_.openForReading("DADOS.DAT").handle);
      // The end-of-file character first ends the data; the block is read.
      reader.atEndOfData(TEST_SITE);
      std::uint32_t letters = 0;
      EXPECT_EQ(reader.readCapitalTag(letters), byte >= 'A' && byte <= 'Z')
          << place << " " << byte;
    }
  }
}

}  // namespace
}  // namespace tervix
