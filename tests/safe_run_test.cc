// The built tervix where two runs, a signal, a closed descriptor or a
// shortage of memory meet a run: the files it leaves, its console and its
// end.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "tests/program_runner.h"
#include "tests/run_in_memory.h"

extern char** environ;

namespace tervix {
namespace {

namespace fs = std::filesystem;

// Only against a run that hangs: every wait below ends on an event.
constexpr auto HANG_DEADLINE = std::chrono::seconds(60);
constexpr auto POLL_STEP = std::chrono::milliseconds(5);

#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED_BUILD = true;
#else
constexpr bool SANITIZED_BUILD = false;
#endif

std::string collectionRecords(int from, int to) {
  std::string data;
  for (int i = from; i <= to; ++i) {
    data +=
        "COL,C" + std::to_string(i) + ",3,TITULO " + std::to_string(i) + "\r\n";
  }
  return data;
}

std::string collectionLines(int from, int to) {
  std::string listing;
  for (int i = from; i <= to; ++i) {
    listing += "\"COLECAO\" \"C" + std::to_string(i) + "\" \"TITULO " +
               std::to_string(i) + "\"\r\n";
  }
  return listing;
}

const std::string SMALL_DATA = collectionRecords(1, 2);
const std::string SMALL_LISTING = collectionLines(1, 2);
const std::string OLD_OUTPUT = "antigo\r\n";

// How a started program is set up.
struct Start {
  Start(std::vector<std::string> words, std::string folder)
      : arguments(std::move(words)), directory(std::move(folder)) {}

  std::vector<std::string> arguments;
  std::string directory;
  // Descriptors the program starts without.
  std::vector<int> closed;
  std::optional<rlim_t> addressSpace;
  std::optional<std::string> path;  // PATH, when not the test's own
};

// Starts tervix with standard input from /dev/null and standard output into
// `console` (or /dev/null); no core file is left behind.
pid_t startTervix(const Start& start, int console = -1) {
  ChildSetup setup;
  setup.argv = {TERVIX_BINARY};
  setup.argv.insert(setup.argv.end(), start.arguments.begin(),
                    start.arguments.end());
  setup.environment = environmentWithPath(start.path);
  setup.directory = start.directory;
  int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  setup.input = nothing;
  setup.output = console >= 0 ? console : nothing;
  setup.closed = start.closed;
  setup.addressSpaceLimit = start.addressSpace;
  pid_t child = startChild(setup);
  ::close(nothing);
  return child;
}

// The exit status, or 128 + the signal that ended it; -1 when it hung.
int waitForEnd(pid_t child) {
  auto deadline = std::chrono::steady_clock::now() + HANG_DEADLINE;
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(POLL_STEP);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs tervix to its end; its console and status.
ProgramOutcome runToEnd(const Start& start) {
  ProgramOutcome outcome;
  int console[2];
  if (::pipe(console) != 0) return outcome;
  pid_t child = startTervix(start, console[1]);
  ::close(console[1]);
  char buffer[4096];
  ssize_t count;
  while ((count = ::read(console[0], buffer, sizeof buffer)) > 0) {
    outcome.console.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(console[0]);
  outcome.status = waitForEnd(child);
  return outcome;
}

bool waitUntil(const auto& condition) {
  auto deadline = std::chrono::steady_clock::now() + HANG_DEADLINE;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(POLL_STEP);
  }
  return true;
}

// Waits until the program sleeps: it has formed every line it can from the
// data it was fed and waits for more.
bool waitUntilAsleep(pid_t program) {
  std::string stat = "/proc/" + std::to_string(program) + "/stat";
  return waitUntil([&] {
    std::string state;
    std::ifstream(stat) >> state >> state >> state;
    return state == "S";
  });
}

// A data file that is a named pipe: the run reads what the test feeds it and
// waits for more, holding its output open.
class FedDataFile {
 public:
  FedDataFile(const ScratchDirectory& directory, std::string_view name) {
    std::string path = directory.file(name);
    if (::mkfifo(path.c_str(), 0644) == 0) {
      // Read and write: the open does not wait for the run.
      fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    }
  }
  FedDataFile(const FedDataFile&) = delete;
  FedDataFile& operator=(const FedDataFile&) = delete;
  ~FedDataFile() { end(); }

  bool ready() const { return fd_ >= 0; }

  // Writes `bytes` and waits until the run has taken them all.
  bool feed(std::string_view bytes) {
    while (!bytes.empty()) {
      ssize_t count = ::write(fd_, bytes.data(), bytes.size());
      if (count <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return waitUntil([this] {
      int left = 0;
      return ::ioctl(fd_, FIONREAD, &left) == 0 && left == 0;
    });
  }

  // The end of the data file.
  void end() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// Holds a lock on a file, as another program reading or writing it would.
class HeldLock {
 public:
  HeldLock(const std::string& path, int kind)
      : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    locked_ = fd_ >= 0 && ::flock(fd_, kind | LOCK_NB) == 0;
  }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  ~HeldLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool locked() const { return locked_; }

 private:
  int fd_;
  bool locked_ = false;
};

// --- Locks -----------------------------------------------------------------

struct LockCase {
  std::string name;
  std::string lockedFile;  // saida.lst or dados.dat
  int lockKind;
  std::string address;
};

void PrintTo(const LockCase& run, std::ostream* out) { *out << run.name; }

class LockedFile : public testing::TestWithParam<LockCase> {};

TEST_P(LockedFile, IsRefusedAndBothFilesStayAsTheyWere) {
  const LockCase& run = GetParam();
  ScratchDirectory directory;
  directory.write("dados.dat", SMALL_DATA);
  directory.write("saida.lst", OLD_OUTPUT);
  HeldLock lock(directory.file(run.lockedFile), run.lockKind);
  ASSERT_TRUE(lock.locked());

  ProgramOutcome outcome =
      runToEnd({{"saida.lst", "dados.dat"}, directory.path()});

  EXPECT_EQ(visible(outcome.console),
            visible(reportText("Permission denied", run.address)));
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(directory.read("saida.lst"), OLD_OUTPUT);
  EXPECT_EQ(directory.read("dados.dat"), SMALL_DATA);
}

INSTANTIATE_TEST_SUITE_P(
    Tervix, LockedFile,
    testing::Values(LockCase{"OutputThatAnotherProgramReads", "saida.lst",
                             LOCK_SH, "1000:0020"},
                    LockCase{"OutputThatAnotherProgramWrites", "saida.lst",
                             LOCK_EX, "1000:0020"},
                    LockCase{"DataFileThatAnotherProgramWrites", "dados.dat",
                             LOCK_EX, "1000:0010"}),
    [](const testing::TestParamInfo<LockCase>& test) {
      return test.param.name;
    });

TEST(TwoRuns, DataFileThatAnotherProgramReadsIsStillRead) {
  ScratchDirectory directory;
  directory.write("dados.dat", SMALL_DATA);
  HeldLock lock(directory.file("dados.dat"), LOCK_SH);
  ASSERT_TRUE(lock.locked());
  ProgramOutcome outcome =
      runToEnd({{"saida.lst", "dados.dat"}, directory.path()});
  EXPECT_EQ(outcome.console, "");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(directory.read("saida.lst"), SMALL_LISTING);
}

TEST(TwoRuns, SecondRunOnTheSameOutputOrReadingItFailsAndTheFirstEndsWhole) {
  ScratchDirectory directory;
  FedDataFile data(directory, "fila.dat");
  ASSERT_TRUE(data.ready());
  directory.write("outro.dat", SMALL_DATA);
  pid_t first = startTervix({{"saida.lst", "fila.dat"}, directory.path()});
  ASSERT_TRUE(data.feed(collectionRecords(1, 500)));

  ProgramOutcome sameOutput =
      runToEnd({{"saida.lst", "outro.dat"}, directory.path()});
  EXPECT_EQ(visible(sameOutput.console),
            visible(reportText("Permission denied", "1000:0020")));
  EXPECT_EQ(sameOutput.status, 1);
  ProgramOutcome readingIt =
      runToEnd({{"outra.lst", "saida.lst"}, directory.path()});
  EXPECT_EQ(visible(readingIt.console),
            visible(reportText("Permission denied", "1000:0010")));
  EXPECT_EQ(readingIt.status, 1);
  EXPECT_FALSE(fs::exists(directory.file("outra.lst")));

  ASSERT_TRUE(data.feed(collectionRecords(501, 3000)));
  data.end();
  EXPECT_EQ(waitForEnd(first), 0);
  EXPECT_EQ(directory.read("saida.lst"), collectionLines(1, 3000));
}

// --- Closed standard descriptors ---------------------------------------------

struct ClosedCase {
  std::string name;
  std::vector<int> closed;
};

void PrintTo(const ClosedCase& run, std::ostream* out) { *out << run.name; }

class ClosedDescriptors : public testing::TestWithParam<ClosedCase> {};

TEST_P(ClosedDescriptors, NeverTakeTheFilesOfTheRun) {
  ScratchDirectory directory;
  // Cut short: the run fails after its first line.
  directory.write("dados.dat", "COL,A1,3,T1\r\nCOL,X7\r\n");
  Start start{{"saida.lst", "dados.dat"}, directory.path()};
  start.closed = GetParam().closed;
  ProgramOutcome outcome = runToEnd(start);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(visible(directory.read("saida.lst")),
            visible("\"COLECAO\" \"A1\" \"T1\"\r\n"));
  EXPECT_EQ(directory.read("dados.dat"), "COL,A1,3,T1\r\nCOL,X7\r\n");
}

INSTANTIATE_TEST_SUITE_P(Tervix, ClosedDescriptors,
                         testing::Values(ClosedCase{"InputAndOutput", {0, 1}},
                                         ClosedCase{"OutputAlone", {1}},
                                         ClosedCase{"InputAlone", {0}},
                                         ClosedCase{"AllThree", {0, 1, 2}}),
                         [](const testing::TestParamInfo<ClosedCase>& test) {
                           return test.param.name;
                         });

TEST(ClosedDescriptors, ConsoleClosedCompleteRunEndsWithZero) {
  ScratchDirectory directory;
  directory.write("dados.dat", SMALL_DATA);
  Start start{{"saida.lst", "dados.dat"}, directory.path()};
  start.closed = {0, 1};
  EXPECT_EQ(runToEnd(start).status, 0);
  EXPECT_EQ(directory.read("saida.lst"), SMALL_LISTING);
}

// --- Signals -------------------------------------------------------------

struct SignalCase {
  std::string name;
  int signalNumber;
};

const SignalCase RUN_SIGNALS[] = {{"Interrupt", SIGINT},
                                  {"Termination", SIGTERM},
                                  {"HangUp", SIGHUP},
                                  {"Quit", SIGQUIT}};

void PrintTo(const SignalCase& run, std::ostream* out) { *out << run.name; }

std::string signalName(const testing::TestParamInfo<SignalCase>& test) {
  return test.param.name;
}

class SignalDuringFileRun : public testing::TestWithParam<SignalCase> {};

// The run waits for more data with less than one block of listing
// collected: nothing has reached the file yet.
TEST_P(SignalDuringFileRun, WritesTheLinesCollectedThenEndsAsTheSignalWould) {
  ScratchDirectory directory;
  FedDataFile data(directory, "fila.dat");
  ASSERT_TRUE(data.ready());
  pid_t run = startTervix({{"saida.lst", "fila.dat"}, directory.path()});
  // The last record is cut short: its line is not formed.
  ASSERT_TRUE(data.feed(collectionRecords(1, 300) + "COL,C301,3"));
  ASSERT_TRUE(waitUntilAsleep(run));
  ::kill(run, GetParam().signalNumber);
  EXPECT_EQ(waitForEnd(run), 128 + GetParam().signalNumber);
  EXPECT_TRUE(directory.read("saida.lst") == collectionLines(1, 300))
      << directory.read("saida.lst").size() << " bytes";
}

INSTANTIATE_TEST_SUITE_P(Tervix, SignalDuringFileRun,
                         testing::ValuesIn(RUN_SIGNALS), signalName);

TEST(SignalDuringFileRun, AfterSeveralBlocksTheListingHoldsEveryLine) {
  ScratchDirectory directory;
  FedDataFile data(directory, "fila.dat");
  ASSERT_TRUE(data.ready());
  pid_t run = startTervix({{"saida.lst", "fila.dat"}, directory.path()});
  ASSERT_TRUE(data.feed(collectionRecords(1, 7001) + "COL,C7002"));
  ASSERT_TRUE(waitUntilAsleep(run));
  ::kill(run, SIGTERM);
  EXPECT_EQ(waitForEnd(run), 128 + SIGTERM);
  std::string listing = directory.read("saida.lst");
  std::string expected = collectionLines(1, 7001);
  ASSERT_GT(expected.size(), 3u * 65536u);
  EXPECT_EQ(listing.size(), expected.size());
  EXPECT_TRUE(listing == expected);
}

// The output is a pipe that nobody reads: the run waits to hand on its
// second block. The signal then lets the whole lines of that block go on,
// and nothing of the line that the block cuts.
TEST(SignalDuringFileRun, WaitingToHandOnABlockWritesItsWholeLines) {
  ScratchDirectory directory;
  std::string pipePath = directory.file("saida.lst");
  ASSERT_EQ(::mkfifo(pipePath.c_str(), 0644), 0);
  int listing = ::open(pipePath.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(listing, 0);
  constexpr int BLOCK = 65536;
  ASSERT_GE(::fcntl(listing, F_SETPIPE_SZ, BLOCK), BLOCK);
  ASSERT_EQ(::fcntl(listing, F_GETPIPE_SZ), BLOCK);
  directory.write("dados.dat", collectionRecords(1, 5000));
  std::string whole = collectionLines(1, 5000);
  ASSERT_GT(whole.size(), 2u * BLOCK);

  pid_t run = startTervix({{"saida.lst", "dados.dat"}, directory.path()});
  ASSERT_TRUE(waitUntilAsleep(run));
  ::kill(run, SIGTERM);
  std::string taken;
  auto takeWhatIsThere = [&] {
    char buffer[4096];
    ssize_t count;
    while ((count = ::read(listing, buffer, sizeof buffer)) > 0) {
      taken.append(buffer, static_cast<std::size_t>(count));
    }
  };
  int status = -1;
  ASSERT_TRUE(waitUntil([&] {
    takeWhatIsThere();
    int raw = 0;
    if (::waitpid(run, &raw, WNOHANG) != run) return false;
    status = WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : WEXITSTATUS(raw);
    return true;
  }));
  takeWhatIsThere();
  ::close(listing);
  EXPECT_EQ(status, 128 + SIGTERM);
  std::size_t lineEnd = whole.rfind("\r\n", 2 * BLOCK - 2) + 2;
  EXPECT_EQ(taken.size(), lineEnd);
  EXPECT_TRUE(taken == whole.substr(0, lineEnd));
}

TEST(SignalDuringFileRun, IgnoredSignalStaysIgnored) {
  ScratchDirectory directory;
  FedDataFile data(directory, "fila.dat");
  ASSERT_TRUE(data.ready());
  // As a shell starts a job in the background: interrupts ignored.
  ::signal(SIGINT, SIG_IGN);
  pid_t run = ::fork();
  if (run == 0) {
    if (::chdir(directory.path().c_str()) != 0) ::_exit(126);
    int nothing = ::open("/dev/null", O_RDWR);
    ::dup2(nothing, 0);
    ::dup2(nothing, 1);
    ::execl(TERVIX_BINARY, TERVIX_BINARY, "saida.lst", "fila.dat", nullptr);
    ::_exit(127);
  }
  ::signal(SIGINT, SIG_DFL);
  ASSERT_TRUE(data.feed(collectionRecords(1, 10)));
  ::kill(run, SIGINT);
  ASSERT_TRUE(data.feed(collectionRecords(11, 20)));
  data.end();
  EXPECT_EQ(waitForEnd(run), 0);
  EXPECT_EQ(directory.read("saida.lst"), collectionLines(1, 20));
}

// A stand-in spooler: it records its process, copies the listing, and
// records that it saw the end of its input.
constexpr char RECORDING_SPOOLER[] =
    "#!/bin/sh\n"
    "echo $$ > lp.pid\n"
    "cat > printed.out\n"
    "echo end > lp.saw-end\n";

class SignalDuringPrinterRun : public testing::TestWithParam<SignalCase> {};

TEST_P(SignalDuringPrinterRun, EndsTheSpoolerBeforeItSeesTheEndOfTheListing) {
  ScratchDirectory directory;
  fs::create_directory(directory.file("bin"));
  directory.write("bin/lp", RECORDING_SPOOLER);
  fs::permissions(directory.file("bin/lp"), fs::perms(0755));
  FedDataFile data(directory, "fila.dat");
  ASSERT_TRUE(data.ready());
  Start start{{"PRN", "fila.dat"}, directory.path()};
  start.path = directory.file("bin") + ":" + std::getenv("PATH");
  pid_t run = startTervix(start);
  ASSERT_TRUE(data.feed(collectionRecords(1, 200)));
  // The spooler has taken the lines so far.
  ASSERT_TRUE(waitUntil([&] {
    return directory.read("printed.out") == collectionLines(1, 200);
  }));
  ::kill(run, GetParam().signalNumber);
  EXPECT_EQ(waitForEnd(run), 128 + GetParam().signalNumber);
  std::string spooler = "/proc/" + directory.read("lp.pid");
  if (!spooler.empty() && spooler.back() == '\n') spooler.pop_back();
  // Once the spooler is gone, it can no longer record anything.
  ASSERT_TRUE(waitUntil([&] { return !fs::exists(spooler); }));
  EXPECT_FALSE(fs::exists(directory.file("lp.saw-end")));
}

INSTANTIATE_TEST_SUITE_P(Tervix, SignalDuringPrinterRun,
                         testing::ValuesIn(RUN_SIGNALS), signalName);

TEST(SignalDuringPrinterRun, CompletePrinterRunStillEndsTheJob) {
  ScratchDirectory directory;
  fs::create_directory(directory.file("bin"));
  directory.write("bin/lp", RECORDING_SPOOLER);
  fs::permissions(directory.file("bin/lp"), fs::perms(0755));
  directory.write("dados.dat", SMALL_DATA);
  Start start{{"PRN", "dados.dat"}, directory.path()};
  start.path = directory.file("bin") + ":" + std::getenv("PATH");
  EXPECT_EQ(runToEnd(start).status, 0);
  EXPECT_EQ(directory.read("printed.out"), SMALL_LISTING);
  EXPECT_EQ(directory.read("lp.saw-end"), "end\n");
}

// --- Memory --------------------------------------------------------------

// Under every limit at which the program can start at all, a run either
// lists the file whole or stops with its message and leaves the output as
// it was; it never ends without a message.
TEST(ShortOfMemory, RunStopsWithAMessageOrListsTheFileWhole) {
  if (SANITIZED_BUILD) GTEST_SKIP() << "the sanitizer runtime needs more";
  ScratchDirectory directory;
  directory.write("dados.dat", collectionRecords(1, 2000));
  constexpr rlim_t KIB = 1024;
  constexpr rlim_t STEP = 8 * KIB;
  // The lowest limit at which the usage line can be given.
  rlim_t limit = 1024 * KIB;
  while (true) {
    Start start{{}, directory.path()};
    start.addressSpace = limit;
    if (runToEnd(start).status == 0) break;
    limit += STEP;
    ASSERT_LT(limit, 256 * 1024 * KIB) << "the program does not start";
  }
  int stopped = 0;
  for (;; limit += STEP) {
    SCOPED_TRACE(std::to_string(limit / KIB) + " KiB");
    directory.write("saida.lst", OLD_OUTPUT);
    Start start{{"saida.lst", "dados.dat"}, directory.path()};
    start.addressSpace = limit;
    ProgramOutcome outcome = runToEnd(start);
    if (outcome.status == 0) {
      EXPECT_EQ(directory.read("saida.lst"), collectionLines(1, 2000));
      break;
    }
    ++stopped;
    ASSERT_EQ(outcome.status, 1);
    EXPECT_EQ(visible(outcome.console),
              visible(reportText("Out of string space", "1000:0030")));
    EXPECT_EQ(directory.read("saida.lst"), OLD_OUTPUT);
  }
  EXPECT_GT(stopped, 0);
}

}  // namespace
}  // namespace tervix
