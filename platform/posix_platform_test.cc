// The POSIX platform in this process: what whole-program runs cannot show,
// such as a spooler killed by a signal or the signals a spooler inherits.
#include "platform/posix_platform.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <signal.h>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/program_runner.h"

namespace tervix {
namespace {

namespace fs = std::filesystem;

// A fresh directory, removed at the end; PATH leads to its bin/ while the
// test runs.
class PosixPlatformTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ = directory_.path();
    const char* path = std::getenv("PATH");
    if (path != nullptr) savedPath_ = path;
    fs::create_directory(at("bin"));
    std::string ownPath = at("bin") + ":" + savedPath_.value_or("/bin");
    ::setenv("PATH", ownPath.c_str(), 1);
    platform_ = makePosixPlatform();
  }

  void TearDown() override {
    if (savedPath_) {
      ::setenv("PATH", savedPath_->c_str(), 1);
    } else {
      ::unsetenv("PATH");
    }
  }

  std::string at(std::string_view name) const {
    return root_ + "/" + std::string(name);
  }

  void writeSpooler(std::string_view script) {
    std::ofstream(at("bin/lp")) << script;
    fs::permissions(at("bin/lp"), fs::perms(0755));
  }

  std::string contentOf(std::string_view name) const {
    return directory_.read(name);
  }

  ScratchDirectory directory_;
  std::string root_;
  std::optional<std::string> savedPath_;
  std::unique_ptr<Platform> platform_;
};

TEST_F(PosixPlatformTest, SpoolerKilledBySignalFailsTheClose) {
  writeSpooler("#!/bin/sh\ncat > /dev/null\nkill -9 $$\n");
  OpenResult printer = platform_->openPrinter();
  ASSERT_FALSE(printer.failure);
  WriteResult written = platform_->writeBytes(printer.handle, "AB\r\n", 4);
  EXPECT_EQ(written.count, 4u);
  EXPECT_FALSE(written.failure);
  EXPECT_EQ(platform_->close(printer.handle), FailureKind::DEVICE_IO_ERROR);
}

TEST_F(PosixPlatformTest, SpoolerGetsTheListingAndNoArguments) {
  writeSpooler("#!/bin/sh\necho $# > \"" + at("args") + "\"\ncat > \"" +
               at("printed") + "\"\n");
  OpenResult printer = platform_->openPrinter();
  ASSERT_FALSE(printer.failure);
  EXPECT_EQ(platform_->writeBytes(printer.handle, "LINHA\r\n", 7).count, 7u);
  EXPECT_EQ(platform_->close(printer.handle), std::nullopt);
  EXPECT_EQ(contentOf("args"), "0\n");
  EXPECT_EQ(contentOf("printed"), "LINHA\r\n");
}

// This program ignores SIGPIPE and SIGXFSZ; a spooler that inherited that
// would never be stopped by a broken pipe of its own.
TEST_F(PosixPlatformTest, SpoolerDoesNotInheritIgnoredSignals) {
  if (!fs::exists("/proc/self/status")) GTEST_SKIP() << "no /proc here";
  writeSpooler(
      "#!/bin/sh\ncat > /dev/null\nsed -n 's/^SigIgn:\\t//p' "
      "/proc/$$/status > \"" +
      at("ignored") + "\"\n");
  OpenResult printer = platform_->openPrinter();
  ASSERT_FALSE(printer.failure);
  EXPECT_EQ(platform_->close(printer.handle), std::nullopt);
  std::string mask = contentOf("ignored");
  ASSERT_FALSE(mask.empty());
  unsigned long long ignored = std::stoull(mask, nullptr, 16);
  EXPECT_EQ(ignored & (1ULL << (SIGPIPE - 1)), 0u);
  EXPECT_EQ(ignored & (1ULL << (SIGXFSZ - 1)), 0u);
}

TEST_F(PosixPlatformTest, PipeAsOutputIsWrittenNotEmptied) {
  ASSERT_EQ(::mkfifo(at("fila").c_str(), 0600), 0);
  // A reader must be there, or opening the pipe for writing waits for one.
  int reader = ::open(at("fila").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  OpenResult output = platform_->openForWriting(at("fila"), -1);
  ASSERT_FALSE(output.failure);
  EXPECT_EQ(platform_->writeBytes(output.handle, "ABC", 3).count, 3u);
  EXPECT_EQ(platform_->close(output.handle), std::nullopt);
  char bytes[8];
  EXPECT_EQ(::read(reader, bytes, sizeof bytes), 3);
  EXPECT_EQ(std::string_view(bytes, 3), "ABC");
  ::close(reader);
}

TEST_F(PosixPlatformTest, ReadBytesDeliversTheFileThenItsEnd) {
  std::ofstream(at("dados")) << "COL,X7";
  OpenResult data = platform_->openForReading(at("dados"));
  ASSERT_FALSE(data.failure);
  char bytes[16];
  ReadResult first = platform_->readBytes(data.handle, bytes, sizeof bytes);
  EXPECT_EQ(std::string_view(bytes, first.count), "COL,X7");
  ReadResult end = platform_->readBytes(data.handle, bytes, sizeof bytes);
  EXPECT_EQ(end.count, 0u);
  EXPECT_FALSE(end.failure);
  EXPECT_EQ(platform_->close(data.handle), std::nullopt);
}

struct ReadOpenCase {
  const char* name;
  std::optional<FailureKind> failure;
};

TEST_F(PosixPlatformTest, ReadOpenFailures) {
  std::ofstream(at("dados")) << "COL";
  const ReadOpenCase cases[] = {
      {"falta", FailureKind::FILE_NOT_FOUND},
      {"nada/falta", FailureKind::PATH_NOT_FOUND},
      {"dados/falta", FailureKind::PATH_NOT_FOUND},
      {"bin", FailureKind::PATH_FILE_ACCESS_ERROR},
      {"dados", std::nullopt},
  };
  for (const ReadOpenCase& c : cases) {
    SCOPED_TRACE(c.name);
    OpenResult opened = platform_->openForReading(at(c.name));
    EXPECT_EQ(opened.failure, c.failure);
    if (!opened.failure) platform_->close(opened.handle);
  }
  // A missing file right under the root is in an existing directory.
  EXPECT_EQ(platform_->openForReading("/tervix-no-such-file-7c1d").failure,
            FailureKind::FILE_NOT_FOUND);
  // A name the system cannot be given whole.
  EXPECT_EQ(platform_->openForReading(std::string_view("dad\0os", 6)).failure,
            FailureKind::BAD_FILE_NAME);
}

TEST_F(PosixPlatformTest, OutputNamingTheDataFileIsLeftUntouched) {
  std::ofstream(at("dados")) << "COL,X7,3,TITULO\r\n";
  fs::create_hard_link(at("dados"), at("elo"));
  OpenResult data = platform_->openForReading(at("dados"));
  ASSERT_FALSE(data.failure);
  EXPECT_EQ(platform_->openForWriting(at("elo"), data.handle).failure,
            FailureKind::FILE_ALREADY_OPEN);
  EXPECT_EQ(contentOf("dados"), "COL,X7,3,TITULO\r\n");
  // Another file is emptied and written.
  std::ofstream(at("saida")) << "antigo conteudo";
  OpenResult output = platform_->openForWriting(at("saida"), data.handle);
  ASSERT_FALSE(output.failure);
  EXPECT_EQ(platform_->writeBytes(output.handle, "NOVO", 4).count, 4u);
  EXPECT_EQ(platform_->close(output.handle), std::nullopt);
  EXPECT_EQ(contentOf("saida"), "NOVO");
  platform_->close(data.handle);
}

// A run signal that arrives while the output is open ends the program only
// where the platform is next asked for a service; the listing then ends
// with its last whole line. Each case runs in a child that the signal ends.
struct SignalEndCase {
  const char* name;
  std::string_view before;  // written before the signal
  std::string_view after;   // the write that finds the signal
  std::string_view left;    // the file once the signal has ended the child
};

TEST_F(PosixPlatformTest, SignalEndsTheRunWithTheLastWholeLine) {
  const SignalEndCase cases[] = {
      {"WriteEndingInsideALine", "", "L1\r\nL2\r\nL3", "L1\r\nL2\r\n"},
      // The line begun by the earlier block is taken back.
      {"WriteWithoutALineEnd", "L1\r\nL", "2 part", "L1\r\n"},
      {"LineEndSplitAcrossWrites", "L1\r", "\nL2", "L1\r\n"},
      {"WriteOfWholeLines", "L1\r\n", "L2\r\n", "L1\r\nL2\r\n"},
  };
  for (const SignalEndCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string name = at(c.name);
    EXPECT_EXIT(
        {
          OpenResult output = platform_->openForWriting(name, -1);
          if (output.failure) std::_Exit(2);
          platform_->writeBytes(output.handle, c.before.data(),
                                c.before.size());
          ::raise(SIGTERM);
          platform_->writeBytes(output.handle, c.after.data(), c.after.size());
          std::_Exit(3);
        },
        testing::KilledBySignal(SIGTERM), "");
    EXPECT_EQ(contentOf(c.name), c.left);
  }
}

TEST_F(PosixPlatformTest, SignalNoticedAtAReadCompletesTheListingFirst) {
  std::ofstream(at("dados")) << "COL,X7";
  EXPECT_EXIT(
      {
        OpenResult data = platform_->openForReading(at("dados"));
        OpenResult output = platform_->openForWriting(at("saida"), data.handle);
        if (data.failure || output.failure) std::_Exit(2);
        FileHandle listing = output.handle;
        platform_->setSignalCompletion([this, listing] {
          platform_->writeBytes(listing, "L1\r\nL2", 6);
          platform_->close(listing);
        });
        ::raise(SIGINT);
        char bytes[8];
        platform_->readBytes(data.handle, bytes, sizeof bytes);
        std::_Exit(3);
      },
      testing::KilledBySignal(SIGINT), "");
  EXPECT_EQ(contentOf("saida"), "L1\r\n");
}

// The checker makes the platform too, and never opens an output.
TEST_F(PosixPlatformTest, SignalsKeepTheirActionUntilAnOutputIsOpened) {
  EXPECT_EXIT(
      {
        ::raise(SIGTERM);
        std::_Exit(3);
      },
      testing::KilledBySignal(SIGTERM), "");
}

}  // namespace
}  // namespace tervix

namespace tervix {
namespace {

TEST_F(PosixPlatformTest, PositionalReadsLeaveTheSequentialPositionAlone) {
  std::ofstream(at("dados")) << "COL,X7,3,TITULO\r\n";
  OpenResult data = platform_->openForReading(at("dados"));
  ASSERT_FALSE(data.failure);
  EXPECT_EQ(platform_->regularFileSize(data.handle), 17u);
  char bytes[8] = {};
  ReadResult at4 = platform_->readBytesAt(data.handle, 4, bytes, 2);
  EXPECT_EQ(at4.count, 2u);
  EXPECT_EQ(std::string_view(bytes, 2), "X7");
  EXPECT_EQ(platform_->readBytesAt(data.handle, 17, bytes, 8).count, 0u);
  ReadResult first = platform_->readBytes(data.handle, bytes, 3);
  EXPECT_EQ(std::string_view(bytes, first.count), "COL");
  platform_->close(data.handle);
}

TEST_F(PosixPlatformTest, PipeHasNoRegularSize) {
  ASSERT_EQ(::mkfifo(at("fila").c_str(), 0600), 0);
  // Opened for writing too, so that the open for reading does not wait.
  int writer = ::open(at("fila").c_str(), O_RDWR);
  ASSERT_GE(writer, 0);
  OpenResult data = platform_->openForReading(at("fila"));
  ASSERT_FALSE(data.failure);
  EXPECT_EQ(platform_->regularFileSize(data.handle), std::nullopt);
  platform_->close(data.handle);
  ::close(writer);
}

TEST_F(PosixPlatformTest, CoresAndEnvironment) {
  EXPECT_GE(platform_->availableCores(), 1u);
  ::setenv("TERVIX_TEST_VALUE", "3", 1);
  EXPECT_EQ(platform_->environmentValue("TERVIX_TEST_VALUE"), "3");
  ::unsetenv("TERVIX_TEST_VALUE");
  EXPECT_EQ(platform_->environmentValue("TERVIX_TEST_VALUE"), std::nullopt);
}

}  // namespace
}  // namespace tervix
