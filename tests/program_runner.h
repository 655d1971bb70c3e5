// Runs programs as separate processes, for tests that need the real
// operating system (console, exit status, limits, peak memory), and the one
// temporary folder the tests make.
#ifndef TERVIX_TESTS_PROGRAM_RUNNER_H_
#define TERVIX_TESTS_PROGRAM_RUNNER_H_

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/types.h>
#include <vector>

namespace tervix {

struct ProgramOutcome {
  int status = -1;          // exit status; 128 + signal when killed
  std::string console;      // standard output
  long peakMemoryKib = -1;  // peak resident set; -1 when not measured
  bool timedOut = false;
};

// The full path of `program` as PATH finds it, or "" when it is not there.
std::string programOnPath(std::string_view program);

// How a child process starts.
struct ChildSetup {
  std::vector<std::string> argv;  // argv[0] is the program's full path
  std::vector<std::string> environment;
  std::string directory;
  int input = -1;        // becomes standard input
  int output = -1;       // becomes standard output
  int errorOutput = -1;  // becomes standard error; -1 shares the test's
  std::optional<rlim_t> fileSizeLimit;
  std::optional<rlim_t> openFileLimit;
  std::optional<rlim_t> addressSpaceLimit;
  // Descriptors the program starts without (0, 1 or 2).
  std::vector<int> closed;
};

// This process's environment with PATH replaced by `path` (kept as it is
// when there is none).
std::vector<std::string> environmentWithPath(
    const std::optional<std::string>& path);

// Starts a child with exactly the given descriptors and limits (every other
// descriptor closed), no signal blocked and no core file; its process id, or
// -1.
pid_t startChild(const ChildSetup& setup);

// Runs a child to its end with standard input from /dev/null and standard
// output collected; kills it after `timeoutSeconds`. `setup.input` and
// `setup.output` are set here.
ProgramOutcome runChild(ChildSetup setup, int timeoutSeconds = 60);

// Runs the program `command[0]` (a path) with the rest as its arguments in
// `directory`, under /usr/bin/time for its peak memory when that is there.
ProgramOutcome runCommand(const std::vector<std::string>& command,
                          const std::string& directory,
                          int timeoutSeconds = 60);

// The same for the built tervix, given its arguments.
ProgramOutcome runTervix(const std::vector<std::string>& arguments,
                         const std::string& directory, int timeoutSeconds = 60);

// The bytes of a file; "" when it cannot be read.
std::string readFile(const std::filesystem::path& path);

// A fresh folder under the system's temporary folder, removed with
// everything in it at the end. Its path holds no option word.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  ~ScratchDirectory();

  const std::string& path() const { return path_; }
  std::string file(std::string_view name) const;
  void write(std::string_view name, std::string_view bytes,
             std::filesystem::perms mode = std::filesystem::perms(0644)) const;
  // The file's bytes; "" when it cannot be read.
  std::string read(std::string_view name) const;
  // The file's bytes, or nothing when it cannot be read.
  std::optional<std::string> readIfThere(std::string_view name) const;

 private:
  std::string path_;
};

}  // namespace tervix

#endif  // TERVIX_TESTS_PROGRAM_RUNNER_H_
