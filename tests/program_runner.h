// Runs the built tervix program as a separate process, for tests that need
// the real operating system: its console, exit status and peak memory.
#ifndef TERVIX_TESTS_PROGRAM_RUNNER_H_
#define TERVIX_TESTS_PROGRAM_RUNNER_H_

#include <string>
#include <string_view>
#include <vector>

namespace tervix {

struct ProgramOutcome {
  int status = -1;          // exit status; 128 + signal when killed
  std::string console;      // standard output
  long peakMemoryKib = -1;  // peak resident set; -1 when not measured
  bool timedOut = false;
};

// Runs the program `command[0]` (a path) with the rest as its arguments in
// `directory`, standard input from /dev/null; kills it after
// `timeoutSeconds`.
ProgramOutcome runCommand(const std::vector<std::string>& command,
                          const std::string& directory,
                          int timeoutSeconds = 60);

// The same for the built tervix, given its arguments.
ProgramOutcome runTervix(const std::vector<std::string>& arguments,
                         const std::string& directory,
                         int timeoutSeconds = 60);

// A fresh directory under the system's temporary directory, removed with
// everything in it at the end. Its path holds no option word.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  ~ScratchDirectory();

  const std::string& path() const { return path_; }
  std::string file(std::string_view name) const;
  void write(std::string_view name, std::string_view bytes) const;
  std::string read(std::string_view name) const;

 private:
  std::string path_;
};

}  // namespace tervix

#endif  // TERVIX_TESTS_PROGRAM_RUNNER_H_
