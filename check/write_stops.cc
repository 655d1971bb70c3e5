// The write parts run for every command line that matters.
#include "check/write_stops.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <variant>

#include "base/stop.h"
#include "listing/discarded_output.h"
#include "listing/listing_writer.h"
#include "platform/platform.h"
#include "records/block_number.h"
#include "records/listing_context.h"

namespace tervix {

// A printer-less output that takes every byte and keeps none.
class WriteParts::Sink final : public DiscardedOutput {};

namespace {

constexpr std::string_view WORD_TEXTS[OPTION_WORD_COUNT] = {
    "SIT", "BLO", "CIL", "MED", "POL", "AMO", "MRN", "SUS", "ANI", "DIR"};

// The option words that select the lines of each kind of record.
OptionMask selectingWords(RecordKind kind) {
  using enum OptionWord;
  switch (kind) {
    case RecordKind::COLLECTION:
      return 0;  // listed whatever the command line
    case RecordKind::SITE:
      return maskOf(SIT);
    case RecordKind::ORIENTATION:
      return maskOf(BLO) | maskOf(CIL);
    case RecordKind::MEAN_DIRECTION:
      return maskOf(MED) | maskOf(POL);
    case RecordKind::SAMPLE:
      return maskOf(AMO) | maskOf(BLO) | maskOf(CIL);
    case RecordKind::MEASUREMENT:
      return maskOf(MRN);
    case RecordKind::SUSCEPTIBILITY:
      return maskOf(SUS);
    case RecordKind::ANISOTROPY:
      return maskOf(ANI);
    case RecordKind::DIRECTION:
      return maskOf(DIR);
    case RecordKind::FOREIGN:
    case RecordKind::EMPTY:
      break;
  }
  return 0;
}

// Far from every bound a write part converts against: 32 bits for a whole
// azimuth, the single range for the rest.
bool isModest(float value, float bound) { return std::fabs(value) < bound; }
constexpr float WHOLE_AZIMUTH_BOUND = 1e9f;
constexpr float SINGLE_BOUND = 1e37f;

}  // namespace

bool WriteParts::mayStop(const RecordRead& record) {
  switch (record.kind) {
    case RecordKind::SITE: {
      const auto& site = std::get<SiteRecord>(record.fields);
      return !isModest(site.currentFirst, SINGLE_BOUND) ||
             !isModest(site.currentSecond, SINGLE_BOUND);
    }
    case RecordKind::ORIENTATION: {
      const auto& o = std::get<OrientationRecord>(record.fields);
      return !isModest(o.azimuth, WHOLE_AZIMUTH_BOUND) ||
             !isModest(o.orientationAngle, SINGLE_BOUND) ||
             !isModest(o.sunAzimuth, SINGLE_BOUND) ||
             !isModest(o.magneticAzimuth, SINGLE_BOUND) ||
             !isModest(o.readingMinute, SINGLE_BOUND);
    }
    case RecordKind::SAMPLE:
    case RecordKind::MEASUREMENT:
    case RecordKind::SUSCEPTIBILITY:
    case RecordKind::ANISOTROPY:
    case RecordKind::DIRECTION:
      // Their labels show the number of the current block identifier.
      if (blockChecked_ != context_.blockVersion()) {
        blockChecked_ = context_.blockVersion();
        blockNumberStops_ =
            stopOf([&] {
              blockNumber(context_.blockId(), sites::SAMPLE_BLOCK_NUMBER);
            }).has_value();
      }
      return blockNumberStops_;
    default:
      // A collection line or a mean direction's converts nothing.
      return false;
  }
}

std::string_view optionWordText(OptionWord word) {
  return WORD_TEXTS[static_cast<std::size_t>(word)];
}

std::string whenListed(const CommandLines& lines,
                       const CommandLines& stoppedBefore) {
  // The smallest command lines: none of their words can be left out.
  std::vector<OptionMask> smallest;
  for (std::size_t m = 0; m < OPTION_MASK_COUNT; ++m) {
    if (!lines[m]) continue;
    bool reduced = false;
    for (std::size_t sub = (m - 1) & m; sub != m && !reduced;
         sub = (sub - 1) & m) {
      reduced = lines[sub];
      if (sub == 0) break;
    }
    if (m == 0) return "";
    if (!reduced) smallest.push_back(static_cast<OptionMask>(m));
  }
  std::string text = "when ";
  bool plural = false;
  for (std::size_t i = 0; i < smallest.size(); ++i) {
    if (i > 0) text += i + 1 == smallest.size() ? " or " : ", ";
    std::size_t words = 0;
    for (std::size_t w = 0; w < OPTION_WORD_COUNT; ++w) {
      if ((smallest[i] >> w & 1) == 0) continue;
      if (words++ > 0) text += " and ";
      text += WORD_TEXTS[w];
    }
    plural = smallest.size() == 1 && words > 1;
  }
  text += plural ? " are listed" : " is listed";
  // Some command lines with more words than the smallest do not stop here.
  for (std::size_t m = 0; m < OPTION_MASK_COUNT; ++m) {
    if (lines[m] || stoppedBefore[m]) continue;
    for (OptionMask small : smallest) {
      if ((m & small) == small) {
        return text + " (not under every command line that adds more words)";
      }
    }
  }
  return text;
}

namespace {

// The option set of each combination of the option words, by OptionMask:
// made once for the program, since every check (one for each chunk of a
// check on several threads) runs write parts under them.
const std::vector<OptionSet>& optionSetsByMask() {
  static const std::vector<OptionSet> sets = [] {
    std::vector<OptionSet> made;
    made.reserve(OPTION_MASK_COUNT);
    for (std::size_t m = 0; m < OPTION_MASK_COUNT; ++m) {
      std::string words;
      for (std::size_t w = 0; w < OPTION_WORD_COUNT; ++w) {
        if (m >> w & 1) words += std::string(WORD_TEXTS[w]) + " ";
      }
      made.emplace_back(words);
    }
    return made;
  }();
  return sets;
}

}  // namespace

WriteParts::WriteParts(FieldReader& reader, ListingContext& context)
    : sink_(std::make_unique<Sink>()),
      writer_(std::make_unique<ListingWriter>(*sink_, DiscardedOutput::HANDLE,
                                              OutputKind::FILE)),
      reader_(reader),
      context_(context),
      options_(optionSetsByMask()) {}

WriteParts::~WriteParts() = default;

std::vector<WriteStop> WriteParts::stopsOf(const RecordRead& record) {
  std::vector<WriteStop> stops;
  if (record.kind == RecordKind::FOREIGN || record.kind == RecordKind::EMPTY) {
    return stops;
  }
  if (!mayStop(record)) return stops;
  const OptionMask words = selectingWords(record.kind);
  // Each combination of the selecting words, from none up to all of them.
  struct CombinationStop {
    std::size_t combination;
    Failure failure;
  };
  std::vector<CombinationStop> failures;
  for (std::size_t combination = 0;;
       combination = (combination - words) & words) {
    ListingRun run{reader_, *writer_, context_, options_[combination]};
    if (std::optional<Failure> failure =
            stopOf([&] { writeRecord(run, record); })) {
      failures.push_back({combination, *failure});
    }
    if (combination == words) break;
  }
  for (const CombinationStop& stop : failures) {
    auto same = [&](const WriteStop& s) { return s.failure == stop.failure; };
    auto it = std::find_if(stops.begin(), stops.end(), same);
    if (it == stops.end()) {
      stops.push_back({stop.failure, {}});
      it = stops.end() - 1;
    }
    for (std::size_t m = 0; m < OPTION_MASK_COUNT; ++m) {
      if ((m & words) == stop.combination) it->lines.set(m);
    }
  }
  return stops;
}

}  // namespace tervix
