/*
 * Checks the exact bytes of the report, the text of each kind, that no two listed sites are equal,
 * and who receives a stop. The stop tests put a handler in place with a scoped object, call
 * stopWithFailure, and read the failure from the handler or from the thrown Stopped. The installed
 * handler is state of the thread, so each one must go with its scope.
 */
#include "base/failure.h"

#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <thread>
#include <utility>

#include "base/stop.h"

namespace tervix {
namespace {

TEST(FailureReport, LayoutByteForByte) {
  EXPECT_EQ(failureReport({FailureKind::FILE_NOT_FOUND, {0x1000, 0x0010}}),
            "\r\nFile not found in module TERVIX   at address 1000:0010\r\n");
  // Letters come out as capitals and leading zeros stay.
  EXPECT_EQ(failureReport({FailureKind::DEVICE_IO_ERROR, {0xABCD, 0x00EF}}),
            "\r\nDevice I/O error in module TERVIX   at address ABCD:00EF\r\n");
}

// Pairs each kind with its text by name, which catches messages in the wrong order; the size check
// beside the table cannot.
TEST(FailureReport, EveryMessageAsWritten) {
  const std::pair<FailureKind, std::string_view> messages[] = {
      {FailureKind::INPUT_PAST_END_OF_FILE, "Input past end of file"},
      {FailureKind::OVERFLOW, "Overflow"},
      {FailureKind::DIVISION_BY_ZERO, "Division by zero"},
      {FailureKind::ILLEGAL_FUNCTION_CALL, "Illegal function call"},
      {FailureKind::TYPE_MISMATCH, "Type mismatch"},
      {FailureKind::OUT_OF_STRING_SPACE, "Out of string space"},
      {FailureKind::BAD_FILE_NAME_OR_NUMBER, "Bad file name or number"},
      {FailureKind::BAD_FILE_NAME, "Bad file name"},
      {FailureKind::FILE_NOT_FOUND, "File not found"},
      {FailureKind::PATH_NOT_FOUND, "Path not found"},
      {FailureKind::FILE_ALREADY_OPEN, "File already open"},
      {FailureKind::PATH_FILE_ACCESS_ERROR, "Path/File access error"},
      {FailureKind::PERMISSION_DENIED, "Permission denied"},
      {FailureKind::TOO_MANY_FILES, "Too many files"},
      {FailureKind::DISK_FULL, "Disk full"},
      {FailureKind::DISK_NOT_READY, "Disk not ready"},
      {FailureKind::DISK_MEDIA_ERROR, "Disk-media error"},
      {FailureKind::DEVICE_UNAVAILABLE, "Device unavailable"},
      {FailureKind::OUT_OF_PAPER, "Out of paper"},
      {FailureKind::DEVICE_TIMEOUT, "Device timeout"},
      {FailureKind::DEVICE_FAULT, "Device fault"},
      {FailureKind::DEVICE_IO_ERROR, "Device I/O error"},
  };
  for (const auto& [kind, text] : messages) EXPECT_EQ(messageText(kind), text);
}

TEST(FailureSites, EachPlaceHasItsOwnLocation) {
  std::set<std::pair<int, int>> seen;
  for (FailureSite site : sites::ALL) {
    // The second part of insert's result is false when the pair is already in the set, so a
    // repeated address fails here and is printed.
    EXPECT_TRUE(seen.insert({site.segment, site.offset}).second)
        << std::hex << site.segment << ":" << site.offset;
  }
}

// A handler that notes the failure and then throws, as every handler but
// tervix's does in the end.
class NotingStop final : private StopHandler {
 public:
  // The guard installs this very object, and as the last member it is the first to go: the old
  // handler is back before `seen` ends.
  NotingStop() : guard_(*this) {}
  std::optional<Failure> seen;

 private:
  [[noreturn]] void stop(Failure failure) override {
    // Noted before the throw, since nothing after it runs.
    seen = failure;
    throw Stopped{failure};
  }
  ScopedStopHandler guard_;
};

constexpr Failure OVERFLOW_HERE{FailureKind::OVERFLOW, {0x4400, 0x0050}};

TEST(StopHandler, InnermostGuardTakesTheStopAndTheOuterOneComesBack) {
  NotingStop outer;
  {
    NotingStop inner;
    EXPECT_THROW(stopWithFailure(OVERFLOW_HERE), Stopped);
    EXPECT_EQ(inner.seen, OVERFLOW_HERE);
    EXPECT_FALSE(outer.seen.has_value());
  }
  EXPECT_THROW(stopWithFailure(FailureKind::DISK_FULL, sites::LISTING_WRITE),
               Stopped);
  EXPECT_EQ(outer.seen,
            (Failure{FailureKind::DISK_FULL, sites::LISTING_WRITE}));
}

TEST(StopHandler, StopAsValueBringsTheFailureBack) {
  try {
    // Inside the try block, so that unwinding has already put back the previous handler when the
    // catch block runs.
    StopAsValue stopsComeBack;
    stopWithFailure(OVERFLOW_HERE);
  } catch (const Stopped& stopped) {
    EXPECT_EQ(stopped.failure, OVERFLOW_HERE);
    return;
  }
  ADD_FAILURE() << "the stop did not come back";
}

TEST(StopHandler, EachThreadHasItsOwnHandler) {
  NotingStop here;
  std::optional<Failure> there;
  std::thread worker([&] {
    // Caught within the thread: an exception that leaves a thread's function ends the whole
    // program.
    try {
      StopAsValue stopsComeBack;
      stopWithFailure(OVERFLOW_HERE);
    } catch (const Stopped& stopped) {
      there = stopped.failure;
    }
  });
  // Joined before `there` is read, so the worker's write to it is complete.
  worker.join();
  EXPECT_EQ(there, OVERFLOW_HERE);
  EXPECT_FALSE(here.seen.has_value());
}

// With no handler installed stopWithFailure aborts, so the call runs in a child process; the empty
// pattern accepts whatever it prints.
TEST(StopHandlerDeathTest, StopWithoutHandlerEndsAtOnce) {
  EXPECT_DEATH(stopWithFailure(OVERFLOW_HERE), "");
}

}  // namespace
}  // namespace tervix
