// Whole-program runs of the built tervix against the real file system, the
// print spooler and the resource limits of this machine: console bytes, exit
// status and the files left behind.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <poll.h>
#include <set>
#include <signal.h>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "tests/program_runner.h"
#include "tests/run_in_memory.h"

// Runs the built program as a child process in a temporary directory and compares its console
// bytes, exit status and leftover files with a table of cases. systemCases() builds SystemCase
// values that hold the files to lay out, the arguments, the limits and the expected results. The
// body of SystemRun turns one such value into real files inside a Sandbox, assembles a ChildSetup,
// runs the child and then checks the directory. The files must exist before the child starts, and
// the Sandbox must outlive the checks, because its destructor kills helper programs and gives up
// the directory. The names expected at the top level are gathered along the way, so an unexpected
// extra file fails the case too.
extern char** environ;

namespace tervix {
namespace {

namespace fs = std::filesystem;

// Kept as text because it is pasted into the setpriv options, where it serves as both the user and
// the group id. The refusal cases depend on this user owning none of the files that the test
// creates.
constexpr char UNPRIVILEGED_USER[] = "65534";

// The program is built with the same flags as this test.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED_BUILD = true;
#else
constexpr bool SANITIZED_BUILD = false;
#endif

// A fresh directory under the system's temporary directory for one test,
// removed with everything in it (and every program it started) at the end.
class Sandbox {
 public:
  Sandbox() = default;
  // A copy would kill and wait for the same processes a second time, so a Sandbox stays with the
  // scope that made it.
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;
  // The body runs before the members are destroyed, so the helper programs are gone by the time
  // directory_ is given up. SIGKILL cannot be ignored, which keeps waitpid from sitting out the
  // 120 seconds of a sleep, and the wait also collects the child so that no zombie stays behind.
  ~Sandbox() {
    for (pid_t child : children_) {
      ::kill(child, SIGKILL);
      ::waitpid(child, nullptr, 0);
    }
  }

  // An empty root means that no directory could be made; the test asserts this before it creates
  // anything.
  bool ready() const { return !root().empty(); }
  const std::string& root() const { return directory_.path(); }
  std::string path(std::string_view name) const {
    return directory_.file(name);
  }

  void write(std::string_view name, std::string_view bytes,
             fs::perms mode = fs::perms(0644)) {
    directory_.write(name, bytes, mode);
  }

  // Yields nullopt for a file that is not there, which lets a caller tell a missing file from an
  // empty one.
  std::optional<std::string> read(std::string_view name) const {
    return directory_.readIfThere(name);
  }

  // Looks at the name itself and does not follow a symbolic link, so a dangling link counts as
  // existing. An error other than "not found" also counts as existing, which makes a check for
  // absence fail instead of passing by accident.
  bool exists(std::string_view name) const {
    std::error_code ignored;
    return fs::symlink_status(path(name), ignored).type() !=
           fs::file_type::not_found;
  }

  // The names right inside the sandbox.
  std::set<std::string> entries() const {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(root())) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  // Keeps a program running from a copy of `sleep` named `name`.
  bool startBusyProgram(std::string_view name) {
    std::string sleep = programOnPath("sleep");
    if (sleep.empty()) return false;
    fs::copy_file(sleep, path(name));
    // The copy may inherit a mode without write permission. With 0755 its owner may write, so for
    // an ordinary user a refused open comes from the running program and not from the mode bits.
    fs::permissions(path(name), fs::perms(0755));
    // One descriptor serves as both input and output, so the helper neither reads the test's input
    // nor writes to its console. The parent closes its own copy after the start.
    int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    ChildSetup setup;
    setup.argv = {path(name), "120"};
    setup.environment = environmentWithPath(std::nullopt);
    setup.directory = root();
    setup.input = nothing;
    setup.output = nothing;
    pid_t child = startChild(setup);
    ::close(nothing);
    if (child < 0) return false;
    // Recorded before the probing starts, so the destructor also ends a child whose file never
    // became busy.
    children_.push_back(child);
    // The program's file is busy once it runs. The probe waits first: a
    // program cannot start while its file is open for writing.
    for (int i = 0; i < 40; ++i) {
      ::usleep(50000);
      // A successful open shows that the program is not running yet. That descriptor must be
      // closed again before the next sleep, or it would itself hold off the start.
      int fd = ::open(path(name).c_str(), O_WRONLY | O_CLOEXEC);
      if (fd < 0) return true;
      ::close(fd);
    }
    return false;
  }

 private:
  // Declared before children_ and therefore destroyed after it; the destructor body has already
  // stopped the processes by then.
  ScratchDirectory directory_;
  std::vector<pid_t> children_;
};

// The console report of a failure.
constexpr char USAGE[] =
    "Uso:   TERVIX   PRN|arquivo-de-saida   [SIT] [BLO] [CIL] [MED] [POL] "
    "[AMO] [MRN] [SUS] [ANI] [DIR]   arquivo-dos-dados\r\n";

// Collection records with a foreign record between them, and their listing.
const std::string SMALL_DATA =
    "COL,X7,3,TITULO\r\nXYZ,skipped,1\r\nCOL,A1,2,Outro titulo\r\n";
// The first, second and fourth fields of a COL record reach the listing, the first one as COLECAO;
// the number in the third field does not appear. The XYZ record leaves no line, so three records
// give two lines.
const std::string SMALL_LISTING =
    "\"COLECAO\" \"X7\" \"TITULO\"\r\n\"COLECAO\" \"A1\" \"Outro titulo\"\r\n";
// Differs from the listings expected here, so a run that truncates or rewrites an output it should
// leave alone is noticed.
const std::string OLD_OUTPUT = "antigo\r\n";

// `count` numbered collection records; every listing line tells its place.
std::string collectionRecords(int count) {
  std::string data;
  for (int i = 1; i <= count; ++i) {
    data +=
        "COL,C" + std::to_string(i) + ",3,TITULO " + std::to_string(i) + "\r\n";
  }
  return data;
}

std::string collectionLines(int count) {
  std::string listing;
  for (int i = 1; i <= count; ++i) {
    listing += "\"COLECAO\" \"C" + std::to_string(i) + "\" \"TITULO " +
               std::to_string(i) + "\"\r\n";
  }
  return listing;
}

// Some hundreds of KB: more than a pipe holds and several listing blocks.
constexpr int BIG_COUNT = 10000;
// 80286 bytes of listing: one block of 65536 and a rest for the close.
constexpr int MEDIUM_COUNT = 2500;
// Used both as a file size limit and as the length of the expected remainder. With MEDIUM_LISTING
// the first block fits exactly and the remaining 80286 - 65536 = 14750 bytes meet the limit at the
// close.
constexpr rlim_t LISTING_BLOCK = 65536;
const std::string BIG_DATA = collectionRecords(BIG_COUNT);
// 327788 bytes, or five blocks of 65536 and 108 bytes more, so the mid-run failures have several
// block writes in which to appear.
const std::string BIG_LISTING = collectionLines(BIG_COUNT);
const std::string MEDIUM_DATA = collectionRecords(MEDIUM_COUNT);
const std::string MEDIUM_LISTING = collectionLines(MEDIUM_COUNT);

// What the sandbox holds before a run.
struct Entry {
  enum Kind { FILE, DIRECTORY, HARD_LINK, SYMBOLIC_LINK, SOCKET, BUSY_PROGRAM };
  Kind kind;
  std::string name;
  // Unused for directories, sockets and busy programs. A hard link's target is resolved inside the
  // sandbox, while a symbolic link stores the text as given, and the system reads a relative one
  // from the link's own directory.
  std::string bytes;  // the content of a file, the target of a link
  // Applied to files and directories; the other kinds ignore it.
  fs::perms mode = fs::perms(0644);
};

Entry file(std::string name, std::string bytes,
           fs::perms mode = fs::perms(0644)) {
  return {Entry::FILE, std::move(name), std::move(bytes), mode};
}
Entry directory(std::string name, fs::perms mode = fs::perms(0755)) {
  return {Entry::DIRECTORY, std::move(name), "", mode};
}
Entry hardLink(std::string name, std::string target) {
  return {Entry::HARD_LINK, std::move(name), std::move(target),
          fs::perms(0644)};
}
Entry symbolicLink(std::string name, std::string target) {
  return {Entry::SYMBOLIC_LINK, std::move(name), std::move(target),
          fs::perms(0644)};
}
Entry socketFile(std::string name) {
  return {Entry::SOCKET, std::move(name), "", fs::perms(0644)};
}
Entry busyProgram(std::string name) {
  return {Entry::BUSY_PROGRAM, std::move(name), "", fs::perms(0755)};
}

// The spooler `lp` that a printer run finds on PATH.
enum class Spooler {
  UNCHANGED,  // PATH as the test has it
  MISSING,    // PATH holds no lp
  COPYING,    // takes the listing and reports its job on its own output
  FAILING,    // takes the listing and refuses the job
  QUITTING,   // stops reading early
};

// The constructor takes what a case cannot do without, and the chained setters add the rest. The
// status defaults to 1 because most cases expect a failure report; complete runs and the usage
// line pass 0.
struct SystemCase {
  SystemCase(std::string caseName, std::vector<std::string> words,
             std::vector<Entry> files, std::string expectedConsole,
             int expectedStatus = 1)
      : name(std::move(caseName)),
        arguments(std::move(words)),
        before(std::move(files)),
        console(std::move(expectedConsole)),
        status(expectedStatus) {}

  // The setters work on temporaries and hand the value on by move, so they can be chained inside
  // the initializer list. They write different fields, so their order in a chain does not matter.
  SystemCase leaving(
      std::vector<std::pair<std::string, std::optional<std::string>>>
          files) && {
    after = std::move(files);
    return std::move(*this);
  }
  SystemCase printingThrough(Spooler kind) && {
    spooler = kind;
    return std::move(*this);
  }
  SystemCase asUnprivilegedUser() && {
    unprivileged = true;
    return std::move(*this);
  }
  // A write that crosses the limit stores the bytes up to it, and the next one fails. With 100000
  // the first block of 65536 fits and 34464 bytes of the second do, so the file ends at exactly
  // 100000 bytes, even in the middle of a line.
  SystemCase withFileSizeLimit(rlim_t bytes) && {
    fileSizeLimit = bytes;
    return std::move(*this);
  }
  // The limit is one above the highest descriptor allowed. With 4, descriptors 0 to 2 are the
  // standard streams and 3 goes to the data file, which leaves none for the output.
  SystemCase withOpenFileLimit(rlim_t descriptors) && {
    openFileLimit = descriptors;
    return std::move(*this);
  }

  std::string name;
  std::vector<std::string> arguments;
  std::vector<Entry> before;
  std::string console;
  // Compared exactly, so a failure has to end with this status as well as print the right report.
  int status;
  // Files after the run: their bytes, or nullopt when they must not exist.
  std::vector<std::pair<std::string, std::optional<std::string>>> after;
  // Anything but UNCHANGED makes the test create a bin directory in the sandbox and replace PATH
  // for the child.
  Spooler spooler = Spooler::UNCHANGED;
  // Run as a user who owns nothing in the sandbox.
  bool unprivileged = false;
  std::optional<rlim_t> fileSizeLimit;
  std::optional<rlim_t> openFileLimit;
};

// The scripts use relative names, so their files land in the child's working directory, the
// sandbox root. The test does not ask for a script for UNCHANGED or MISSING.
std::string spoolerScript(Spooler spooler) {
  switch (spooler) {
    case Spooler::COPYING:
      // The job message goes to the script's own output and must not reach the console, which
      // these cases expect to be empty. The argument count is saved so that a case can check that
      // lp was called with none.
      return "#!/bin/sh\n"
             "echo \"request id is lp-1 (1 file(s))\"\n"
             "echo $# > lp.args\n"
             "exec cat > printed.out\n";
    case Spooler::FAILING:
      // Reads the whole listing first, so the exit status is the only sign of the refusal.
      return "#!/bin/sh\ncat > /dev/null\nexit 3\n";
    case Spooler::QUITTING:
      // Leaves after 100 bytes. The case pairs it with BIG_DATA, whose listing is too large to fit
      // in the pipe, so the program is still writing when its reader disappears.
      return "#!/bin/sh\nexec head -c 100 > /dev/null\n";
    default:
      return "";
  }
}

// Shows where two long byte strings part, instead of dumping them whole.
testing::AssertionResult sameBytes(const std::string& actual,
                                   const std::string& expected) {
  if (actual == expected) return testing::AssertionSuccess();
  // Stops at the first difference or at the end of the shorter string, so when one string is a
  // prefix of the other the reported position is the shorter length.
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() &&
         actual[at] == expected[at]) {
    ++at;
  }
  // Shows up to 40 bytes of context before the difference in a window of 80: a difference at byte
  // 65 shows bytes 25 to 104. The start is at most `at`, so substr stays within both strings.
  std::size_t from = at < 40 ? 0 : at - 40;
  return testing::AssertionFailure()
         << actual.size() << " bytes instead of " << expected.size()
         << ", first difference at byte " << at
         << "\n  actual:   " << visible(actual.substr(from, 80))
         << "\n  expected: " << visible(expected.substr(from, 80));
}

// Names the case in test reports instead of dumping its bytes.
void PrintTo(const SystemCase& run, std::ostream* out) { *out << run.name; }

// Adds no state of its own; the test body holds its Sandbox as a local, so cases do not share
// files.
class SystemRun : public testing::TestWithParam<SystemCase> {};

TEST_P(SystemRun, ConsoleStatusAndFiles) {
  const SystemCase& run = GetParam();
  Sandbox sandbox;
  ASSERT_TRUE(sandbox.ready());
  bool privileged = ::geteuid() == 0;

  std::set<std::string> expectedEntries;
  for (const Entry& entry : run.before) {
    std::string at = sandbox.path(entry.name);
    // Takes the first component of the name because entries() lists the top level alone:
    // "sub/Dados.Dat" contributes "sub". Repeated names collapse in the set.
    expectedEntries.insert(fs::path(entry.name).begin()->string());
    switch (entry.kind) {
      case Entry::FILE:
        sandbox.write(entry.name, entry.bytes, entry.mode);
        break;
      case Entry::DIRECTORY:
        fs::create_directory(at);
        // Set in a separate step because create_directory takes its mode from the defaults and the
        // umask.
        fs::permissions(at, entry.mode);
        break;
      case Entry::HARD_LINK:
        fs::create_hard_link(sandbox.path(entry.bytes), at);
        break;
      case Entry::SYMBOLIC_LINK:
        fs::create_symlink(entry.bytes, at);
        break;
      case Entry::SOCKET: {
        // Binding creates the socket file, and closing the descriptor leaves it on disk. Nothing
        // listens on it; the case needs a name of that file type.
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        struct sockaddr_un address {};
        address.sun_family = AF_UNIX;
        // Strictly less, because the copy below includes the terminating zero and the address
        // field is short.
        ASSERT_LT(at.size(), sizeof address.sun_path);
        std::memcpy(address.sun_path, at.c_str(), at.size() + 1);
        ASSERT_EQ(::bind(fd, reinterpret_cast<struct sockaddr*>(&address),
                         sizeof address),
                  0);
        ::close(fd);
        break;
      }
      case Entry::BUSY_PROGRAM:
        // Without a file that is really busy, the expected refusal could not occur, so the case is
        // skipped and not failed.
        if (!sandbox.startBusyProgram(entry.name)) {
          GTEST_SKIP() << "this system lets a running program's file be "
                          "opened for writing";
        }
        break;
    }
  }

  if (run.openFileLimit && SANITIZED_BUILD) {
    GTEST_SKIP() << "the sanitizer runtime needs spare descriptors of its own";
  }

  ChildSetup setup;
  setup.directory = sandbox.root();
  setup.fileSizeLimit = run.fileSizeLimit;
  setup.openFileLimit = run.openFileLimit;
  std::optional<std::string> path;
  if (run.spooler != Spooler::UNCHANGED) {
    fs::create_directory(sandbox.path("bin"));
    expectedEntries.insert("bin");
    // For MISSING this empty directory is the whole PATH, which hides an lp installed on the
    // machine. Otherwise the old PATH follows it, so the script's lp is found first and cat and
    // head are still available.
    path = sandbox.path("bin");
    if (run.spooler != Spooler::MISSING) {
      sandbox.write("bin/lp", spoolerScript(run.spooler), fs::perms(0755));
      *path += ":" + std::string(std::getenv("PATH"));
    }
  }
  setup.environment = environmentWithPath(path);

  // When the test itself is not root, the file modes already bind it, and the program runs
  // directly.
  if (run.unprivileged && privileged) {
    // Root may read and write everything; a user who owns nothing here
    // meets the refusals. The program is copied where that user can run it.
    std::string setpriv = programOnPath("setpriv");
    ASSERT_FALSE(setpriv.empty()) << "setpriv (util-linux) is needed as root";
    fs::copy_file(TERVIX_BINARY, sandbox.path("tervix"));
    fs::permissions(sandbox.path("tervix"), fs::perms(0755));
    // Others may now enter and list the sandbox but not create files in it. Without this the other
    // user might not reach the program or the data.
    fs::permissions(sandbox.root(), fs::perms(0755));
    expectedEntries.insert("tervix");
    // setpriv changes the ids and then executes the program in its own place, so the exit status
    // that comes back is the program's. Clearing the groups drops those of root, which could
    // otherwise still grant access.
    setup.argv = {setpriv, std::string("--reuid=") + UNPRIVILEGED_USER,
                  std::string("--regid=") + UNPRIVILEGED_USER, "--clear-groups",
                  sandbox.path("tervix")};
  } else {
    setup.argv = {TERVIX_BINARY};
  }
  // Appended last, so the case's words follow the program name with or without the setpriv prefix.
  setup.argv.insert(setup.argv.end(), run.arguments.begin(),
                    run.arguments.end());

  ProgramOutcome outcome = runChild(setup);

  EXPECT_FALSE(outcome.timedOut);
  EXPECT_EQ(visible(outcome.console), visible(run.console));
  EXPECT_EQ(outcome.status, run.status);
  for (const auto& [name, bytes] : run.after) {
    SCOPED_TRACE(name);
    std::optional<std::string> actual = sandbox.read(name);
    // The name is not added to the expected entries, so an absent file is checked here and again
    // by the final comparison.
    if (!bytes) {
      EXPECT_FALSE(sandbox.exists(name));
      continue;
    }
    // An absolute name lies outside the sandbox and would not show up among its entries.
    if (fs::path(name).is_relative()) {
      expectedEntries.insert(fs::path(name).begin()->string());
    }
    // Guards the dereference below and ends the test if the file is missing.
    ASSERT_TRUE(actual.has_value());
    EXPECT_TRUE(sameBytes(*actual, *bytes));
  }
  // Nothing else was created.
  std::set<std::string> entries = sandbox.entries();
  // Both files come from the script, including in cases that do not list them; the lower-case
  // printer case names printed.out alone.
  if (run.spooler == Spooler::COPYING) {
    expectedEntries.insert({"printed.out", "lp.args"});
  }
  // Compares in both directions: an entry laid out before the run must still be there, and a stray
  // temporary file fails the case.
  EXPECT_EQ(entries, expectedEntries);
}

// Longer than the 255 bytes that common file systems allow in one name, so the open fails whatever
// the directory holds.
const std::string LONG_NAME(300, 'd');

// The address in a report tells which step failed. Among these cases a bad data file gives
// 1000:0010 and a bad output 1000:0020. A disk that fills up mid-run gives 3000:0010, and one that
// fails at the close gives 3000:0020.
std::vector<SystemCase> systemCases() {
  using perms = fs::perms;
  using std::nullopt;
  // Several cases fix the order of the steps: with the data file missing, the old output must keep
  // its bytes, so the data file has to be opened before the output is touched. An output that
  // reaches the data file under another spelling or through a link must be refused with the data
  // intact. A record cut short still leaves the lines before it in the listing, although the run
  // ends with status 1.
  return {
      // Complete runs.
      SystemCase("CompleteRunReplacesAnExistingListing",
                 {"saida.lst", "dados.dat"},
                 {file("dados.dat", SMALL_DATA),
                  file("saida.lst", std::string(5000, 'x'))},
                 "", 0)
          .leaving({{"saida.lst", SMALL_LISTING}, {"dados.dat", SMALL_DATA}}),
      SystemCase("NamesKeepTheirCaseAndBackslashSeparatesDirectories",
                 {"Saida.Lst", "", "sit", "sub\\Dados.Dat"},
                 {directory("sub"), file("sub/Dados.Dat", SMALL_DATA)}, "", 0)
          .leaving({{"Saida.Lst", SMALL_LISTING}, {"SAIDA.LST", nullopt}}),
      SystemCase("EmptyDataFileGivesAnEmptyListing", {"saida.lst", "dados.dat"},
                 {file("dados.dat", "")}, "", 0)
          .leaving({{"saida.lst", ""}}),
      SystemCase("DataEndingInsideARecordKeepsTheLinesBefore",
                 {"saida.lst", "dados.dat"},
                 {file("dados.dat", "COL,A1,3,T1\r\nCOL,X7\r\n")},
                 reportText("Input past end of file", "1100:0040"))
          .leaving({{"saida.lst", "\"COLECAO\" \"A1\" \"T1\"\r\n"}}),

      // The usage line.
      SystemCase("UsageWithoutArguments", {}, {}, USAGE, 0),
      SystemCase("UsageWithBlankArguments", {"  ", " "},
                 {file("saida.lst", OLD_OUTPUT)}, USAGE, 0)
          .leaving({{"saida.lst", OLD_OUTPUT}}),

      // Names that cannot be files.
      SystemCase("OneWordHasNoDataFileName", {"dados.dat"},
                 {file("dados.dat", SMALL_DATA)},
                 reportText("Bad file name or number", "1000:0010")),
      SystemCase("WordsSeparatedByATabAreOneWord", {"saida.lst\tdados.dat"},
                 {file("dados.dat", SMALL_DATA)},
                 reportText("Bad file name or number", "1000:0010"))
          .leaving({{"saida.lst", nullopt}}),
      SystemCase("SemicolonInDataFileName", {"saida.lst", "dad;os.dat"},
                 {file("dad;os.dat", SMALL_DATA)},
                 reportText("Bad file name", "1000:0010"))
          .leaving({{"saida.lst", nullopt}}),
      SystemCase("ControlCharacterInDataFileName",
                 {"saida.lst", "dados\x01.dat"},
                 {file("dados\x01.dat", SMALL_DATA)},
                 reportText("Bad file name", "1000:0010")),
      SystemCase("WildcardInOutputName", {"sa*da.lst", "dados.dat"},
                 {file("dados.dat", SMALL_DATA)},
                 reportText("Bad file name", "1000:0020"))
          .leaving({{"sa*da.lst", nullopt}}),
      SystemCase("DataFileNameTooLong", {"saida.lst", LONG_NAME}, {},
                 reportText("Bad file name", "1000:0010")),
      SystemCase("OutputNameTooLong", {LONG_NAME, "dados.dat"},
                 {file("dados.dat", SMALL_DATA)},
                 reportText("Bad file name", "1000:0020")),

      // Missing files and directories.
      SystemCase("MissingDataFileLeavesTheOutputAlone",
                 {"saida.lst", "falta.dat"}, {file("saida.lst", OLD_OUTPUT)},
                 reportText("File not found", "1000:0010"))
          .leaving({{"saida.lst", OLD_OUTPUT}}),
      SystemCase("MissingDirectoryOfDataFile", {"saida.lst", "nada/dados.dat"},
                 {file("saida.lst", OLD_OUTPUT)},
                 reportText("Path not found", "1000:0010"))
          .leaving({{"saida.lst", OLD_OUTPUT}}),
      SystemCase("DataFileNamedAsADirectoryOfAFile",
                 {"saida.lst", "dados.dat/x"}, {file("dados.dat", SMALL_DATA)},
                 reportText("Path not found", "1000:0010")),
      SystemCase("MissingDirectoryOfOutput", {"nada/saida.lst", "dados.dat"},
                 {file("dados.dat", SMALL_DATA)},
                 reportText("Path not found", "1000:0020")),

      // The output is the data file.
      SystemCase("OutputHasTheDataFileName", {"dados.dat", "dados.dat"},
                 {file("dados.dat", SMALL_DATA)},
                 reportText("File already open", "1000:0020"))
          .leaving({{"dados.dat", SMALL_DATA}}),
      SystemCase(
          "OutputIsAHardLinkOfTheDataFile", {"elo.dat", "dados.dat"},
          {file("dados.dat", SMALL_DATA), hardLink("elo.dat", "dados.dat")},
          reportText("File already open", "1000:0020"))
          .leaving({{"dados.dat", SMALL_DATA}}),
      SystemCase("OutputIsASymbolicLinkToTheDataFile",
                 {"atalho.dat", "dados.dat"},
                 {file("dados.dat", SMALL_DATA),
                  symbolicLink("atalho.dat", "dados.dat")},
                 reportText("File already open", "1000:0020"))
          .leaving({{"dados.dat", SMALL_DATA}}),
      SystemCase("OutputSpellsTheDataFileAnotherWay",
                 {"./dados.dat", "sub/../dados.dat"},
                 {file("dados.dat", SMALL_DATA), directory("sub")},
                 reportText("File already open", "1000:0020"))
          .leaving({{"dados.dat", SMALL_DATA}}),
      SystemCase("OutputSpellsTheDataFileWithBackslashes",
                 {"sub\\..\\dados.dat", "dados.dat"},
                 {file("dados.dat", SMALL_DATA), directory("sub")},
                 reportText("File already open", "1000:0020"))
          .leaving({{"dados.dat", SMALL_DATA}}),
      SystemCase("ReadOnlyDataFileIsStillTheOpenDataFile",
                 {"dados.dat", "dados.dat"},
                 {file("dados.dat", SMALL_DATA, perms(0444))},
                 reportText("File already open", "1000:0020"))
          .leaving({{"dados.dat", SMALL_DATA}})
          .asUnprivilegedUser(),

      // Refused access.
      SystemCase("DirectoryAsDataFile", {"saida.lst", "sub"},
                 {directory("sub")},
                 reportText("Path/File access error", "1000:0010"))
          .leaving({{"saida.lst", nullopt}}),
      SystemCase("DirectoryAsOutput", {"sub", "dados.dat"},
                 {file("dados.dat", SMALL_DATA), directory("sub")},
                 reportText("Path/File access error", "1000:0020")),
      SystemCase("UnreadableDataFile", {"saida.lst", "dados.dat"},
                 {file("dados.dat", SMALL_DATA, perms(0200)),
                  file("saida.lst", OLD_OUTPUT, perms(0666))},
                 reportText("Path/File access error", "1000:0010"))
          .leaving({{"saida.lst", OLD_OUTPUT}})
          .asUnprivilegedUser(),
      SystemCase("ReadOnlyOutputFileIsLeftAsItWas", {"saida.lst", "dados.dat"},
                 {file("dados.dat", SMALL_DATA),
                  file("saida.lst", OLD_OUTPUT, perms(0444))},
                 reportText("Path/File access error", "1000:0020"))
          .leaving({{"saida.lst", OLD_OUTPUT}})
          .asUnprivilegedUser(),
      SystemCase(
          "OutputInADirectoryThatRefusesNewFiles",
          {"fechado/saida.lst", "dados.dat"},
          {file("dados.dat", SMALL_DATA), directory("fechado", perms(0555))},
          reportText("Path/File access error", "1000:0020"))
          .leaving({{"fechado/saida.lst", nullopt}})
          .asUnprivilegedUser(),
      SystemCase("OutputIsARunningProgram", {"ocupado", "dados.dat"},
                 {file("dados.dat", SMALL_DATA), busyProgram("ocupado")},
                 reportText("Permission denied", "1000:0020")),

      // Units the system does not have.
      SystemCase("SocketAsDataFile", {"saida.lst", "tomada"},
                 {socketFile("tomada")},
                 reportText("Device unavailable", "1000:0010"))
          .leaving({{"saida.lst", nullopt}}),
      SystemCase("SocketAsOutput", {"tomada", "dados.dat"},
                 {file("dados.dat", SMALL_DATA), socketFile("tomada")},
                 reportText("Device unavailable", "1000:0020")),
      SystemCase("DriveLetterInDataFileName", {"saida.lst", "C:\\DADOS.DAT"},
                 {file("dados.dat", SMALL_DATA)},
                 reportText("Device unavailable", "1000:0010"))
          .leaving({{"saida.lst", nullopt}}),
      SystemCase("DriveLetterInOutputName", {"c:saida.lst", "dados.dat"},
                 {file("dados.dat", SMALL_DATA)},
                 reportText("Device unavailable", "1000:0020"))
          .leaving({{"c:saida.lst", nullopt}}),

      // No descriptor left for the output.
      SystemCase("NoDescriptorLeftForTheOutput", {"saida.lst", "dados.dat"},
                 {file("dados.dat", SMALL_DATA)},
                 reportText("Too many files", "1000:0020"))
          .leaving({{"saida.lst", nullopt}})
          .withOpenFileLimit(4),

      // A disk that takes fewer bytes than written.
      SystemCase("FullDeviceAtTheClose", {"/dev/full", "dados.dat"},
                 {file("dados.dat", SMALL_DATA)},
                 reportText("Disk full", "3000:0020")),
      SystemCase("FullDeviceMidRun", {"/dev/full", "dados.dat"},
                 {file("dados.dat", BIG_DATA)},
                 reportText("Disk full", "3000:0010")),
      SystemCase("FileSizeLimitCutsTheListingMidRun",
                 {"saida.lst", "dados.dat"}, {file("dados.dat", BIG_DATA)},
                 reportText("Disk full", "3000:0010"))
          .leaving({{"saida.lst", BIG_LISTING.substr(0, 100000)}})
          .withFileSizeLimit(100000),
      SystemCase("FileSizeLimitCutsALineAtTheClose", {"saida.lst", "dados.dat"},
                 {file("dados.dat", SMALL_DATA)},
                 reportText("Disk full", "3000:0020"))
          .leaving({{"saida.lst", SMALL_LISTING.substr(0, 20)}})
          .withFileSizeLimit(20),
      SystemCase("FileSizeLimitOfOneBlockFailsAtTheClose",
                 {"saida.lst", "dados.dat"}, {file("dados.dat", MEDIUM_DATA)},
                 reportText("Disk full", "3000:0020"))
          .leaving({{"saida.lst", MEDIUM_LISTING.substr(0, LISTING_BLOCK)}})
          .withFileSizeLimit(LISTING_BLOCK),
      SystemCase("FileSizeLimitOfExactlyTheListing", {"saida.lst", "dados.dat"},
                 {file("dados.dat", MEDIUM_DATA)}, "", 0)
          .leaving({{"saida.lst", MEDIUM_LISTING}})
          .withFileSizeLimit(MEDIUM_LISTING.size()),

      // The printer: the print spooler lp.
      SystemCase("PrinterGetsTheListingOfAFile", {"PRN", "dados.dat"},
                 {file("dados.dat", BIG_DATA)}, "", 0)
          .leaving({{"printed.out", BIG_LISTING},
                    {"lp.args", "0\n"},
                    {"PRN", nullopt}})
          .printingThrough(Spooler::COPYING),
      SystemCase("PrinterNameInLowerCase", {"prn", "dados.dat"},
                 {file("dados.dat", SMALL_DATA)}, "", 0)
          .leaving({{"printed.out", SMALL_LISTING}, {"prn", nullopt}})
          .printingThrough(Spooler::COPYING),
      SystemCase("PrinterWithoutSpooler", {"PRN", "dados.dat"},
                 {file("dados.dat", SMALL_DATA)},
                 reportText("Device unavailable", "1000:0020"))
          .printingThrough(Spooler::MISSING),
      SystemCase("SpoolerRefusesTheJob", {"PRN", "dados.dat"},
                 {file("dados.dat", SMALL_DATA)},
                 reportText("Device I/O error", "3000:0040"))
          .printingThrough(Spooler::FAILING),
      SystemCase("SpoolerQuitsMidListing", {"PRN", "dados.dat"},
                 {file("dados.dat", BIG_DATA)},
                 reportText("Device I/O error", "3000:0030"))
          .printingThrough(Spooler::QUITTING),
  };
}

INSTANTIATE_TEST_SUITE_P(Tervix, SystemRun, testing::ValuesIn(systemCases()),
                         [](const testing::TestParamInfo<SystemCase>& test) {
                           // GoogleTest requires these names to be unique and made of letters,
                           // digits and underscores, so a new case name may not contain spaces or
                           // punctuation.
                           return test.param.name;
                         });

}  // namespace
}  // namespace tervix
