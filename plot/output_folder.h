// The folder tervix-plot writes into. Every file goes to a temporary name
// in the folder first and takes its own name only when it is complete, so
// that an interrupted or failing run never leaves half a file under a
// plot's name; files the program did not write are never touched.
#ifndef TERVIX_PLOT_OUTPUT_FOLDER_H_
#define TERVIX_PLOT_OUTPUT_FOLDER_H_

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace tervix {

class OutputFolder {
 public:
  explicit OutputFolder(std::filesystem::path path) : path_(std::move(path)) {}

  // Creates the folder (and its parents) when it is missing. False, with a
  // message in `error`, when it cannot be made or is not a folder.
  bool prepare(std::string& error);

  // Writes `bytes` as the file `name` of the folder. False, with `error`,
  // when it cannot; no file of that name is then made or changed.
  bool write(std::string_view name, std::string_view bytes, std::string& error);

  // A file written in pieces, for listings that grow with the collection;
  // it takes its name at commit and is removed when dropped uncommitted.
  class Stream {
   public:
    Stream(OutputFolder& folder, std::string_view name);
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    ~Stream();
    void append(std::string_view bytes);
    // False, with `error`, when any piece or the renaming failed.
    bool commit(std::string& error);

   private:
    std::filesystem::path temporary_;
    std::filesystem::path final_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
    int openError_ = 0;
  };

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path temporaryName(std::string_view name);

  std::filesystem::path path_;
  unsigned counter_ = 0;
};

}  // namespace tervix

#endif  // TERVIX_PLOT_OUTPUT_FOLDER_H_
