// The tervix-check program: reads a data file as tervix does and reports,
// as compilers do, what would make its listing differ from what was meant.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "check/checker.h"
#include "check/help.h"
#include "base/failure.h"
#include "platform/posix_platform.h"

namespace {

constexpr int STATUS_UNREADABLE = 2;

// Written when memory runs out; made while there is memory.
std::string outOfMemoryMessage;

void outOfMemory() {
  std::fwrite(outOfMemoryMessage.data(), 1, outOfMemoryMessage.size(), stderr);
  std::_Exit(STATUS_UNREADABLE);
}

void print(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

// The whole file through the platform, so that its failures are named as
// tervix names them.
bool readWholeFile(tervix::Platform& platform, const std::string& name,
                   std::string& bytes, std::string& failure) {
  tervix::OpenResult opened = platform.openForReading(name);
  if (opened.failure) {
    failure = tervix::messageText(*opened.failure);
    return false;
  }
  char block[1 << 16];
  for (;;) {
    tervix::ReadResult read =
        platform.readBytes(opened.handle, block, sizeof block);
    if (read.failure) {
      failure = tervix::messageText(*read.failure);
      platform.close(opened.handle);
      return false;
    }
    if (read.count == 0) break;
    bytes.append(block, read.count);
  }
  platform.close(opened.handle);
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

  // The whole file is held in memory: a file too large for it is reported
  // as one that cannot be read.
  outOfMemoryMessage = "tervix-check: cannot check " + name + ": " +
                       std::string(tervix::messageText(
                           tervix::FailureKind::OUT_OF_STRING_SPACE)) +
                       "\n";
  std::set_new_handler(outOfMemory);
  std::unique_ptr<tervix::Platform> platform = tervix::makePosixPlatform();
  std::string bytes;
  std::string failure;
  if (!readWholeFile(*platform, name, bytes, failure)) {
    print(stderr, "tervix-check: cannot read " + name + ": " + failure + "\n");
    return STATUS_UNREADABLE;
  }
  tervix::CheckResult result = tervix::checkData(bytes);
  print(stdout, tervix::formatReport(name, bytes, result, quiet));
  return tervix::checkStatus(result);
}
