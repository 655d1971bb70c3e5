// The option test.
#include "records/listers.h"

namespace tervix {
namespace {

constexpr std::string_view OPTION_WORDS[OPTION_WORD_COUNT] = {
    "SIT", "BLO", "CIL", "MED", "POL", "AMO", "MRN", "SUS", "ANI", "DIR"};

}  // namespace

OptionSet::OptionSet(std::string_view commandText) {
  // Each word is looked for once per run: the command text does not change.
  for (std::size_t i = 0; i < OPTION_WORD_COUNT; ++i) {
    given_[i] = commandText.find(OPTION_WORDS[i]) != std::string_view::npos;
  }
}

}  // namespace tervix
