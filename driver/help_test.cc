/*
 * Holds the help text to its promises and checks when the program shows it. Some tests run the
 * program in memory with a question as the tail, alone or beside another word; the others read
 * helpText() directly. The option words are taken from USAGE_LINE rather than listed again here,
 * so the usage line and the help cannot drift apart unnoticed.
 */
#include "driver/help.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

#include "driver/command_line.h"
#include "tests/run_in_memory.h"

namespace tervix {
namespace {

TEST(Help, HelpAndHAloneWriteTheHelpAndTouchNoFile) {
  for (std::string_view tail : {"--help", "-h"}) {
    SCOPED_TRACE(tail);
    MemoryPlatform platform;
    RunOutcome outcome = runOn(platform, tail);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.console, helpText());
    EXPECT_TRUE(platform.files.empty());
  }
}

TEST(Help, CapitalVAloneIsTheVersion) {
  MemoryPlatform platform;
  RunOutcome outcome = runOn(platform, "-V");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.console, "TERVIX " TERVIX_VERSION "\r\n");
  EXPECT_TRUE(platform.files.empty());
}

TEST(Help, AmongOtherWordsTheQuestionsAreNames) {
  // "-V DADOS.DAT" writes its listing into the file -V.
  RunOutcome outcome = runInMemory("-V DADOS.DAT", "COL,A,1,T\r\n");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.listing, "\"COLECAO\" \"A\" \"T\"\r\n");
}

// The bracketed words of the usage line, the words the listers look for.
std::vector<std::string> usageOptionWords() {
  std::vector<std::string> words;
  for (std::size_t open = USAGE_LINE.find('['); open != std::string_view::npos;
       open = USAGE_LINE.find('[', open + 1)) {
    std::size_t close = USAGE_LINE.find(']', open);
    // For "[SIT]" with open at 0 and close at 4, this takes 3 characters from position 1.
    words.emplace_back(USAGE_LINE.substr(open + 1, close - open - 1));
  }
  return words;
}

TEST(Help, EveryOptionWordOfTheUsageLineHasALineOfItsOwn) {
  std::vector<std::string> words = usageOptionWords();
  // Without this count, a usage line with no brackets would leave the loop below nothing to check,
  // and the test would pass.
  ASSERT_EQ(words.size(), 10u);
  std::string_view help = helpText();
  for (const std::string& word : words) {
    // The line end and the blanks tie the match to the start of an entry, so CIL named within
    // AMO's description does not count.
    EXPECT_NE(help.find("\n  " + word + "  "), std::string_view::npos) << word;
  }
}

TEST(Help, LinesEndInLineFeedsAndFitEightyColumns) {
  std::string_view help = helpText();
  // Must stop the test here, since back() on an empty view is undefined.
  ASSERT_FALSE(help.empty());
  EXPECT_EQ(help.back(), '\n');
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < help.size(); ++i) {
    char c = help[i];
    if (c == '\n') {
      // The difference leaves out the line feed: 79 characters pass and 80 fail.
      EXPECT_LE(i - lineStart, 79u) << help.substr(lineStart, i - lineStart);
      lineStart = i + 1;
    } else {
      // Rejects CR and tabs too, and bytes above 127 whether char is signed or not.
      EXPECT_TRUE(c >= ' ' && c <= '~') << "byte " << int(c) << " at " << i;
    }
  }
}

TEST(Help, NamesTheProgramAsTypedAndWhereToReadMore) {
  std::string_view help = helpText();
  EXPECT_TRUE(help.starts_with("tervix - "));
  EXPECT_NE(help.find("Usage: tervix PRN|OUTPUT-FILE"), std::string_view::npos);
  // The name in capitals only as part of the environment variable's.
  std::string text(help);
  // Each pass erases the 11 characters it found, so the search can restart from the front and
  // still ends.
  for (std::size_t at; (at = text.find("TERVIX_JOBS")) != std::string::npos;) {
    text.erase(at, 11);
  }
  EXPECT_EQ(text.find("TERVIX"), std::string::npos);
  for (std::string_view more : {"man tervix", "tervix-check", "tervix-plot"}) {
    EXPECT_NE(help.find(more), std::string_view::npos) << more;
  }
}

}  // namespace
}  // namespace tervix
