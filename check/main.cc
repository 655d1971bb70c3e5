// The tervix-check program: reads a data file as tervix does and reports,
// as compilers do, what would make its listing differ from what was meant.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/failure.h"
#include "check/checker.h"
#include "check/help.h"
#include "check/report.h"
#include "platform/posix_platform.h"
#include "records/file_names.h"

namespace {

constexpr int STATUS_UNREADABLE = 2;

void print(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

// The data file opened as tervix opens it: its name is refused or spelled
// for this system by tervix's own rules.
bool openDataFile(tervix::Platform& platform, const std::string& name,
                  tervix::FileHandle& file, std::string& failure) {
  if (std::optional<tervix::FailureKind> fault = tervix::fileNameFault(name)) {
    failure = tervix::messageText(*fault);
    return false;
  }
  tervix::OpenResult opened =
      platform.openForReading(tervix::systemFileName(name));
  if (opened.failure) {
    failure = tervix::messageText(*opened.failure);
    return false;
  }
  file = opened.handle;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  bool quiet = false;
  std::string name;
  int names = 0;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      print(stdout, tervix::helpText());
      return 0;
    }
    if (argument == "--version") {
      print(stdout, "tervix-check " TERVIX_VERSION "\n");
      return 0;
    }
    if (argument == "--quiet" || argument == "-q") {
      quiet = true;
    } else if (argument.starts_with("-") && argument.size() > 1) {
      print(stderr, "tervix-check: unknown option " + std::string(argument) +
                        "\n" + std::string(tervix::USAGE) + "\n");
      return STATUS_UNREADABLE;
    } else {
      name = argument;
      ++names;
    }
  }
  if (names != 1) {
    print(stderr, std::string(tervix::USAGE) + "\n");
    return STATUS_UNREADABLE;
  }

  std::unique_ptr<tervix::Platform> platform = tervix::makePosixPlatform();
  tervix::FileHandle file = -1;
  std::string failure;
  if (!openDataFile(*platform, name, file, failure)) {
    print(stderr, "tervix-check: cannot read " + name + ": " + failure + "\n");
    return STATUS_UNREADABLE;
  }
  tervix::CheckResult result = tervix::checkFile(*platform, file);
  print(stdout, tervix::formatReport(name, result, quiet));
  return tervix::checkStatus(result);
}
