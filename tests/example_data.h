// The shipped example and the files the tests make from it: the bytes of a
// file, the example itself, and its mutations.
#ifndef TERVIX_TESTS_EXAMPLE_DATA_H_
#define TERVIX_TESTS_EXAMPLE_DATA_H_

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "tests/run_in_memory.h"

namespace tervix {

inline std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline std::string exampleData() {
  return fileBytes(std::filesystem::path(TERVIX_SOURCE_DIR) / "examples" /
                   "colecao.dat");
}

// Every `stride` bytes of `data`, the bytes that matter to the fields and
// the lines put in, put in place of those there, and one byte taken out:
// visit(mutated, what) for each, `what` telling the change.
template <class Visit>
void forEachMutation(const std::string& data, std::size_t stride,
                     const Visit& visit) {
  constexpr std::string_view BYTES[] = {"\r",   "\n", "\"", ",",  " ",  "\x1a",
                                        "\r\n", "X",  "9",  "\0", "E99"};
  for (std::size_t at = 0; at < data.size(); at += stride) {
    const std::string where = " at " + std::to_string(at);
    for (std::string_view bytes : BYTES) {
      std::string inserted = data;
      inserted.insert(at, bytes);
      visit(inserted, visible(bytes) + " put in" + where);
      std::string replaced = data;
      replaced.replace(at, bytes.size(), bytes);
      visit(replaced, visible(bytes) + " in place" + where);
    }
    std::string removed = data;
    removed.erase(at, 1);
    visit(removed, "a byte taken out" + where);
  }
}

}  // namespace tervix

#endif  // TERVIX_TESTS_EXAMPLE_DATA_H_
