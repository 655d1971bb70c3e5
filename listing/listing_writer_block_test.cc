// Numbers are written straight into the writer's block; the output must be
// the bytes, and go out in the blocks, that appending their texts gives.
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "listing/listing_writer.h"
#include "listing/number_text.h"
#include "platform/memory_platform.h"
#include "tests/case_name.h"
#include "tests/run_in_memory.h"
#include "tests/stop_capture.h"

namespace tervix {
namespace {

enum class Item { TEXT, NUMBER, COMPACT, TEMPLATE, END_OF_LINE };

struct Written {
  Item item;
  float value;
  std::string text;
};

// The listing of `items`, written by the item calls or, with `asTexts`, by
// writeText of each item's text; and after each item, how much of it the
// output had taken.
struct Outcome {
  std::string output;
  std::vector<std::size_t> taken;
};

Outcome writeItems(const std::vector<Written>& items, OutputKind kind,
                   bool asTexts) {
  MemoryPlatform platform;
  StopAsValue stopsComeBack;
  FileHandle handle = kind == OutputKind::PRINTER
                          ? platform.openPrinter().handle
                          : platform.openForWriting("SAIDA.LST", -1).handle;
  Outcome outcome;
  {
    ListingWriter writer(platform, handle, kind);
    for (const Written& w : items) {
      switch (w.item) {
        case Item::TEXT:
          writer.writeText(w.text);
          break;
        case Item::NUMBER:
          if (asTexts) {
            writer.writeText(std::string(numberText(w.value).view()) + " ");
          } else {
            writer.writeNumber(w.value);
          }
          break;
        case Item::COMPACT:
          if (asTexts) {
            writer.writeText(compactNumber(w.value).view());
          } else {
            writer.writeCompact(w.value);
          }
          break;
        case Item::TEMPLATE:
          if (asTexts) {
            writer.writeText(templateText(w.value).view());
          } else {
            writer.writeTemplate(w.value);
          }
          break;
        case Item::END_OF_LINE:
          writer.endLine();
          break;
      }
      outcome.taken.push_back(kind == OutputKind::PRINTER
                                  ? platform.printed.size()
                                  : platform.files["SAIDA.LST"].size());
    }
    writer.close();
  }
  outcome.output = kind == OutputKind::PRINTER ? platform.printed
                                               : platform.files["SAIDA.LST"];
  return outcome;
}

// Enough items to fill several blocks, so that numbers fall across the end
// of a block at many offsets.
std::vector<Written> manyItems() {
  std::mt19937 random(17);
  std::uniform_real_distribution<float> values(-5000.0f, 5000.0f);
  std::vector<Written> items;
  std::size_t approximateSize = 0;
  while (approximateSize < 300000) {
    Item item = static_cast<Item>(random() % 5);
    std::string text(random() % 7, 'q');
    if (random() % 50 == 0) text.assign(random() % 3000, 'w');
    items.push_back({item, values(random), text});
    approximateSize += item == Item::TEXT ? text.size() : 8;
  }
  return items;
}

TEST(ListingWriterBlocks, NumbersWrittenInPlaceGoOutAsTheirTexts) {
  const std::vector<Written> items = manyItems();
  Outcome inPlace = writeItems(items, OutputKind::FILE, false);
  Outcome asTexts = writeItems(items, OutputKind::FILE, true);
  ASSERT_GT(inPlace.output.size(), 4u << 16);
  EXPECT_EQ(inPlace.output, asTexts.output);
  EXPECT_EQ(inPlace.taken, asTexts.taken);
}

TEST(ListingWriterBlocks, PrinterGetsEachNumberAtOnce) {
  std::vector<Written> items = manyItems();
  items.resize(5000);
  Outcome inPlace = writeItems(items, OutputKind::PRINTER, false);
  Outcome asTexts = writeItems(items, OutputKind::PRINTER, true);
  EXPECT_EQ(inPlace.output, asTexts.output);
  EXPECT_EQ(inPlace.taken, asTexts.taken);
}

// An output that takes at most `perRequest` bytes a request and, once it has
// `capacity` bytes in all, nothing more; it keeps the size of every request.
class RecordingPlatform final : public MemoryPlatform {
 public:
  std::size_t perRequest = 10000;
  std::size_t capacity = SIZE_MAX;
  std::vector<std::size_t> requests;

  WriteResult writeBytes(FileHandle file, const char* bytes,
                         std::size_t size) override {
    requests.push_back(size);
    const std::size_t taken = files["SAIDA.LST"].size();
    const std::size_t count =
        std::min({size, perRequest, capacity - std::min(capacity, taken)});
    return MemoryPlatform::writeBytes(file, bytes, count);
  }
};

// What the output saw of one text written after `before` bytes, and of the
// close that follows, as the program's stop would close it after a failure.
struct Requests {
  std::vector<std::size_t> sizes;
  std::string output;
  std::optional<Failure> failure;
  std::optional<Failure> closeFailure;
  bool operator==(const Requests&) const = default;
};

Requests writeLongText(std::size_t before, std::size_t size,
                       std::size_t capacity, bool inPieces) {
  RecordingPlatform platform;
  StopAsValue stopsComeBack;
  FileHandle handle = platform.openForWriting("SAIDA.LST", -1).handle;
  platform.capacity = capacity;
  Requests seen;
  {
    ListingWriter writer(platform, handle, OutputKind::FILE);
    writer.writeText(std::string(before, 'a'));
    std::string text(size, 'b');
    for (std::size_t i = 0; i < size; i += 7) text[i] = 'c';
    std::string_view rest = text;
    seen.failure = stopOf([&] {
      // Pieces shorter than a block are always collected first.
      do {
        const std::size_t piece =
            inPieces ? std::min<std::size_t>(rest.size(), 997) : rest.size();
        writer.writeText(rest.substr(0, piece));
        rest.remove_prefix(piece);
      } while (!rest.empty());
    });
    seen.closeFailure = stopOf([&] { writer.close(); });
  }
  seen.sizes = platform.requests;
  seen.output = platform.files["SAIDA.LST"];
  return seen;
}

struct LongTextCase {
  std::string name;
  std::size_t before;
  std::size_t size;
  std::size_t capacity;
};

void PrintTo(const LongTextCase& c, std::ostream* out) { printCase(c, out); }

class ListingWriterLongText : public testing::TestWithParam<LongTextCase> {};

// A text of more than a block goes out from where it lies; the output must
// see the same requests, bytes and failures as for the text collected
// piece by piece.
TEST_P(ListingWriterLongText, SameRequestsAsCollectedPieces) {
  const LongTextCase& c = GetParam();
  Requests whole = writeLongText(c.before, c.size, c.capacity, false);
  Requests pieces = writeLongText(c.before, c.size, c.capacity, true);
  EXPECT_EQ(whole, pieces);
  EXPECT_EQ(whole.output.size(), std::min(c.capacity, c.before + c.size));
}

constexpr std::size_t BLOCK = std::size_t{1} << 16;

INSTANTIATE_TEST_SUITE_P(
    Sizes, ListingWriterLongText,
    testing::Values(
        LongTextCase{"OneBlockPlusOne", 0, BLOCK + 1, SIZE_MAX},
        LongTextCase{"ExactlyTwoBlocks", 0, 2 * BLOCK, SIZE_MAX},
        LongTextCase{"ManyBlocksAndARest", 0, 7 * BLOCK + 123, SIZE_MAX},
        LongTextCase{"BehindAPartBlock", 100, 3 * BLOCK, SIZE_MAX},
        LongTextCase{"BehindAFullBlock", BLOCK, 3 * BLOCK + 5, SIZE_MAX},
        LongTextCase{"BehindAllButOneByte", BLOCK - 1, 2 * BLOCK + 1, SIZE_MAX},
        LongTextCase{"DiskFullInsideASentBlock", 0, 5 * BLOCK, 2 * BLOCK + 9},
        LongTextCase{"DiskFullAtABlockEnd", 100, 5 * BLOCK, 3 * BLOCK},
        LongTextCase{"DiskFullInTheHeldRest", 0, 3 * BLOCK + 50,
                     3 * BLOCK + 20},
        LongTextCase{"DiskFullBeforeTheText", BLOCK, 4 * BLOCK, 10},
        // The last whole block waits for more bytes: the close meets it.
        LongTextCase{"DiskFullInTheLastWholeBlock", 0, 2 * BLOCK, BLOCK + 10}),
    caseName<LongTextCase>);

}  // namespace
}  // namespace tervix
