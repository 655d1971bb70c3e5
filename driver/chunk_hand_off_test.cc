// The hand-off keeps file order: the writer takes the chunks in order
// however the workers finish them, and workers never run further ahead of
// the writer than the window.
#include "driver/chunk_hand_off.h"

#include <deque>
#include <gtest/gtest.h>
#include <semaphore>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace tervix {
namespace {

ListedStretch stretchOf(std::size_t index) {
  ListedStretch stretch;
  stretch.end = StretchEnd::AT_STRETCH_END;
  stretch.listing = "chunk " + std::to_string(index);
  return stretch;
}

TEST(ChunkHandOff, WriterTakesChunksInOrderWhenLaterOnesFinishFirst) {
  constexpr std::size_t COUNT = 6;
  ChunkHandOff handOff(COUNT, COUNT);
  // Each worker finishes its chunk only after the worker of the chunk
  // behind it has finished: the last chunk is done first.
  std::deque<std::binary_semaphore> mayFinish;
  for (std::size_t i = 0; i < COUNT; ++i) mayFinish.emplace_back(0);
  std::vector<std::jthread> workers;
  for (std::size_t i = 0; i < COUNT; ++i) {
    workers.emplace_back([&](std::stop_token stop) {
      std::optional<std::size_t> index = handOff.claim(stop);
      ASSERT_TRUE(index.has_value());
      if (*index + 1 < COUNT) mayFinish[*index].acquire();
      handOff.finish(*index, stretchOf(*index));
      if (*index > 0) mayFinish[*index - 1].release();
    });
  }
  std::vector<std::string> taken;
  for (std::size_t i = 0; i < COUNT; ++i) {
    taken.push_back(handOff.take(i).listing);
  }
  std::vector<std::string> expected;
  for (std::size_t i = 0; i < COUNT; ++i) {
    expected.push_back(stretchOf(i).listing);
  }
  EXPECT_EQ(taken, expected);
}

TEST(ChunkHandOff, ClaimsWaitForTheWriterBeyondTheWindow) {
  ChunkHandOff handOff(4, 2);
  std::stop_source running;
  EXPECT_EQ(handOff.claim(running.get_token()), 0u);
  EXPECT_EQ(handOff.claim(running.get_token()), 1u);
  // A claim that would wait gives up at once when asked to stop; one that
  // need not wait is granted all the same.
  std::stop_source stopped;
  stopped.request_stop();
  EXPECT_EQ(handOff.claim(stopped.get_token()), std::nullopt);
  handOff.finish(1, stretchOf(1));
  EXPECT_EQ(handOff.claim(stopped.get_token()), std::nullopt);
  handOff.finish(0, stretchOf(0));
  EXPECT_EQ(handOff.take(0).listing, "chunk 0");
  EXPECT_EQ(handOff.claim(stopped.get_token()), 2u);
  EXPECT_EQ(handOff.claim(stopped.get_token()), std::nullopt);
  EXPECT_EQ(handOff.take(1).listing, "chunk 1");
  EXPECT_EQ(handOff.claim(running.get_token()), 3u);
  EXPECT_EQ(handOff.claim(running.get_token()), std::nullopt);
}

TEST(ChunkHandOff, StopEndsTheWaits) {
  ChunkHandOff handOff(3, 1);
  std::stop_source never;
  ASSERT_EQ(handOff.claim(never.get_token()), 0u);
  std::optional<std::size_t> claimed = 99;
  std::optional<ListingContext> start = ListingContext{};
  {
    std::jthread claimer(
        [&](std::stop_token stop) { claimed = handOff.claim(stop); });
    std::jthread waiter(
        [&](std::stop_token stop) { start = handOff.startOf(1, stop); });
  }  // each jthread asks its thread to stop and joins it
  EXPECT_EQ(claimed, std::nullopt);
  EXPECT_EQ(start.has_value(), false);
}

TEST(ChunkHandOff, StartOfAChunkIsPassedToTheNext) {
  ChunkHandOff handOff(2, 2);
  ListingContext context;
  context.collectionCode = "X7";
  context.siteLatitude = -23.5f;
  std::optional<ListingContext> start;
  std::jthread next(
      [&](std::stop_token stop) { start = handOff.startOf(0, stop); });
  handOff.publishStart(0, context);
  next.join();
  ASSERT_TRUE(start.has_value());
  EXPECT_EQ(start->collectionCode, "X7");
  EXPECT_EQ(start->siteLatitude, -23.5f);
}

TEST(ChunkHandOff, ListingMemoryComesBackEmptyAndAtMostWindowIsKept) {
  ChunkHandOff handOff(8, 2);
  EXPECT_EQ(handOff.spareText().capacity(), std::string().capacity());
  for (int i = 0; i < 3; ++i) {
    std::string written(100000, 'x');
    handOff.giveBack(std::move(written));
  }
  std::string first = handOff.spareText();
  std::string second = handOff.spareText();
  EXPECT_TRUE(first.empty());
  EXPECT_GE(first.capacity(), 100000u);
  EXPECT_TRUE(second.empty());
  EXPECT_GE(second.capacity(), 100000u);
  // The third was not kept: the window is two.
  EXPECT_LT(handOff.spareText().capacity(), 100000u);
}

}  // namespace
}  // namespace tervix
