// The tervix-check program: reads a data file as tervix does and reports,
// as compilers do, what would make its listing differ from what was meant.
#include <bitset>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "base/failure.h"
#include "check/checker.h"
#include "check/diagnostics.h"
#include "check/help.h"
#include "check/parallel_check.h"
#include "check/report.h"
#include "platform/posix_platform.h"
#include "records/file_names.h"

namespace {

constexpr int STATUS_UNREADABLE = 2;

// Written when memory runs out; made while there is memory.
std::string outOfMemoryMessage;

void outOfMemory() {
  // The standard form of a handler that can free nothing: the request
  // fails, and the chunk is left to the one thread.
  if (tervix::onCheckingThread()) throw std::bad_alloc();
  std::fwrite(outOfMemoryMessage.data(), 1, outOfMemoryMessage.size(), stderr);
  std::_Exit(STATUS_UNREADABLE);
}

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

// The diagnostics named in a list "NAME[,NAME...]"; false, with the name
// that is none, otherwise.
bool diagnosticsNamed(std::string_view list,
                      std::bitset<tervix::DIAGNOSTIC_COUNT>& named,
                      std::string& unknown) {
  while (true) {
    std::size_t comma = list.find(',');
    std::string_view name = list.substr(0, comma);
    bool found = false;
    for (std::size_t i = 0; i < tervix::DIAGNOSTIC_COUNT; ++i) {
      if (tervix::diagnosticInfo(static_cast<tervix::DiagnosticId>(i)).name ==
          name) {
        named.set(i);
        found = true;
      }
    }
    if (!found) {
      unknown = name;
      return false;
    }
    if (comma == std::string_view::npos) return true;
    list.remove_prefix(comma + 1);
  }
}

int usageError(const std::string& what) {
  print(stderr,
        "tervix-check: " + what + "\n" + std::string(tervix::USAGE) + "\n");
  return STATUS_UNREADABLE;
}

}  // namespace

int main(int argc, char** argv) {
  tervix::ReportOptions options;
  std::bitset<tervix::DIAGNOSTIC_COUNT> only;
  std::bitset<tervix::DIAGNOSTIC_COUNT> ignored;
  std::string name;
  int names = 0;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      print(stdout, tervix::helpText());
      return std::fflush(stdout) == 0 && !std::ferror(stdout)
                 ? 0
                 : STATUS_UNREADABLE;
    }
    if (argument == "--version") {
      print(stdout, "tervix-check " TERVIX_VERSION "\n");
      return 0;
    }
    // An option's value follows it, or stands behind "=".
    std::string_view value;
    bool takesValue = false;
    for (std::string_view option : {"--ignore", "--only", "--max-findings"}) {
      if (argument == option) {
        if (i + 1 >= argc) {
          return usageError(std::string(option) + " needs a value");
        }
        value = argv[++i];
        takesValue = true;
      } else if (argument.starts_with(option) &&
                 argument.size() > option.size() &&
                 argument[option.size()] == '=') {
        value = argument.substr(option.size() + 1);
        takesValue = true;
      }
      if (takesValue) {
        argument = option;
        break;
      }
    }
    std::string unknown;
    if (argument == "--quiet" || argument == "-q") {
      options.quiet = true;
    } else if (argument == "--strict") {
      options.strict = true;
    } else if (takesValue && argument == "--max-findings") {
      std::uint64_t count = 0;
      auto [end, error] =
          std::from_chars(value.data(), value.data() + value.size(), count);
      if (error != std::errc() || end != value.data() + value.size()) {
        return usageError("--max-findings needs a whole number, not \"" +
                          std::string(value) + "\"");
      }
      options.maxFindings = count;
    } else if (takesValue) {
      auto& named = argument == "--only" ? only : ignored;
      if (!diagnosticsNamed(value, named, unknown)) {
        return usageError("no diagnostic is named \"" + unknown +
                          "\" (tervix-check --help lists them)");
      }
    } else if (argument.starts_with("-") && argument.size() > 1) {
      return usageError("unknown option " + std::string(argument));
    } else {
      name = argument;
      ++names;
    }
  }
  if (names != 1) {
    print(stderr, std::string(tervix::USAGE) + "\n");
    return STATUS_UNREADABLE;
  }
  if (only.any()) options.selected = only;
  options.selected &= ~ignored;

  // Memory that runs out while the file is checked is reported as a file
  // that cannot be checked.
  outOfMemoryMessage = "tervix-check: cannot check " + name + ": " +
                       std::string(tervix::messageText(
                           tervix::FailureKind::OUT_OF_STRING_SPACE)) +
                       "\n";
  std::set_new_handler(outOfMemory);
  std::unique_ptr<tervix::Platform> platform = tervix::makePosixPlatform();
  if (tervix::standardOutputClosedAtStart()) {
    print(stderr,
          "tervix-check: cannot write the report: the standard output is "
          "closed\n");
    return STATUS_UNREADABLE;
  }
  tervix::FileHandle file = -1;
  std::string failure;
  if (!openDataFile(*platform, name, file, failure)) {
    print(stderr, "tervix-check: cannot read " + name + ": " + failure + "\n");
    return STATUS_UNREADABLE;
  }
  // Each line goes out as it is found; a report that cannot be written is
  // noticed at once, and the check goes on only to end.
  bool written = true;
  tervix::ReportWriter report(name, options, [&](std::string_view text) {
    if (written &&
        std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) {
      written = false;
    }
  });
  // On the cores the program may use, when the file is large enough; the
  // report is the same.
  tervix::RecordCounts counts;
  if (std::optional<tervix::RecordCounts> parallel =
          tervix::checkFileInParallel(*platform, file, report,
                                      tervix::checkPlan(*platform))) {
    counts = *parallel;
    platform->close(file);
  } else {
    counts = tervix::checkFile(*platform, file, report);
  }
  report.finish(counts);
  if (std::fflush(stdout) != 0 || std::ferror(stdout) || !written) {
    int error = errno;
    print(stderr, "tervix-check: cannot write the report: " +
                      std::string(std::strerror(error)) + "\n");
    return STATUS_UNREADABLE;
  }
  return report.status();
}
