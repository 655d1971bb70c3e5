// The platform of a POSIX system: files by open/read/write, the terminal by
// termios, and the printer as a pipe into the print spooler `lp`.
#include "platform/posix_platform.h"

#include <cstdlib>
#include <errno.h>
#include <fcntl.h>
#include <iterator>
#include <map>
#include <sched.h>
#include <memory>
#include <optional>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace tervix {
namespace {

// The spooler reads the listing from its standard input; it gets no
// arguments, so nothing from the command line reaches it.
constexpr char SPOOLER[] = "lp";
// Used when PATH is not set, as the shells do.
constexpr char DEFAULT_PATH[] = "/bin:/usr/bin";
// Keys typed before the prompt was readable are discarded after this pause.
constexpr long KEY_PAUSE_NANOSECONDS = 150'000'000L;
constexpr int WATCHED_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// A name holding a NUL cannot be handed to the system whole.
std::optional<std::string> systemName(std::string_view name) {
  if (name.find('\0') != std::string_view::npos) return std::nullopt;
  return std::string(name);
}

bool isDirectory(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The directory part of a name: "." for a bare name, "/" at the root.
std::string directoryOf(const std::string& name) {
  std::string::size_type slash = name.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return name.substr(0, slash);
}

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The reports that mean the same for a file opened for reading or writing.
std::optional<FailureKind> commonOpenFailure(int error) {
  switch (error) {
    case EROFS:
    case ETXTBSY:
    case EBUSY:
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
      return FailureKind::PERMISSION_DENIED;
    case EMFILE:
    case ENFILE:
      return FailureKind::TOO_MANY_FILES;
    case ENAMETOOLONG:
      return FailureKind::BAD_FILE_NAME;
    case ENOMEDIUM:
      return FailureKind::DISK_NOT_READY;
    case EMEDIUMTYPE:
      return FailureKind::DISK_MEDIA_ERROR;
    case ENXIO:
    case ENODEV:
      return FailureKind::DEVICE_UNAVAILABLE;
    default:
      return std::nullopt;
  }
}

FailureKind readOpenFailure(int error, const std::string& name) {
  switch (error) {
    case ENOENT:
      // A missing file in an existing directory is not a missing path.
      return isDirectory(directoryOf(name)) ? FailureKind::FILE_NOT_FOUND
                                            : FailureKind::PATH_NOT_FOUND;
    case ENOTDIR:
      return FailureKind::PATH_NOT_FOUND;
    case EACCES:
    case EISDIR:
      return FailureKind::PATH_FILE_ACCESS_ERROR;
    default:
      return commonOpenFailure(error).value_or(FailureKind::FILE_NOT_FOUND);
  }
}

FailureKind writeOpenFailure(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return FailureKind::PATH_NOT_FOUND;
    case EACCES:
    case EISDIR:
    case EPERM:
      return FailureKind::PATH_FILE_ACCESS_ERROR;
    // No room for a new directory entry.
    case ENOSPC:
    case EDQUOT:
      return FailureKind::TOO_MANY_FILES;
    default:
      return commonOpenFailure(error).value_or(
          FailureKind::PATH_FILE_ACCESS_ERROR);
  }
}

FailureKind fileWriteFailure(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return FailureKind::DISK_FULL;
    default:
      return FailureKind::DEVICE_IO_ERROR;
  }
}

// The spooler's program as found on PATH, or nothing when there is none.
std::optional<std::string> findSpooler() {
  const char* path = std::getenv("PATH");
  std::string_view directories = path != nullptr ? path : DEFAULT_PATH;
  while (true) {
    std::string_view::size_type colon = directories.find(':');
    std::string_view directory = directories.substr(0, colon);
    // An empty entry of PATH is the working directory.
    std::string candidate =
        directory.empty() ? std::string(".") : std::string(directory);
    candidate += '/';
    candidate += SPOOLER;
    struct stat info;
    if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    if (colon == std::string_view::npos) return std::nullopt;
    directories.remove_prefix(colon + 1);
  }
}

// The terminal settings that waitForKey must put back, also when a signal
// ends the program during the wait.
struct termios savedTerminal;
volatile sig_atomic_t terminalSaved = 0;

extern "C" void restoreTerminalAndDie(int signalNumber) {
  if (terminalSaved != 0) ::tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
  ::signal(signalNumber, SIG_DFL);
  ::raise(signalNumber);
}

class PosixPlatform : public Platform {
 public:
  PosixPlatform() {
    ::signal(SIGPIPE, SIG_IGN);
    ::signal(SIGXFSZ, SIG_IGN);
    watched_ = ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1;
  }

  OpenResult openForReading(std::string_view name) override {
    std::optional<std::string> path = systemName(name);
    if (!path) return failed(FailureKind::BAD_FILE_NAME);
    int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return failed(readOpenFailure(errno, *path));
    struct stat info;
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
      ::close(fd);
      return failed(FailureKind::PATH_FILE_ACCESS_ERROR);
    }
    return OpenResult{fd, std::nullopt};
  }

  OpenResult openForWriting(std::string_view name,
                            FileHandle dataFile) override {
    std::optional<std::string> path = systemName(name);
    if (!path) return failed(FailureKind::BAD_FILE_NAME);
    struct stat data;
    bool haveData = dataFile >= 0 && ::fstat(dataFile, &data) == 0;
    // Compared before the open as well, so that a data file that may not be
    // written is still reported as the open data file.
    struct stat info;
    if (haveData && ::stat(path->c_str(), &info) == 0 && sameFile(info, data)) {
      return failed(FailureKind::FILE_ALREADY_OPEN);
    }
    // No O_TRUNC: the data file must survive until the check after the open.
    int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return failed(writeOpenFailure(errno));
    if (::fstat(fd, &info) != 0) {
      int error = errno;
      ::close(fd);
      return failed(writeOpenFailure(error));
    }
    if (haveData && sameFile(info, data)) {
      ::close(fd);
      return failed(FailureKind::FILE_ALREADY_OPEN);
    }
    // Devices and pipes cannot be emptied; they are written as they are.
    if (S_ISREG(info.st_mode) && ::ftruncate(fd, 0) != 0) {
      int error = errno;
      ::close(fd);
      return failed(writeOpenFailure(error));
    }
    return OpenResult{fd, std::nullopt};
  }

  OpenResult openPrinter() override {
    std::optional<std::string> spooler = findSpooler();
    if (!spooler) return failed(FailureKind::DEVICE_UNAVAILABLE);
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
      return failed(errno == EMFILE || errno == ENFILE
                        ? FailureKind::TOO_MANY_FILES
                        : FailureKind::DEVICE_UNAVAILABLE);
    }
    pid_t child = -1;
    int error = spawnSpooler(*spooler, ends[0], child);
    ::close(ends[0]);
    if (error != 0) {
      ::close(ends[1]);
      return failed(FailureKind::DEVICE_UNAVAILABLE);
    }
    spoolers_[ends[1]] = child;
    return OpenResult{ends[1], std::nullopt};
  }

  ReadResult readBytes(FileHandle file, char* buffer,
                       std::size_t size) override {
    while (true) {
      ssize_t count = ::read(file, buffer, size);
      if (count >= 0) {
        return ReadResult{static_cast<std::size_t>(count), std::nullopt};
      }
      if (errno == EINTR) continue;
      return ReadResult{0, errno == EISDIR ? FailureKind::PATH_FILE_ACCESS_ERROR
                                           : FailureKind::DEVICE_IO_ERROR};
    }
  }

  ReadResult readBytesAt(FileHandle file, std::uint64_t offset, char* buffer,
                         std::size_t size) override {
    while (true) {
      ssize_t count = ::pread(file, buffer, size, static_cast<off_t>(offset));
      if (count >= 0) {
        return ReadResult{static_cast<std::size_t>(count), std::nullopt};
      }
      if (errno == EINTR) continue;
      return ReadResult{0, FailureKind::DEVICE_IO_ERROR};
    }
  }

  std::optional<std::uint64_t> regularFileSize(FileHandle file) override {
    struct stat info;
    if (::fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
      return std::nullopt;
    }
    return static_cast<std::uint64_t>(info.st_size);
  }

  unsigned availableCores() override {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (::sched_getaffinity(0, sizeof cores, &cores) != 0) return 1;
    int count = CPU_COUNT(&cores);
    return count > 0 ? static_cast<unsigned>(count) : 1;
  }

  std::optional<std::string> environmentValue(std::string_view name) override {
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  }

  WriteResult writeBytes(FileHandle file, const char* bytes,
                         std::size_t size) override {
    bool printer = spoolers_.contains(file);
    std::size_t taken = 0;
    while (taken < size) {
      ssize_t count = ::write(file, bytes + taken, size - taken);
      if (count < 0) {
        if (errno == EINTR) continue;
        return WriteResult{taken, printer ? FailureKind::DEVICE_IO_ERROR
                                          : fileWriteFailure(errno)};
      }
      if (count == 0) {
        return WriteResult{taken, printer ? FailureKind::DEVICE_IO_ERROR
                                          : FailureKind::DISK_FULL};
      }
      taken += static_cast<std::size_t>(count);
    }
    return WriteResult{taken, std::nullopt};
  }

  std::optional<FailureKind> close(FileHandle file) override {
    auto spooler = spoolers_.find(file);
    if (spooler != spoolers_.end()) {
      pid_t child = spooler->second;
      spoolers_.erase(spooler);
      return closePrinter(file, child);
    }
    // The descriptor is released even when close reports an error; on some
    // network file systems a full disk surfaces only here.
    if (::close(file) == 0 || errno == EINTR) return std::nullopt;
    if (errno == ENOSPC || errno == EDQUOT) return FailureKind::DISK_FULL;
    return FailureKind::DEVICE_IO_ERROR;
  }

  void writeConsole(std::string_view text) override {
    while (!text.empty()) {
      ssize_t count = ::write(STDOUT_FILENO, text.data(), text.size());
      if (count < 0 && errno == EINTR) continue;
      // Nobody can be told that the console failed.
      if (count <= 0) return;
      text.remove_prefix(static_cast<std::size_t>(count));
    }
  }

  bool isConsoleWatched() override { return watched_; }

  void waitForKey() override {
    struct termios raw;
    bool terminal = ::tcgetattr(STDIN_FILENO, &savedTerminal) == 0;
    struct sigaction previous[std::size(WATCHED_SIGNALS)];
    if (terminal) {
      terminalSaved = 1;
      struct sigaction restore {};
      restore.sa_handler = restoreTerminalAndDie;
      sigemptyset(&restore.sa_mask);
      for (std::size_t i = 0; i < std::size(WATCHED_SIGNALS); ++i) {
        ::sigaction(WATCHED_SIGNALS[i], nullptr, &previous[i]);
        // A signal the program was started to ignore stays ignored.
        if (previous[i].sa_handler != SIG_IGN) {
          ::sigaction(WATCHED_SIGNALS[i], &restore, nullptr);
        }
      }
      raw = savedTerminal;
      // ISIG stays on: Ctrl-C still ends the program at the prompt.
      raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
      raw.c_cc[VMIN] = 1;
      raw.c_cc[VTIME] = 0;
      ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    struct timespec pause {
      0, KEY_PAUSE_NANOSECONDS
    };
    while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
    if (terminal) ::tcflush(STDIN_FILENO, TCIFLUSH);
    char key;
    while (::read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
    }
    if (terminal) {
      ::tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
      terminalSaved = 0;
      for (std::size_t i = 0; i < std::size(WATCHED_SIGNALS); ++i) {
        ::sigaction(WATCHED_SIGNALS[i], &previous[i], nullptr);
      }
    }
  }

  [[noreturn]] void endProgram(int status) override { std::exit(status); }

 private:
  static OpenResult failed(FailureKind kind) { return OpenResult{-1, kind}; }

  // Starts the spooler reading from `input`; returns 0 or the error.
  static int spawnSpooler(const std::string& program, int input, pid_t& child) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0) return ENOMEM;
    if (posix_spawnattr_init(&attributes) != 0) {
      posix_spawn_file_actions_destroy(&actions);
      return ENOMEM;
    }
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    // Its report of the print job would mix with the program's console.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null",
                                     O_WRONLY, 0);
    // The spooler must not inherit the signals this program ignores.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
    sigset_t noneBlocked;
    sigemptyset(&noneBlocked);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &noneBlocked);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    std::string name = SPOOLER;
    char* arguments[] = {name.data(), nullptr};
    int error = posix_spawn(&child, program.c_str(), &actions, &attributes,
                            arguments, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error;
  }

  // The spooler sees the end of the listing, then tells by its exit status
  // whether the job was taken.
  static std::optional<FailureKind> closePrinter(FileHandle file, pid_t child) {
    bool failed = ::close(file) != 0 && errno != EINTR;
    int status = 0;
    pid_t waited;
    do {
      waited = ::waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      failed = true;
    }
    if (failed) return FailureKind::DEVICE_IO_ERROR;
    return std::nullopt;
  }

  bool watched_ = false;
  std::map<FileHandle, pid_t> spoolers_;
};

}  // namespace

std::unique_ptr<Platform> makePosixPlatform() {
  return std::make_unique<PosixPlatform>();
}

}  // namespace tervix
