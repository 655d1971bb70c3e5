// Runs the built program with posix_spawn, under /usr/bin/time for its peak
// memory.
#include "tests/program_runner.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tervix {
namespace {

constexpr char TIME_PROGRAM[] = "/usr/bin/time";

}  // namespace

ProgramOutcome runTervix(const std::vector<std::string>& arguments,
                         const std::string& directory, int timeoutSeconds) {
  std::vector<std::string> command = {TERVIX_BINARY};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return runCommand(command, directory, timeoutSeconds);
}

ProgramOutcome runCommand(const std::vector<std::string>& command,
                          const std::string& directory, int timeoutSeconds) {
  ProgramOutcome outcome;
  int pipeEnds[2];
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());

  // The peak memory comes from /usr/bin/time: a child of this process would
  // count the test's own memory as its peak, one forked by time does not.
  std::string memoryFile = directory + "/.peak-memory";
  bool timed = ::access(TIME_PROGRAM, X_OK) == 0;
  std::vector<std::string> words;
  if (timed) words = {TIME_PROGRAM, "-q", "-f", "%M", "-o", memoryFile};
  words.insert(words.end(), command.begin(), command.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  pid_t child = -1;
  int spawned =
      ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[1]);
  if (spawned != 0) {
    ::close(pipeEnds[0]);
    throw std::runtime_error("posix_spawn");
  }

  auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  char buffer[4096];
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      outcome.timedOut = true;
      ::kill(child, SIGKILL);
      break;
    }
    pollfd watch{pipeEnds[0], POLLIN, 0};
    if (::poll(&watch, 1, static_cast<int>(left.count())) <= 0) continue;
    ssize_t count = ::read(pipeEnds[0], buffer, sizeof buffer);
    if (count <= 0) break;
    outcome.console.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(pipeEnds[0]);

  int status = 0;
  ::waitpid(child, &status, 0);
  outcome.peakMemoryKib = -1;
  if (timed) {
    std::ifstream memory(memoryFile);
    memory >> outcome.peakMemoryKib;
    std::filesystem::remove(memoryFile);
  }
  outcome.status =
      WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return outcome;
}

ScratchDirectory::ScratchDirectory() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "tervix-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("mkdtemp");
  }
  path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDirectory::file(std::string_view name) const {
  return path_ + "/" + std::string(name);
}

void ScratchDirectory::write(std::string_view name,
                             std::string_view bytes) const {
  std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ScratchDirectory::read(std::string_view name) const {
  std::ifstream in(file(name), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace tervix
