// The platform of a POSIX system: files by open/read/write, the terminal by
// termios, and the printer as a pipe into the print spooler `lp`.
//
// Signals. Once the output is open, interrupt, termination, hang-up and quit
// are blocked and taken only where the platform is asked for a service (a
// read, a write, a close, the end), where the listing is in a known state.
// A wait that could last (a pipe or terminal not yet ready, the spooler's
// end) is a ppoll or a waitpid with the signals let in, so that a signal
// never waits behind it. Taken, a signal ends the run: a printer job is
// abandoned by ending the spooler before it sees the end of its input; a
// listing file gets the whole lines collected so far; then the signal's own
// default action ends the program.
#include "platform/posix_platform.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <errno.h>
#include <fcntl.h>
#include <iterator>
#include <limits.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <map>
#include <memory>
#include <optional>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace tervix {
namespace {

// Whether the standard output was closed when the platform was made (it is
// /dev/null since).
bool standardOutputWasClosed = false;

// The spooler reads the listing from its standard input; it gets no
// arguments, so nothing from the command line reaches it.
constexpr char SPOOLER[] = "lp";
// Used when PATH is not set, as the shells do.
constexpr char DEFAULT_PATH[] = "/bin:/usr/bin";
// Keys typed before the prompt was readable are discarded after this pause.
constexpr long KEY_PAUSE_NANOSECONDS = 150'000'000L;
// The signals that end a run only once its listing is settled.
constexpr int RUN_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
// At the key prompt, the terminal is put back before each signal whose
// default action ends the program (the real-time ones are added apart).
constexpr int ENDING_SIGNALS[] = {
    SIGHUP,    SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
    SIGFPE,    SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
    SIGXCPU,   SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGSYS,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
// ... and before each that stops it; it comes back to the prompt's mode.
constexpr int STOPPING_SIGNALS[] = {SIGTSTP, SIGTTIN, SIGTTOU};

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
// ends or stops the program during the wait, and the prompt's own.
struct termios savedTerminal;
struct termios promptTerminal;
volatile sig_atomic_t terminalSaved = 0;

// A run signal that arrived while it was let in, or 0.
volatile sig_atomic_t arrivedSignal = 0;
// Set while the run ends by a signal, and during waits that nothing follows:
// a run signal then ends the program at once.
volatile sig_atomic_t endAtOnce = 0;

// The signal's default action, from anywhere; only async-signal-safe calls.
[[noreturn]] void endAsTheSignalWould(int signalNumber) {
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  ::sigaction(signalNumber, &byDefault, nullptr);
  ::raise(signalNumber);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signalNumber);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::_exit(128 + signalNumber);
}

extern "C" void recordRunSignal(int signalNumber) {
  if (endAtOnce != 0) endAsTheSignalWould(signalNumber);
  arrivedSignal = signalNumber;
}

extern "C" void restoreTerminalAndDie(int signalNumber) {
  if (terminalSaved != 0) ::tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
  endAsTheSignalWould(signalNumber);
}

extern "C" void restoreTerminalAndStop(int signalNumber) {
  int error = errno;
  if (terminalSaved != 0) ::tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signalNumber, &action, nullptr);
  ::raise(signalNumber);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signalNumber);
  // The program stops here, and goes on when it is continued.
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::sigprocmask(SIG_BLOCK, &only, nullptr);
  action.sa_handler = restoreTerminalAndStop;
  ::sigaction(signalNumber, &action, nullptr);
  if (terminalSaved != 0) ::tcsetattr(STDIN_FILENO, TCSANOW, &promptTerminal);
  errno = error;
}

extern "C" void resumePrompt(int) {
  int error = errno;
  if (terminalSaved != 0) ::tcsetattr(STDIN_FILENO, TCSANOW, &promptTerminal);
  errno = error;
}

// Where a line of the listing ends in `bytes`: the count up to and
// including its last CR LF, or 0. `afterCr` tells that the byte before
// `bytes` was a CR.
std::size_t wholeLinesIn(const char* bytes, std::size_t size, bool afterCr) {
  for (std::size_t i = size; i > 0; --i) {
    if (bytes[i - 1] == '\n' && (i >= 2 ? bytes[i - 2] == '\r' : afterCr)) {
      return i;
    }
  }
  return 0;
}

class PosixPlatform : public Platform {
 public:
  PosixPlatform() {
    giveClosedStandardDescriptorsNull();
    ::signal(SIGPIPE, SIG_IGN);
    ::signal(SIGXFSZ, SIG_IGN);
    watched_ = ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1;
  }

  ~PosixPlatform() override {
    if (!deferring_) return;
    for (std::size_t i = 0; i < std::size(RUN_SIGNALS); ++i) {
      if (sigismember(&runSignals_, RUN_SIGNALS[i]) == 1) {
        ::sigaction(RUN_SIGNALS[i], &runActions_[i], nullptr);
      }
    }
    ::sigprocmask(SIG_SETMASK, &startMask_, nullptr);
    arrivedSignal = 0;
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
    // A shared lock while the file is read: a run writing it holds the
    // other kind.
    if (S_ISREG(info.st_mode) && !lockedWithoutWaiting(fd, LOCK_SH)) {
      ::close(fd);
      return failed(FailureKind::PERMISSION_DENIED);
    }
    dataFiles_[fd] = S_ISREG(info.st_mode);
    return OpenResult{fd, std::nullopt};
  }

  OpenResult openForWriting(std::string_view name,
                            FileHandle dataFile) override {
    deferRunSignals();
    endIfSignalled();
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
    // No O_TRUNC: the data file must survive until the check after the open,
    // and a file another run holds must survive the lock that fails.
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
    if (S_ISREG(info.st_mode) && !lockedWithoutWaiting(fd, LOCK_EX)) {
      ::close(fd);
      return failed(FailureKind::PERMISSION_DENIED);
    }
    // Devices and pipes cannot be emptied; they are written as they are.
    if (S_ISREG(info.st_mode) && ::ftruncate(fd, 0) != 0) {
      int error = errno;
      ::close(fd);
      return failed(writeOpenFailure(error));
    }
    Output& output = outputs_[fd];
    output.regular = S_ISREG(info.st_mode);
    output.pipe = S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode);
    return OpenResult{fd, std::nullopt};
  }

  OpenResult openPrinter() override {
    deferRunSignals();
    endIfSignalled();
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
    endIfSignalled();
    auto data = dataFiles_.find(file);
    // A pipe or a terminal may keep the read waiting.
    bool mayWait = deferring_ && data != dataFiles_.end() && !data->second;
    while (true) {
      if (mayWait && !readyUnlessSignalled(file, POLLIN)) endBySignal(nullptr);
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

  void releaseFreedMemory() override {
#if defined(__GLIBC__)
    // Each thread's heap keeps what the thread freed.
    ::malloc_trim(0);
#endif
  }

  WriteResult writeBytes(FileHandle file, const char* bytes,
                         std::size_t size) override {
    auto output = outputs_.find(file);
    Output* listing = output != outputs_.end() ? &output->second : nullptr;
    if (endAtOnce != 0) {
      // The run ends by a signal: only whole lines go on, and nothing fails.
      if (listing != nullptr) writeWholeLines(file, *listing, bytes, size, 0);
      return WriteResult{size, std::nullopt};
    }
    bool printer = spoolers_.contains(file);
    bool pipe = printer || (listing != nullptr && listing->pipe);
    bool mayWait = deferring_ && (printer || (listing && !listing->regular));
    std::size_t taken = 0;
    Request request{file, bytes, size, 0};
    if (arrived() != 0) endBySignal(&request);
    while (taken < size) {
      request.taken = taken;
      if (mayWait && !readyUnlessSignalled(file, POLLOUT)) {
        endBySignal(&request);
      }
      // A pipe that signals room takes this much without waiting.
      std::size_t chunk =
          pipe ? std::min<std::size_t>(size - taken, PIPE_BUF) : size - taken;
      ssize_t count = ::write(file, bytes + taken, chunk);
      if (count < 0) {
        if (errno == EINTR) continue;
        return WriteResult{taken, printer ? FailureKind::DEVICE_IO_ERROR
                                          : fileWriteFailure(errno)};
      }
      if (count == 0) {
        return WriteResult{taken, printer ? FailureKind::DEVICE_IO_ERROR
                                          : FailureKind::DISK_FULL};
      }
      if (listing != nullptr) {
        listing->took(bytes + taken, static_cast<std::size_t>(count));
      }
      taken += static_cast<std::size_t>(count);
    }
    return WriteResult{taken, std::nullopt};
  }

  std::optional<FailureKind> close(FileHandle file) override {
    if (endAtOnce == 0) endIfSignalled();
    dataFiles_.erase(file);
    outputs_.erase(file);
    auto spooler = spoolers_.find(file);
    if (spooler != spoolers_.end()) {
      pid_t child = spooler->second;
      spoolers_.erase(spooler);
      return closePrinter(file, child);
    }
    // The descriptor is released even when close reports an error; on some
    // network file systems a full disk surfaces only here.
    int closed = ::close(file);
    if (endAtOnce != 0 || closed == 0 || errno == EINTR) return std::nullopt;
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
    struct sigaction previous[NSIG];
    bool handled[NSIG] = {};
    bool terminal = ::tcgetattr(STDIN_FILENO, &savedTerminal) == 0;
    if (terminal) {
      promptTerminal = savedTerminal;
      // ISIG stays on: Ctrl-C still ends the program at the prompt.
      promptTerminal.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
      promptTerminal.c_cc[VMIN] = 1;
      promptTerminal.c_cc[VTIME] = 0;
      terminalSaved = 1;
      for (int signalNumber : ENDING_SIGNALS) {
        handleAtPrompt(signalNumber, restoreTerminalAndDie, previous, handled);
      }
      for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX;
           ++signalNumber) {
        handleAtPrompt(signalNumber, restoreTerminalAndDie, previous, handled);
      }
      for (int signalNumber : STOPPING_SIGNALS) {
        handleAtPrompt(signalNumber, restoreTerminalAndStop, previous, handled);
      }
      handleAtPrompt(SIGCONT, resumePrompt, previous, handled);
      ::tcsetattr(STDIN_FILENO, TCSANOW, &promptTerminal);
    }
    // Nothing of the run is left to settle: a run signal ends it at once.
    sigset_t runMask;
    if (deferring_) {
      endAtOnce = 1;
      ::sigprocmask(SIG_SETMASK, &waitMask_, &runMask);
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
      for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
        if (handled[signalNumber]) {
          ::sigaction(signalNumber, &previous[signalNumber], nullptr);
        }
      }
    }
    if (deferring_) {
      ::sigprocmask(SIG_SETMASK, &runMask, nullptr);
      endAtOnce = 0;
    }
  }

  void setSignalCompletion(std::function<void()> complete) override {
    completion_ = std::move(complete);
  }

  [[noreturn]] void endProgram(int status) override {
    if (endAtOnce == 0) endIfSignalled();
    std::exit(status);
  }

 private:
  // A listing file: what it took, and where its last whole line ends.
  struct Output {
    bool regular = false;
    bool pipe = false;
    std::uint64_t written = 0;
    std::uint64_t wholeLines = 0;
    bool endsInCr = false;

    void took(const char* bytes, std::size_t count) {
      if (std::size_t lines = wholeLinesIn(bytes, count, endsInCr)) {
        wholeLines = written + lines;
      }
      written += count;
      endsInCr = bytes[count - 1] == '\r';
    }
  };

  // A write under way: `taken` of its `size` bytes are written.
  struct Request {
    FileHandle file;
    const char* bytes;
    std::size_t size;
    std::size_t taken;
  };

  static OpenResult failed(FailureKind kind) { return OpenResult{-1, kind}; }

  // A closed standard descriptor would be the next file opened: the data
  // file would be read as the standard input, or a failure report would be
  // written into the listing.
  static void giveClosedStandardDescriptorsNull() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
      if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
      if (fd == STDOUT_FILENO) standardOutputWasClosed = true;
      int opened =
          ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
      if (opened >= 0 && opened != fd) {
        ::dup2(opened, fd);
        ::close(opened);
      }
    }
  }

  // Takes the lock unless another open file holds one that excludes it. A
  // file system without locks gives none, and the file is used all the same.
  static bool lockedWithoutWaiting(int fd, int kind) {
    while (::flock(fd, kind | LOCK_NB) != 0) {
      if (errno == EINTR) continue;
      return errno != EWOULDBLOCK;
    }
    return true;
  }

  // From the opening of the output on, the run signals wait for a point
  // where the listing is settled; a signal the program was started to
  // ignore or to hold back stays so.
  void deferRunSignals() {
    if (deferring_) return;
    sigset_t heldBack;
    ::sigprocmask(SIG_BLOCK, nullptr, &heldBack);
    sigemptyset(&runSignals_);
    for (std::size_t i = 0; i < std::size(RUN_SIGNALS); ++i) {
      ::sigaction(RUN_SIGNALS[i], nullptr, &runActions_[i]);
      if (runActions_[i].sa_handler != SIG_IGN &&
          sigismember(&heldBack, RUN_SIGNALS[i]) == 0) {
        sigaddset(&runSignals_, RUN_SIGNALS[i]);
      }
    }
    struct sigaction record {};
    record.sa_handler = recordRunSignal;
    record.sa_mask = runSignals_;
    // No SA_RESTART: a wait that a signal interrupts comes back.
    record.sa_flags = 0;
    for (int signalNumber : RUN_SIGNALS) {
      if (sigismember(&runSignals_, signalNumber) == 1) {
        ::sigaction(signalNumber, &record, nullptr);
      }
    }
    ::sigprocmask(SIG_BLOCK, &runSignals_, &startMask_);
    waitMask_ = startMask_;
    for (int signalNumber : RUN_SIGNALS) {
      if (sigismember(&runSignals_, signalNumber) == 1) {
        sigdelset(&waitMask_, signalNumber);
      }
    }
    arrivedSignal = 0;
    deferring_ = true;
  }

  // The run signal that arrived, or 0; looks without waiting.
  int arrived() {
    if (!deferring_) return 0;
    if (arrivedSignal == 0) {
      struct timespec noWait {
        0, 0
      };
      int taken = ::sigtimedwait(&runSignals_, nullptr, &noWait);
      if (taken > 0) arrivedSignal = taken;
    }
    return arrivedSignal;
  }

  void endIfSignalled() {
    if (arrived() != 0) endBySignal(nullptr);
  }

  // Waits, with the run signals let in, until `file` is ready for `events`;
  // false when a run signal arrived first. An error is left to the read or
  // write that follows.
  bool readyUnlessSignalled(FileHandle file, short events) {
    struct pollfd watch = {file, events, 0};
    while (true) {
      int ready = ::ppoll(&watch, 1, nullptr, &waitMask_);
      // A file that is ready comes back before a signal that arrived
      // meanwhile, which then waits, blocked, until it is asked for.
      if (arrived() != 0) return false;
      if (ready >= 0 || errno != EINTR) return true;
    }
  }

  // Ends the run for the signal that arrived; `request` is the write under
  // way, if any.
  [[noreturn]] void endBySignal(const Request* request) {
    int signalNumber = arrivedSignal;
    // A further signal ends the program at once, also while a pipe or a
    // terminal keeps the last lines waiting.
    endAtOnce = 1;
    ::sigprocmask(SIG_SETMASK, &waitMask_, nullptr);
    if (!spoolers_.empty()) {
      // The job is abandoned: the spooler ends without seeing the end of
      // its input, so that it does not hand a part of the listing on.
      for (const auto& [pipe, child] : spoolers_) {
        ::kill(child, SIGKILL);
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
      }
    } else if (request != nullptr && outputs_.contains(request->file)) {
      // The writer's block is under way: its whole lines go out here.
      writeWholeLines(request->file, outputs_[request->file], request->bytes,
                      request->size, request->taken);
      ::close(request->file);
    } else if (completion_) {
      std::function<void()> complete = std::exchange(completion_, nullptr);
      complete();
    }
    for (const auto& [file, output] : outputs_) ::close(file);
    for (const auto& [file, regular] : dataFiles_) ::close(file);
    endAsTheSignalWould(signalNumber);
  }

  // Writes `bytes` from `from` up to their last line end; a listing file
  // then ends with its last whole line.
  static void writeWholeLines(FileHandle file, Output& output,
                              const char* bytes, std::size_t size,
                              std::size_t from) {
    std::size_t end = wholeLinesIn(bytes, size, output.endsInCr);
    while (from < end) {
      ssize_t count = ::write(file, bytes + from, end - from);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) return;
      output.took(bytes + from, static_cast<std::size_t>(count));
      from += static_cast<std::size_t>(count);
    }
    if (output.regular && output.written > output.wholeLines) {
      while (::ftruncate(file, static_cast<off_t>(output.wholeLines)) != 0 &&
             errno == EINTR) {
      }
    }
  }

  // Lets `handler` take the signal during the key prompt, unless the
  // program was started to ignore it.
  static void handleAtPrompt(int signalNumber, void (*handler)(int),
                             struct sigaction* previous, bool* handled) {
    if (::sigaction(signalNumber, nullptr, &previous[signalNumber]) != 0 ||
        previous[signalNumber].sa_handler == SIG_IGN) {
      return;
    }
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (int stopping : STOPPING_SIGNALS) sigaddset(&action.sa_mask, stopping);
    sigaddset(&action.sa_mask, SIGCONT);
    action.sa_flags = SA_RESTART;
    ::sigaction(signalNumber, &action, nullptr);
    handled[signalNumber] = true;
  }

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
  // whether the job was taken. A run signal during that wait ends the
  // program at once: the job is the spooler's by then.
  std::optional<FailureKind> closePrinter(FileHandle file, pid_t child) {
    bool failed = ::close(file) != 0 && errno != EINTR;
    sigset_t runMask;
    if (deferring_) {
      endAtOnce = 1;
      ::sigprocmask(SIG_SETMASK, &waitMask_, &runMask);
    }
    int status = 0;
    pid_t waited;
    do {
      waited = ::waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (deferring_) {
      ::sigprocmask(SIG_SETMASK, &runMask, nullptr);
      endAtOnce = 0;
    }
    if (waited != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      failed = true;
    }
    if (failed) return FailureKind::DEVICE_IO_ERROR;
    return std::nullopt;
  }

  bool watched_ = false;
  std::map<FileHandle, pid_t> spoolers_;
  // Data files open, and whether each is a regular file.
  std::map<FileHandle, bool> dataFiles_;
  std::map<FileHandle, Output> outputs_;
  std::function<void()> completion_;
  bool deferring_ = false;
  sigset_t runSignals_;
  sigset_t startMask_;
  // The mask of the program's start, with the run signals let in.
  sigset_t waitMask_;
  struct sigaction runActions_[std::size(RUN_SIGNALS)];
};

}  // namespace

bool standardOutputClosedAtStart() { return standardOutputWasClosed; }

std::unique_ptr<Platform> makePosixPlatform() {
  return std::make_unique<PosixPlatform>();
}

}  // namespace tervix
