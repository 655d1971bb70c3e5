// Numbers are written straight into the writer's block; the output must be
// the bytes, and go out in the blocks, that appending their texts gives.
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

#include "listing/listing_writer.h"
#include "listing/number_text.h"
#include "platform/memory_platform.h"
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

}  // namespace
}  // namespace tervix
