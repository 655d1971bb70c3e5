// Runs the built program on the shipped example collection exactly as
// examples/README.md tells users to, and compares the listing it writes with
// the expected one kept beside the data.
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

#include "tests/program_runner.h"

namespace tervix {
namespace {

// The words behind the program's name in the README's command.
constexpr std::string_view COMMAND_TAIL =
    "listagem.lst SIT BLO CIL MED POL AMO MRN SUS ANI DIR "
    "examples/colecao.dat";

const std::filesystem::path SOURCE_DIR = TERVIX_SOURCE_DIR;

// One argument for the shell, whatever the path holds.
std::string shellQuoted(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// A fresh directory holding examples/colecao.dat, in which the program runs
// as if from the repository root.
class ShippedExample : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = directory_.path();
    workingDir_ = scratch_ / "root";
    std::filesystem::create_directories(workingDir_ / "examples");
    std::filesystem::copy_file(SOURCE_DIR / "examples" / "colecao.dat",
                               workingDir_ / "examples" / "colecao.dat");
  }

  ScratchDirectory directory_;
  std::filesystem::path scratch_;
  std::filesystem::path workingDir_;
};

TEST_F(ShippedExample, FullListingMatchesTheExpectedOneByteForByte) {
  // The console (standard output and error) and the exit status are kept
  // outside the working directory, so that the run sees only its data file.
  const std::filesystem::path console = scratch_ / "console";
  const std::filesystem::path status = scratch_ / "status";
  std::string command = "cd " + shellQuoted(workingDir_.string()) + " && " +
                        shellQuoted(TERVIX_BINARY) + " " +
                        std::string(COMMAND_TAIL) + " </dev/null >" +
                        shellQuoted(console.string()) + " 2>&1; echo $? >" +
                        shellQuoted(status.string());
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  EXPECT_EQ(readFile(status), "0\n");
  EXPECT_EQ(readFile(console), "");
  const std::filesystem::path listing = workingDir_ / "listagem.lst";
  ASSERT_TRUE(std::filesystem::exists(listing));
  EXPECT_EQ(readFile(listing),
            readFile(SOURCE_DIR / "examples" / "colecao.lst"));
}

TEST(ShippedExampleReadme, GivesTheCommandTheTestRuns) {
  std::string readme = readFile(SOURCE_DIR / "examples" / "README.md");
  std::string line = "    build/dev/tervix " + std::string(COMMAND_TAIL) + "\n";
  EXPECT_NE(readme.find(line), std::string::npos) << readme;
}

}  // namespace
}  // namespace tervix
