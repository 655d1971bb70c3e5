// Child processes for the tests: fork and exec, so that descriptors and
// limits can be set exactly, and /usr/bin/time for the peak memory.
#include "tests/program_runner.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <signal.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#include "base/ascii.h"

// Starts programs as child processes and gathers what the tests compare. runTervix() puts the
// binary in front of its arguments, runCommand() adds the memory measurement, runChild() collects
// the console under a deadline, and startChild() does the fork and exec. A caller that uses
// startChild() directly must wait for the child itself. ScratchDirectory supplies the folder and
// files for such runs.
extern char** environ;

namespace tervix {
namespace {

constexpr char TIME_PROGRAM[] = "/usr/bin/time";

// The pointers borrow from `words`, which must outlive them unchanged. execve() needs the closing
// null.
std::vector<char*> pointersTo(const std::vector<std::string>& words) {
  std::vector<char*> pointers;
  for (const std::string& word : words) {
    pointers.push_back(const_cast<char*>(word.c_str()));
  }
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

std::string programOnPath(std::string_view program) {
  const char* path = std::getenv("PATH");
  std::stringstream directories(path != nullptr ? path : "/bin:/usr/bin");
  std::string directory;
  while (std::getline(directories, directory, ':')) {
    // An empty PATH entry means the current directory.
    std::string candidate =
        (directory.empty() ? "." : directory) + "/" + std::string(program);
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

std::vector<std::string> environmentWithPath(
    const std::optional<std::string>& path) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    // The comparison includes the "=", so a variable such as PATHEXT is kept.
    if (path && std::strncmp(*entry, "PATH=", 5) == 0) continue;
    environment.emplace_back(*entry);
  }
  if (path) environment.push_back("PATH=" + *path);
  return environment;
}

pid_t startChild(const ChildSetup& setup) {
  // Built before the fork, because the child may not allocate memory.
  std::vector<char*> argv = pointersTo(setup.argv);
  std::vector<char*> envp = pointersTo(setup.environment);
  // The cap bounds the closing loop in the child when the system's limit is huge.
  long maxDescriptor = std::min(::sysconf(_SC_OPEN_MAX), 65536L);

  pid_t child = ::fork();
  if (child != 0) return child;
  // Only async-signal-safe calls from here to the exec.
  sigset_t none;
  // A blocked signal would stay blocked across the exec.
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  if (!setup.directory.empty() && ::chdir(setup.directory.c_str()) != 0) {
    ::_exit(126);
  }
  // dup2() leaves close-on-exec off on the copies, so they survive the exec even when the
  // originals do not.
  if (::dup2(setup.input, 0) < 0 || ::dup2(setup.output, 1) < 0) ::_exit(126);
  if (setup.errorOutput >= 0 && ::dup2(setup.errorOutput, 2) < 0) {
    ::_exit(126);
  }
  for (long fd = 3; fd < maxDescriptor; ++fd) ::close(static_cast<int>(fd));
  // Comes after dup2(), which would otherwise open these descriptors again.
  for (int fd : setup.closed) ::close(fd);
  struct rlimit noCore = {0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);
  if (setup.addressSpaceLimit) {
    // Sets the soft and the hard limit alike, so an unprivileged program cannot raise it again.
    struct rlimit limit = {*setup.addressSpaceLimit, *setup.addressSpaceLimit};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
  }
  if (setup.fileSizeLimit) {
    struct rlimit limit = {*setup.fileSizeLimit, *setup.fileSizeLimit};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
  }
  if (setup.openFileLimit) {
    struct rlimit limit = {*setup.openFileLimit, *setup.openFileLimit};
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(126);
  }
  ::execve(argv[0], argv.data(), envp.data());
  ::_exit(127);
}

ProgramOutcome runChild(ChildSetup setup, int timeoutSeconds) {
  ProgramOutcome outcome;
  int console[2];
  // On a failed pipe or fork the outcome keeps its defaults, with status -1.
  if (::pipe2(console, O_CLOEXEC) != 0) return outcome;
  int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  setup.input = nothing;
  setup.output = console[1];
  pid_t child = startChild(setup);
  ::close(console[1]);
  ::close(nothing);
  if (child < 0) {
    ::close(console[0]);
    return outcome;
  }
  auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  char buffer[4096];
  for (;;) {
    // Recomputed on each pass, so the timeout covers the whole run and not each wait for output.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    struct pollfd ready = {console[0], POLLIN, 0};
    if (left.count() <= 0 ||
        ::poll(&ready, 1, static_cast<int>(left.count())) == 0) {
      outcome.timedOut = true;
      ::kill(child, SIGKILL);
      break;
    }
    ssize_t count = ::read(console[0], buffer, sizeof buffer);
    // End of file comes once every holder of the write end has closed it, which is why the parent
    // closes its own copy first.
    if (count <= 0) break;
    outcome.console.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(console[0]);
  // Also reaps a child killed at the deadline, whose status is then 128 + 9 = 137.
  int status = 0;
  ::waitpid(child, &status, 0);
  outcome.status =
      WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return outcome;
}

ProgramOutcome runCommand(const std::vector<std::string>& command,
                          const std::string& directory, int timeoutSeconds) {
  // The peak memory comes from /usr/bin/time: the memory a child of this
  // process had before its exec (the test's own) would count as its peak,
  // one started by time does not.
  std::string memoryFile = directory + "/.peak-memory";
  bool timed = ::access(TIME_PROGRAM, X_OK) == 0;
  ChildSetup setup;
  // %M is the peak resident set in KiB. Without -q, time would write a line about a nonzero exit
  // status ahead of the number, and the extraction below would fail.
  if (timed) setup.argv = {TIME_PROGRAM, "-q", "-f", "%M", "-o", memoryFile};
  setup.argv.insert(setup.argv.end(), command.begin(), command.end());
  setup.environment = environmentWithPath(std::nullopt);
  setup.directory = directory;
  ProgramOutcome outcome = runChild(setup, timeoutSeconds);
  if (timed) {
    std::ifstream memory(memoryFile);
    memory >> outcome.peakMemoryKib;
    std::error_code ignored;
    std::filesystem::remove(memoryFile, ignored);
  }
  return outcome;
}

ProgramOutcome runTervix(const std::vector<std::string>& arguments,
                         const std::string& directory, int timeoutSeconds) {
  std::vector<std::string> command = {TERVIX_BINARY};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return runCommand(command, directory, timeoutSeconds);
}

namespace {

// Whether the folder's own name, in capitals, holds an option word: it would
// turn on a record kind in every command that names a file in it.
bool holdsOptionWord(std::string path) {
  // Only the last part of the path is checked. Random letters can form a word: "tervix-aMo12x"
  // holds AMO once capitalized.
  path = std::filesystem::path(path).filename().string();
  for (char& c : path) c = asciiUpper(c);
  for (std::string_view word :
       {"SIT", "BLO", "CIL", "MED", "POL", "AMO", "MRN", "SUS", "ANI", "DIR"}) {
    if (path.find(word) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

ScratchDirectory::ScratchDirectory() {
  for (;;) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tervix-XXXXXX").string();
    // mkdtemp() writes the chosen name into `pattern`, which is then checked; an unsuitable folder
    // is removed and another one made.
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("mkdtemp");
    }
    if (!holdsOptionWord(pattern)) {
      path_ = pattern;
      return;
    }
    ::rmdir(pattern.c_str());
  }
}

ScratchDirectory::~ScratchDirectory() {
  // The error code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDirectory::file(std::string_view name) const {
  return path_ + "/" + std::string(name);
}

void ScratchDirectory::write(std::string_view name, std::string_view bytes,
                             std::filesystem::perms mode) const {
  {
    // The inner block closes the stream, so the bytes are written out before the mode changes or a
    // program reads the file.
    std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // Set explicitly, so the umask has no influence.
  std::filesystem::permissions(file(name), mode);
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string ScratchDirectory::read(std::string_view name) const {
  return readIfThere(name).value_or("");
}

std::optional<std::string> ScratchDirectory::readIfThere(
    std::string_view name) const {
  std::ifstream in(file(name), std::ios::binary);
  // Keeps a file that cannot be opened apart from an empty one, which gives "".
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace tervix
