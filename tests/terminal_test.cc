// The built tervix on a real terminal, a tmux pane: the key prompt after a
// failure, the wait for one key, and the terminal settings put back.
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/program_runner.h"

extern char** environ;

namespace tervix {
namespace {

namespace fs = std::filesystem;

constexpr auto SCREEN_WAIT = std::chrono::seconds(10);
constexpr auto POLL_STEP = std::chrono::milliseconds(50);
constexpr char PROMPT[] = "Hit any key to return to system";
constexpr char MESSAGE[] =
    "File not found in module TERVIX   at address 1000:0010";

// Runs a program to its end; gives its standard output, or nullopt when it
// could not run or failed. Its complaints are not the test's output.
std::optional<std::string> runProgram(const std::vector<std::string>& words) {
  int nothing = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  ChildSetup setup;
  setup.argv = words;
  setup.environment = environmentWithPath(std::nullopt);
  setup.errorOutput = nothing;
  ProgramOutcome outcome = runChild(setup);
  ::close(nothing);
  if (outcome.status != 0) return std::nullopt;
  return outcome.console;
}

std::optional<std::string> contentOf(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// The words of `stty -a`, where "icanon" is on and "-icanon" off.
std::set<std::string> settingWords(const std::string& settings) {
  std::set<std::string> words;
  std::string word;
  std::istringstream in(settings);
  while (in >> word) {
    if (!word.empty() && word.back() == ';') word.pop_back();
    words.insert(word);
  }
  return words;
}

// One tmux server of its own per test, in a fresh directory; the pane runs
// tervix on a data file that does not exist, then records how it ended and
// the terminal settings it left.
class TerminalTest : public testing::Test {
 protected:
  void SetUp() override {
    tmux_ = programOnPath("tmux");
    if (tmux_.empty()) GTEST_SKIP() << "tmux is not installed";
    directory_.emplace();
    root_ = directory_->path();
    socket_ = "tervix-test-" + std::to_string(::getpid()) + "-" +
              fs::path(root_).filename().string();
  }

  void TearDown() override {
    if (started_) runProgram({tmux_, "-L", socket_, "kill-server"});
  }

  // `beforeRun` is a shell line run ahead of the program, `afterRun` one
  // run right behind it. The program's process id goes to tervix.pid.
  void startPane(std::string_view beforeRun, std::string_view afterRun = "") {
    std::ofstream script(root_ + "/pane.sh");
    script << "cd '" << root_ << "'\n"
           << beforeRun << "\n"
           << "sh -c 'echo $$ > tervix.pid; exec \"$0\" saida.lst falta.dat' '"
           << TERVIX_BINARY << "'\n"
           << afterRun << "\n"
           << "echo $? > status.part\n"
           << "stty -a > stty.txt\n"
           << "mv status.part status\n";
    script.close();
    // The pane stays on the screen after its shell ends, so that what the
    // program left there can still be read.
    std::ofstream(root_ + "/tmux.conf") << "set-option -g remain-on-exit on\n";
    ASSERT_TRUE(runProgram({tmux_, "-L", socket_, "-f", root_ + "/tmux.conf",
                            "new-session", "-d", "-s", "tervix", "-x", "100",
                            "-y", "30", "/bin/sh " + root_ + "/pane.sh"}));
    started_ = true;
  }

  std::string screen() {
    return runProgram(
               {tmux_, "-L", socket_, "capture-pane", "-p", "-t", "tervix"})
        .value_or("");
  }

  bool waitForScreen(std::string_view text) {
    auto deadline = std::chrono::steady_clock::now() + SCREEN_WAIT;
    while (std::chrono::steady_clock::now() < deadline) {
      if (screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(POLL_STEP);
    }
    return false;
  }

  // The exit status the pane recorded, once the program has ended.
  std::optional<std::string> waitForStatus() {
    auto deadline = std::chrono::steady_clock::now() + SCREEN_WAIT;
    while (std::chrono::steady_clock::now() < deadline) {
      // The pane's shell ends right after it has recorded the status.
      std::optional<std::string> status = contentOf(root_ + "/status");
      if (status && paneDead()) return status;
      std::this_thread::sleep_for(POLL_STEP);
    }
    return std::nullopt;
  }

  void sendKeys(std::string_view keys) {
    ASSERT_TRUE(runProgram({tmux_, "-L", socket_, "send-keys", "-t", "tervix",
                            std::string(keys)}));
  }

  bool paneDead() {
    return runProgram({tmux_, "-L", socket_, "display-message", "-p", "-t",
                       "tervix", "#{pane_dead}"}) == "1\n";
  }

  void expectTerminalRestored(std::string_view file = "stty.txt") {
    std::set<std::string> words =
        settingWords(contentOf(root_ + "/" + std::string(file)).value_or(""));
    EXPECT_TRUE(words.contains("icanon")) << file;
    EXPECT_TRUE(words.contains("echo")) << file;
    EXPECT_TRUE(words.contains("isig")) << file;
  }

  pid_t programId() {
    return static_cast<pid_t>(
        std::atol(contentOf(root_ + "/tervix.pid").value_or("0").c_str()));
  }

  // The pane's terminal settings as they are now.
  std::set<std::string> paneSettings() {
    std::optional<std::string> tty =
        runProgram({tmux_, "-L", socket_, "display-message", "-p", "-t",
                    "tervix", "#{pane_tty}"});
    if (!tty || tty->empty()) return {};
    tty->pop_back();
    return settingWords(
        runProgram({programOnPath("stty"), "-F", *tty, "-a"}).value_or(""));
  }

  bool waitForFile(std::string_view name) {
    auto deadline = std::chrono::steady_clock::now() + SCREEN_WAIT;
    while (std::chrono::steady_clock::now() < deadline) {
      if (contentOf(root_ + "/" + std::string(name))) return true;
      std::this_thread::sleep_for(POLL_STEP);
    }
    return false;
  }

  std::string tmux_;
  std::optional<ScratchDirectory> directory_;
  std::string root_;
  std::string socket_;
  bool started_ = false;
};

TEST_F(TerminalTest, FailurePromptWaitsForOneKeyThenRestoresTheTerminal) {
  startPane("");
  ASSERT_TRUE(waitForScreen(PROMPT)) << screen();
  EXPECT_NE(screen().find(MESSAGE), std::string::npos) << screen();
  // The program is still waiting for its key.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(contentOf(root_ + "/status"));
  EXPECT_FALSE(paneDead());

  sendKeys("x");
  std::optional<std::string> status = waitForStatus();
  ASSERT_TRUE(status) << screen();
  EXPECT_EQ(*status, "1\n");
  expectTerminalRestored();
  std::string after = screen();
  // The key was not echoed: the prompt's line ends with it.
  std::size_t prompt = after.find(PROMPT);
  ASSERT_NE(prompt, std::string::npos) << after;
  EXPECT_EQ(after.substr(prompt + std::string_view(PROMPT).size(), 1), "\n")
      << after;
}

TEST_F(TerminalTest, InterruptDuringTheWaitRestoresTheTerminal) {
  // The shell itself outlives the interrupt to record what it left; a
  // trap with a command lets tervix take the signal's default action.
  startPane("trap 'true' INT");
  ASSERT_TRUE(waitForScreen(PROMPT)) << screen();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  sendKeys("C-c");
  std::optional<std::string> status = waitForStatus();
  ASSERT_TRUE(status) << screen();
  EXPECT_EQ(*status, "130\n");
  expectTerminalRestored();
}

TEST_F(TerminalTest, SignalOutsideTheRunSignalsRestoresTheTerminal) {
  startPane("");
  ASSERT_TRUE(waitForScreen(PROMPT)) << screen();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  pid_t program = programId();
  ASSERT_GT(program, 0);

  ASSERT_EQ(::kill(program, SIGUSR1), 0);
  std::optional<std::string> status = waitForStatus();
  ASSERT_TRUE(status) << screen();
  EXPECT_EQ(*status, std::to_string(128 + SIGUSR1) + "\n");
  expectTerminalRestored();
}

TEST_F(TerminalTest,
       StopAtThePromptRestoresTheTerminalAndContinuingWaitsAgain) {
  // With job control the shell goes on when the program stops: it records
  // the terminal as the stop left it, then brings the program back.
  startPane("set -m",
            "stty -a > stopped.part\nmv stopped.part stopped.txt\n"
            "fg > /dev/null");
  ASSERT_TRUE(waitForScreen(PROMPT)) << screen();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  sendKeys("C-z");
  ASSERT_TRUE(waitForFile("stopped.txt")) << screen();
  expectTerminalRestored("stopped.txt");
  // Back at the prompt, the key is awaited without echo again.
  auto deadline = std::chrono::steady_clock::now() + SCREEN_WAIT;
  while (!paneSettings().contains("-icanon") &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(POLL_STEP);
  }
  std::set<std::string> resumed = paneSettings();
  EXPECT_TRUE(resumed.contains("-icanon"));
  EXPECT_TRUE(resumed.contains("-echo"));
  EXPECT_FALSE(contentOf(root_ + "/status"));

  sendKeys("x");
  std::optional<std::string> status = waitForStatus();
  ASSERT_TRUE(status) << screen();
  EXPECT_EQ(*status, "1\n");
  expectTerminalRestored();
}

}  // namespace
}  // namespace tervix
