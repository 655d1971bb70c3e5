/*
 * Drives a ListingWriter over an in-memory platform and compares the bytes that reached the file
 * or the printer with those expected, after failures too. A fixture test sets its faults on
 * faults_, calls open() to create the output and the writer, writes items, and reads the result
 * from platform_. Before close(), a file holds only what has gone out in blocks, while the printer
 * has everything. The last test sends a whole program run through runOn instead.
 */
#include "listing/listing_writer.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

#include "platform/memory_platform.h"
#include "tests/faulty_platform.h"
#include "tests/run_in_memory.h"
#include "tests/stop_capture.h"

namespace tervix {
namespace {

// A writer on the memory platform, behind the faults a test sets.
class ListingWriterTest : public testing::Test {
 protected:
  ListingWriterTest() { platform_.files["DADOS.DAT"] = ""; }

  // The reference stays valid until writer_ is reset or open() is called again.
  ListingWriter& open(OutputKind kind) {
    FileHandle handle = kind == OutputKind::PRINTER
                            ? faults_.openPrinter().handle
                            : faults_.openForWriting("SAIDA.LST", -1).handle;
    writer_.emplace(faults_, handle, kind);
    return *writer_;
  }
  // Indexing creates an empty entry for a missing name, so this can be called before anything was
  // written.
  const std::string& file() { return platform_.files["SAIDA.LST"]; }

  MemoryPlatform platform_;
  FaultyPlatform faults_{platform_};
  // Declared last so that it is destroyed first: the writer's destructor may still close its
  // handle through faults_.
  std::optional<ListingWriter> writer_;
};

// The blanks come from the items themselves: 12 gives " 12 " and -.25 gives "-.25 ", while the
// compact -3 has none. In the template form, 100.0 comes out with a leading %.
TEST_F(ListingWriterTest, ItemsFollowOneAnotherWithNothingBetween) {
  ListingWriter& out = open(OutputKind::FILE);
  out.writeText("\"SIT\"");
  out.writeNumber(12.0f);
  out.writeText("");
  out.writeCompact(-3.0f);
  out.writeNumber(0.0f);
  out.writeNumber(0.5f);
  out.writeNumber(-0.25f);
  out.writeTemplate(12.34f);
  out.writeTemplate(100.0f);
  out.endLine();
  out.writeText("x");
  out.close();
  EXPECT_EQ(visible(file()),
            visible("\"SIT\" 12 -3 0  .5 -.25 12.3 %100.0 \r\nx"));
}

TEST_F(ListingWriterTest, FileOutputIsHeldUntilABlockIsFull) {
  ListingWriter& out = open(OutputKind::FILE);
  out.writeText("abc");
  EXPECT_EQ(file(), "");
  // With "abc" held, 65533 of these bytes fill the block, which goes out when more follow; the
  // other 34467 wait for the close.
  std::string line(100000, 'x');
  out.writeText(line);
  EXPECT_GE(file().size(), 65536u);
  out.close();
  EXPECT_EQ(file(), "abc" + line);
}

TEST_F(ListingWriterTest, PrinterGetsEveryRequestAtOnce) {
  ListingWriter& out = open(OutputKind::PRINTER);
  out.writeText("\"BLO\" ");
  EXPECT_EQ(platform_.printed, "\"BLO\" ");
  out.writeNumber(5.0f);
  EXPECT_EQ(platform_.printed, "\"BLO\"  5 ");
  out.endLine();
  EXPECT_EQ(platform_.printed, "\"BLO\"  5 \r\n");
  out.close();
}

// The numbers make a line of 190 characters, and no line end may appear until endLine.
TEST_F(ListingWriterTest, LongLineIsNeverBroken) {
  ListingWriter& out = open(OutputKind::FILE);
  std::string expected;
  for (int i = 0; i < 50; ++i) {
    out.writeNumber(static_cast<float>(i));
    expected += " " + std::to_string(i) + " ";
  }
  out.endLine();
  out.close();
  EXPECT_EQ(file(), expected + "\r\n");
}

// The first 65536 bytes go out directly; the next request gets only 4464 in before the disk is
// full, which makes 70000.
TEST_F(ListingWriterTest, FullDiskKeepsWhatItTook) {
  faults_.diskFullAfter = 70000;
  ListingWriter& out = open(OutputKind::FILE);
  std::string bytes(200000, 'y');
  std::optional<Failure> failure = stopOf([&] { out.writeText(bytes); });
  EXPECT_EQ(file(), std::string(70000, 'y'));
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(messageText(failure->kind), "Disk full");
  EXPECT_EQ(failure->site, (FailureSite{0x3000, 0x0010}));
  // What the stop does with the writer is the program's stop; here the
  // writer only has to let the file go when it ends.
  writer_.reset();
  // close() was never called, so it is the destructor that releases the handle.
  EXPECT_EQ(platform_.openHandles(), 0u);
}

// Eight bytes do not fill a block, so writeText succeeds and the disk is first met by the send
// inside close(), hence the different site.
TEST_F(ListingWriterTest, FullDiskSeenOnlyAtTheClose) {
  faults_.diskFullAfter = 5;
  ListingWriter& out = open(OutputKind::FILE);
  out.writeText("abcdefgh");
  std::optional<Failure> failure = stopOf([&] { out.close(); });
  EXPECT_EQ(file(), "abcde");
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(messageText(failure->kind), "Disk full");
  EXPECT_EQ(failure->site, (FailureSite{0x3000, 0x0020}));
}

// All the bytes are taken here, so the failure comes from closing the handle; one from the send
// would take precedence.
TEST_F(ListingWriterTest, FailureReportedByTheClose) {
  faults_.closeFailure = FailureKind::DISK_FULL;
  ListingWriter& out = open(OutputKind::FILE);
  out.writeText("abc");
  std::optional<Failure> failure = stopOf([&] { out.close(); });
  EXPECT_EQ(file(), "abc");
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(messageText(failure->kind), "Disk full");
  EXPECT_EQ(failure->site, (FailureSite{0x3000, 0x0020}));
}

// The first text uses two of the four bytes allowed, so "cdef" gets only "cd" through.
TEST_F(ListingWriterTest, PrinterFaultKeepsThePrintedBytes) {
  faults_.printerFault = FailureKind::OUT_OF_PAPER;
  faults_.printerFaultAfter = 4;
  ListingWriter& out = open(OutputKind::PRINTER);
  out.writeText("ab");
  std::optional<Failure> failure = stopOf([&] { out.writeText("cdef"); });
  EXPECT_EQ(platform_.printed, "abcd");
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(messageText(failure->kind), "Out of paper");
  EXPECT_EQ(failure->site, (FailureSite{0x3000, 0x0030}));
}

// The 3000 lines come to 67890 bytes, one block and 2354 more, so the tail must still reach the
// listing when the incomplete last record stops the run.
TEST(ListingWriterRun, FailureKeepsEveryLineWrittenBefore) {
  MemoryPlatform platform;
  std::string data;
  std::string listing;
  for (int i = 0; i < 3000; ++i) {
    data += "COL,C" + std::to_string(i) + ",1,T\r\n";
    listing += "\"COLECAO\" \"C" + std::to_string(i) + "\" \"T\"\r\n";
  }
  platform.files["DADOS.DAT"] = data + "COL,X";
  RunOutcome outcome = runOn(platform, "SAIDA.LST DADOS.DAT");
  EXPECT_EQ(outcome.status, 1);
  // Compared inside EXPECT_TRUE, so a mismatch does not print both long listings.
  EXPECT_TRUE(outcome.listing == listing);
}

}  // namespace
}  // namespace tervix
