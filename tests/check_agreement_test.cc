// The checker against tervix itself: for every command line tried (no option
// word, all of them, each one alone), the checker's first error that names
// the command line is where tervix stops, with the same failure after the
// same number of bytes, and there is none when tervix lists the file to its
// end. The files: the fuzz corpus, every prefix of the example, and
// mutations of it.
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "base/stop.h"
#include "check/checker.h"
#include "check/write_stops.h"
#include "datafile/field_reader.h"
#include "driver/record_loop.h"
#include "listing/listing_writer.h"
#include "platform/memory_platform.h"
#include "records/listers.h"
#include "records/listing_context.h"
#include "tests/program_runner.h"
#include "tests/run_in_memory.h"

namespace tervix {
namespace {

const std::filesystem::path SOURCE_DIR = TERVIX_SOURCE_DIR;

std::string wordsOf(OptionMask mask) {
  std::string words;
  for (std::size_t w = 0; w < OPTION_WORD_COUNT; ++w) {
    if (mask >> w & 1) {
      words += std::string(optionWordText(static_cast<OptionWord>(w))) + " ";
    }
  }
  return words;
}

struct TervixStop {
  std::optional<Failure> failure;
  std::uint64_t position = 0;
};

// tervix's own record walk over the data, listing under the mask's words,
// with its stop taken back as a value, and where its reader then stood.
TervixStop tervixStop(const std::string& data, OptionMask mask) {
  MemoryPlatform platform;
  platform.files["DADOS.DAT"] = data;
  FileHandle in = platform.openForReading("DADOS.DAT").handle;
  FieldReader reader(platform, in);
  FileHandle out = platform.openForWriting("SAIDA.LST", in).handle;
  ListingWriter writer(platform, out, OutputKind::FILE);
  ListingContext context;
  OptionSet options(wordsOf(mask));
  ListingRun run{reader, writer, context, options};
  TervixStop stop;
  stop.failure = stopOf([&] { listRecords(run); });
  stop.position = reader.bytesConsumed();
  return stop;
}

std::string address(FailureSite site) {
  char text[10];
  std::snprintf(text, sizeof text, "%04X:%04X", site.segment, site.offset);
  return text;
}

constexpr OptionMask ALL_WORDS = OPTION_MASK_COUNT - 1;

std::vector<OptionMask> commandLinesTried() {
  std::vector<OptionMask> masks = {0, ALL_WORDS};
  for (std::size_t w = 0; w < OPTION_WORD_COUNT; ++w) {
    masks.push_back(maskOf(static_cast<OptionWord>(w)));
  }
  return masks;
}

// Counts the files and the errors seen, so that a test can show that its
// files met stops at all.
struct Tally {
  std::size_t files = 0;
  std::size_t stops = 0;
};

void expectAgreement(const std::string& data, Tally& tally) {
  CheckResult result = checkData(data);
  ++tally.files;
  for (OptionMask mask : commandLinesTried()) {
    SCOPED_TRACE("option words: " + wordsOf(mask));
    const Diagnostic* first = nullptr;
    for (const Diagnostic& d : result.diagnostics) {
      if (d.stop && d.stop->lines[mask]) {
        first = &d;
        break;
      }
    }
    TervixStop tervix = tervixStop(data, mask);
    ASSERT_EQ(first != nullptr, tervix.failure.has_value())
        << (first ? first->message : "no error");
    if (!first) continue;
    ++tally.stops;
    EXPECT_EQ(first->stop->failure, *tervix.failure) << first->message;
    EXPECT_EQ(first->stop->position, tervix.position) << first->message;
    std::string says = "stops with \"" +
                       std::string(messageText(tervix.failure->kind)) +
                       "\" here";
    EXPECT_NE(first->message.find(says), std::string::npos) << first->message;
  }
  // The whole program with every word, as users run it, says the same.
  MemoryPlatform platform;
  platform.files["DADOS.DAT"] = data;
  RunOutcome run =
      runOn(platform, "SAIDA.LST " + wordsOf(ALL_WORDS) + "DADOS.DAT");
  TervixStop all = tervixStop(data, ALL_WORDS);
  EXPECT_EQ(run.status, all.failure ? 1 : 0) << visible(run.console);
  if (all.failure) {
    EXPECT_NE(run.console.find(reportText(messageText(all.failure->kind),
                                          address(all.failure->site))),
              std::string::npos)
        << visible(run.console);
  }
}

TEST(CheckAgreement, OnEveryFileOfTheFuzzCorpus) {
  Tally tally;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(
           SOURCE_DIR / "fuzz" / "corpus")) {
    if (!entry.is_regular_file()) continue;
    SCOPED_TRACE(entry.path().string());
    expectAgreement(readFile(entry.path()), tally);
  }
  EXPECT_GT(tally.files, 20u);
}

TEST(CheckAgreement, OnEveryPrefixOfTheExample) {
  // Cut at every byte, the example ends inside each field of each kind.
  std::string example = readFile(SOURCE_DIR / "examples" / "colecao.dat");
  ASSERT_FALSE(example.empty());
  Tally tally;
  for (std::size_t size = 0; size <= example.size(); ++size) {
    SCOPED_TRACE(size);
    expectAgreement(example.substr(0, size), tally);
  }
  EXPECT_EQ(tally.files, example.size() + 1);
}

TEST(CheckAgreement, OnTheFilesThatOnceCrashedOrFooledTheChecker) {
  const std::string site = "SIT,1,2,3,760,-23,33,12,-46,43,30,-21.9,-38.5\r\n";
  const std::string samples =
      "AMO,1,2.2,10.83,KLY3,JR6,10,3,AMS,15,2\r\nLAV,0,1,2,3\r\n"
      "SUS,0,1\r\nANI,0,1,2,3,4,5,6,7,8,9\r\nDIR,1,2,3,X\r\n";
  std::vector<std::string> files;
  for (std::string text :
       std::vector<std::string>{"1.5%", "1D309", "3.4E383", "1E99999999999",
                                "2.5&", "&H" + std::string(100, 'F')}) {
    files.push_back("SIT,1,2,3,760," + text +
                    ",33,12,-46,43,30,-21.9,-38.5\r\n");
    files.push_back("SIT,1,2,3,760,-23,33,12," + text +
                    ",43,30,-21.9,-38.5\r\n");
  }
  for (std::string id :
       std::vector<std::string>{"1E39", "1.5%", "-1E39", "&H1FFFFFFFFF"}) {
    files.push_back(site + "BLO," + id + ",1,9,40,0,142.3,129.6,28.6\r\n" +
                    samples);
    files.push_back(site + "CIL," + id + "A,1,9,40,0,142.3,129.6,28.6\r\n" +
                    samples);
  }
  files.push_back("CIL,22A,1,14,50,0,999,1E10,52.8\r\n");
  files.push_back("BLO,22,1,14,50,0,1E10,999,52.8\r\n");
  files.push_back("SIT,1,2,3,760,-23,33,12,-46,43,30,1E20,-1E20\r\n");
  Tally tally;
  for (const std::string& data : files) {
    SCOPED_TRACE(visible(data));
    expectAgreement(data, tally);
  }
  EXPECT_GT(tally.stops, files.size());
}

// The example with a few bytes changed, inserted or deleted, and with texts
// that stop a read or a write part put in.
std::string mutated(const std::string& example, std::mt19937& random) {
  static const std::vector<std::string> PIECES = {
      ",",     "\r\n", "\n",   " ",    "-",    "\t",  "\"",   "%",
      "&",     "&H",   "#",    "1E39", "1.5%", "999", "1E10", "3.4E38",
      "1D309", "2.5&", "1E20", "95",   "\x1a", "400", ";",    "E"};
  std::string data = example;
  int changes = 1 + static_cast<int>(random() % 4);
  for (int i = 0; i < changes && !data.empty(); ++i) {
    std::size_t at = random() % data.size();
    switch (random() % 4) {
      case 0:
        data[at] = static_cast<char>(random() % 256);
        break;
      case 1:
        data.erase(at, 1 + random() % 3);
        break;
      default:
        data.insert(at, PIECES[random() % PIECES.size()]);
        break;
    }
  }
  return data;
}

TEST(CheckAgreement, OnThousandsOfMutationsOfTheExample) {
  std::string example = readFile(SOURCE_DIR / "examples" / "colecao.dat");
  ASSERT_FALSE(example.empty());
  std::mt19937 random(20261223);
  Tally tally;
  for (int i = 0; i < 4000; ++i) {
    std::string data = mutated(example, random);
    SCOPED_TRACE("mutation " + std::to_string(i) + ": " + visible(data));
    expectAgreement(data, tally);
    if (HasFatalFailure()) return;
  }
  // Many mutations stop tervix, under some command lines only.
  EXPECT_GT(tally.stops, 1000u);
}

}  // namespace
}  // namespace tervix
