// Files written whole under a temporary name, then renamed.
#include "plot/output_folder.h"

#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

namespace tervix {
namespace {

// A prefix no plot name has, with a number drawn once per run, so that two
// runs into one folder never share a temporary file.
std::string runPrefix() {
  // The lambda runs on the first call only, so later calls return the same prefix and counter_
  // alone tells apart the temporary names of one folder object.
  static const std::string prefix = [] {
    std::random_device device;
    return ".tervix-plot-" + std::to_string(device()) + "-";
  }();
  return prefix;
}

std::string describe(const std::filesystem::path& path, int error) {
  return "cannot create " + path.string() + ": " + std::strerror(error);
}

}  // namespace

bool OutputFolder::prepare(std::string& error) {
  std::error_code code;
  // A missing path passes this test and is created below; one that exists as something else is
  // refused before anything is made.
  if (std::filesystem::exists(path_, code) &&
      !std::filesystem::is_directory(path_, code)) {
    error = path_.string() + " is not a folder";
    return false;
  }
  std::filesystem::create_directories(path_, code);
  // create_directories returns false without an error for a folder that already exists, so the
  // code tells failure, not the return value.
  if (code) {
    error = "cannot create folder " + path_.string() + ": " + code.message();
    return false;
  }
  if (!std::filesystem::is_directory(path_, code)) {
    error = path_.string() + " is not a folder";
    return false;
  }
  return true;
}

std::filesystem::path OutputFolder::temporaryName(std::string_view name) {
  // With N as the number of the run, the second file is .tervix-plot-N-2-sites.csv.tmp. It lies in
  // the target folder itself, so the rename in commit moves nothing between folders.
  return path_ / (runPrefix() + std::to_string(++counter_) + "-" +
                  std::string(name) + ".tmp");
}

bool OutputFolder::write(std::string_view name, std::string_view bytes,
                         std::string& error) {
  Stream stream(*this, name);
  stream.append(bytes);
  return stream.commit(error);
}

OutputFolder::Stream::Stream(OutputFolder& folder, std::string_view name)
    : temporary_(folder.temporaryName(name)), final_(folder.path_ / name) {
  // "x": a file of the temporary name is never someone else's.
  file_ = std::fopen(temporary_.c_str(), "wbx");
  // A constructor returns nothing, so errno is kept for commit to report before another call can
  // change it.
  if (file_ == nullptr) {
    failed_ = true;
    openError_ = errno;
  }
}

OutputFolder::Stream::~Stream() {
  // commit clears file_, so this runs only for a stream that was opened and then dropped
  // uncommitted.
  if (file_ != nullptr) {
    std::fclose(file_);
    std::error_code ignored;
    std::filesystem::remove(temporary_, ignored);
  }
}

void OutputFolder::Stream::append(std::string_view bytes) {
  if (failed_ || bytes.empty()) return;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    failed_ = true;
  }
}

bool OutputFolder::Stream::commit(std::string& error) {
  if (file_ == nullptr) {
    error = describe(temporary_, openError_);
    return false;
  }
  int failure = 0;
  if (failed_ || std::fflush(file_) != 0) failure = errno != 0 ? errno : EIO;
  // The file is closed even after an earlier failure, whose cause is kept, and before it is
  // renamed.
  if (std::fclose(file_) != 0 && failure == 0) failure = errno;
  file_ = nullptr;
  std::error_code code;
  if (failure == 0) std::filesystem::rename(temporary_, final_, code);
  if (failure == 0 && !code) return true;
  std::string why = failure != 0 ? std::strerror(failure) : code.message();
  std::error_code ignored;
  std::filesystem::remove(temporary_, ignored);
  error = "cannot write " + final_.string() + ": " + why;
  return false;
}

}  // namespace tervix
