// The record loop and the collection record.
#include "driver/record_loop.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "datafile/field_reader.h"
#include "listing/listing_writer.h"
#include "listing/text_pieces.h"
#include "records/listers.h"
#include "records/record_dispatch.h"
#include "records/record_source.h"
#include "records/step_text.h"

namespace tervix {
namespace {

// The collection record is read by its read part, as the checker reads it.
void listCollectionRecord(ListingRun& run) {
  RecordSource source(run.reader, run.context);
  writeCollectionRecord(run, readCollectionRecord(source));
}

}  // namespace

std::string recordTag(std::string_view firstField) {
  return makeRecordTag(firstField);
}

namespace {

// A tag of up to three bytes packed into one number, first byte lowest, so
// that the loop compares each record's tag without making a text of it.
constexpr std::uint32_t packedTag(std::string_view tag) {
  std::uint32_t packed = 0;
  for (std::size_t i = tag.size(); i-- > 0;) {
    packed = packed << 8 | static_cast<unsigned char>(tag[i]);
  }
  return packed;
}

// The first three bytes of the first field, a to z upper-cased, as recordTag
// makes them; the length goes into the top byte, so that a tag of one or two
// bytes never equals a longer one.
std::uint32_t packedRecordTag(std::string_view firstField, char (&bytes)[3],
                              std::size_t& length) {
  length = firstField.size() < 3 ? firstField.size() : 3;
  std::uint32_t packed = static_cast<std::uint32_t>(length) << 24;
  for (std::size_t i = 0; i < length; ++i) {
    char c = firstField[i];
    bytes[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    packed |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]))
              << (8 * i);
  }
  return packed;
}

constexpr std::uint32_t tagCode(std::string_view tag) {
  return packedTag(tag) | static_cast<std::uint32_t>(tag.size()) << 24;
}

}  // namespace

void listRecords(ListingRun& run) {
  while (!run.reader.atEndOfData(sites::RECORD_END_TEST)) {
    char bytes[3];
    std::size_t length = 3;
    std::uint32_t code = 0;
    if (std::uint32_t letters; run.reader.readCapitalTag(letters)) {
      // Already upper case: the letters are the tag.
      code = letters | 3u << 24;
      std::memcpy(bytes, &letters, 3);
    } else {
      code = packedRecordTag(run.reader.readTextField(sites::RECORD_TAG),
                             bytes, length);
    }
    switch (code) {
      case tagCode("COL"):
        listCollectionRecord(run);
        break;
      case tagCode("SIT"):
        listSiteRecord(run);
        break;
      case tagCode("BLO"):
      case tagCode("BPB"):
      case tagCode("CIL"):
      case tagCode("BPC"):
        listOrientationRecord(run, std::string_view(bytes, length));
        break;
      case tagCode("MED"):
        listMeanDirectionRecord(run);
        break;
      case tagCode("AMO"):
        listSampleRecord(run);
        break;
      // Most measurements are of steps the listing does not show, one after
      // another: while they are, the next LAV tag is taken right here.
      case tagCode("LAV"):
        do {
          if (!passUnshownStepRecord<3>(run.reader,
                                        run.options.given(OptionWord::MRN))) {
            listMeasurementRecord(run);
            break;
          }
        } while (run.reader.readTagIf(packedTag("LAV")));
        break;
      case tagCode("SUS"):
        if (!passUnshownStepRecord<1>(run.reader,
                                      run.options.given(OptionWord::SUS))) {
          listSusceptibilityRecord(run);
        }
        break;
      // An anisotropy's ten fields seldom fit the window of plain fields.
      case tagCode("ANI"):
        listAnisotropyRecord(run);
        break;
      case tagCode("DIR"):
        listDirectionRecord(run);
        break;
      default:
        // A foreign record is dropped to the end of its line; when its tag
        // ended the line, that is the whole next line. An empty tag is
        // dropped: the next field starts a new record.
        if (length != 0) run.reader.readLine(sites::FOREIGN_RECORD_LINE);
        break;
    }
  }
}

}  // namespace tervix
