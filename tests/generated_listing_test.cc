// A 16 MB generated collection, listed with every record kind, gives the
// listing it gave before the program was tuned for speed: its checksum was
// recorded then. A change of speed must not change one byte.
#include <gtest/gtest.h>
#include <string>

#include "tests/program_runner.h"

namespace tervix {
namespace {

// sha256 of the listing of `generate_data 16 1`, recorded before tuning.
constexpr std::string_view LISTING_SHA256 =
    "418c5470aeea003f1bc176c8a9876ad78d584559891ac1f335a840afea3754f8";
// sha256 of the data file itself, so that a changed generator is told apart
// from a changed listing.
constexpr std::string_view DATA_SHA256 =
    "d936814a32b483ae53a73193fae12edeb220ad5b4f60bcaa4ac619c3f0346c18";

std::string sha256(const ScratchDirectory& directory, const char* name) {
  ProgramOutcome sum =
      runCommand({"/usr/bin/sha256sum", name}, directory.path());
  return sum.console.substr(0, 64);
}

TEST(GeneratedCollection, ListingIsUnchanged) {
  ScratchDirectory directory;
  ProgramOutcome generated =
      runCommand({TERVIX_GENERATOR, "16", "1", "DADOS.DAT"}, directory.path());
  ASSERT_EQ(generated.status, 0);
  ASSERT_EQ(sha256(directory, "DADOS.DAT"), DATA_SHA256);

  ProgramOutcome listed = runTervix(
      {"SAIDA.LST", "SIT BLO CIL MED POL AMO MRN SUS ANI DIR", "DADOS.DAT"},
      directory.path(), 300);
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(listed.console, "");
  EXPECT_EQ(sha256(directory, "SAIDA.LST"), LISTING_SHA256);
}

}  // namespace
}  // namespace tervix
