// The record walk, for the listing's source and for the checker's traced
// one.
#include "records/record_walk.h"

#include <cstddef>
#include <cstdint>

#include "base/ascii.h"
#include "base/failure.h"
#include "datafile/field_reader.h"
#include "records/record_source.h"
#include "records/step_text.h"

namespace tervix {
namespace {

// A tag's bytes packed first byte lowest and its length in the top byte, so
// that a tag of one or two bytes never equals a longer one: each record's
// tag is compared as one number.
constexpr std::uint32_t packedTag(std::string_view tag) {
  std::uint32_t packed = static_cast<std::uint32_t>(tag.size()) << 24;
  for (std::size_t i = 0; i < tag.size(); ++i) {
    packed |= std::uint32_t{static_cast<unsigned char>(tag[i])} << (8 * i);
  }
  return packed;
}

// The letters of a tag as FieldReader::readCapitalTag packs them.
constexpr std::uint32_t capitalsOf(std::string_view tag) {
  return packedTag(tag) & 0xFFFFFF;
}

// Whether the handler uses a zero step's values, by kind, asked once.
struct ValuesShown {
  explicit ValuesShown(const RecordHandler& handler)
      : measurement(handler.valuesShown(RecordKind::MEASUREMENT)),
        susceptibility(handler.valuesShown(RecordKind::SUSCEPTIBILITY)),
        anisotropy(handler.valuesShown(RecordKind::ANISOTROPY)) {}
  bool measurement;
  bool susceptibility;
  bool anisotropy;
};

template <bool TRACED>
RecordTag readTag(BasicRecordSource<TRACED>& source) {
  // The traced source notes the tag as the text field it is, whichever way
  // it is read.
  source.note(RequestKind::TEXT, sites::RECORD_TAG);
  FieldReader& reader = source.reader();
  if (std::uint32_t letters; reader.readCapitalTag(letters)) {
    return RecordTag::ofCapitals(letters);
  }
  return RecordTag(reader.readTextField(sites::RECORD_TAG));
}

template <bool TRACED>
void readFields(BasicRecordSource<TRACED>& source, const RecordTag& tag,
                RecordHandler& handler, const ValuesShown& shown) {
  switch (tag.kind()) {
    case RecordKind::COLLECTION:
      handler.collection(readCollectionRecord(source));
      return;
    case RecordKind::SITE:
      handler.site(readSiteRecord(source));
      return;
    case RecordKind::ORIENTATION:
      handler.orientation(readOrientationRecord(source, tag.text()));
      return;
    case RecordKind::MEAN_DIRECTION:
      handler.meanDirection(readMeanDirectionRecord(source));
      return;
    case RecordKind::SAMPLE:
      handler.sample(readSampleRecord(source));
      return;
    case RecordKind::MEASUREMENT:
      if constexpr (!TRACED) {
        // Most measurements are of steps whose values are not used, one
        // after another: while they are, the next LAV tag is taken right
        // here.
        while (passUnshownStepRecord<3>(source.reader(), shown.measurement)) {
          if (!source.reader().readTagIf(capitalsOf("LAV"))) return;
        }
      }
      handler.measurement(readMeasurementRecord(source, shown.measurement));
      return;
    case RecordKind::SUSCEPTIBILITY:
      if constexpr (!TRACED) {
        if (passUnshownStepRecord<1>(source.reader(), shown.susceptibility)) {
          return;
        }
      }
      handler.susceptibility(
          readSusceptibilityRecord(source, shown.susceptibility));
      return;
    case RecordKind::ANISOTROPY:
      // An anisotropy's ten fields seldom fit the window of plain fields.
      handler.anisotropy(readAnisotropyRecord(source, shown.anisotropy));
      return;
    case RecordKind::DIRECTION:
      handler.direction(readDirectionRecord(source));
      return;
    case RecordKind::FOREIGN:
      source.line(sites::FOREIGN_RECORD_LINE);
      handler.dropped(tag);
      return;
    case RecordKind::EMPTY:
      // The next field starts a new record.
      handler.dropped(tag);
      return;
  }
}

}  // namespace

RecordTag::RecordTag(std::string_view firstField)
    : size_(static_cast<std::uint8_t>(firstField.size() < 3 ? firstField.size()
                                                            : 3)) {
  for (std::size_t i = 0; i < size_; ++i) bytes_[i] = asciiUpper(firstField[i]);
}

RecordTag RecordTag::ofCapitals(std::uint32_t letters) {
  RecordTag tag;
  for (std::size_t i = 0; i < 3; ++i) {
    tag.bytes_[i] = static_cast<char>(letters >> (8 * i) & 0xFF);
  }
  tag.size_ = 3;
  return tag;
}

RecordKind RecordTag::kind() const {
  switch (packedTag(text())) {
    case packedTag("COL"):
      return RecordKind::COLLECTION;
    case packedTag("SIT"):
      return RecordKind::SITE;
    case packedTag("BLO"):
    case packedTag("BPB"):
    case packedTag("CIL"):
    case packedTag("BPC"):
      return RecordKind::ORIENTATION;
    case packedTag("MED"):
      return RecordKind::MEAN_DIRECTION;
    case packedTag("AMO"):
      return RecordKind::SAMPLE;
    case packedTag("LAV"):
      return RecordKind::MEASUREMENT;
    case packedTag("SUS"):
      return RecordKind::SUSCEPTIBILITY;
    case packedTag("ANI"):
      return RecordKind::ANISOTROPY;
    case packedTag("DIR"):
      return RecordKind::DIRECTION;
    default:
      return size_ == 0 ? RecordKind::EMPTY : RecordKind::FOREIGN;
  }
}

template <bool TRACED>
RecordTag readRecordTag(BasicRecordSource<TRACED>& source) {
  return readTag(source);
}

template <bool TRACED>
void readRecordFields(BasicRecordSource<TRACED>& source, const RecordTag& tag,
                      RecordHandler& handler) {
  readFields(source, tag, handler, ValuesShown(handler));
}

template <bool TRACED>
void walkRecords(BasicRecordSource<TRACED>& source, RecordHandler& handler) {
  const ValuesShown shown(handler);
  FieldReader& reader = source.reader();
  while (!reader.atEndOfData(sites::RECORD_END_TEST)) {
    readFields(source, readTag(source), handler, shown);
  }
}

template RecordTag readRecordTag(RecordSource& source);
template RecordTag readRecordTag(TracedRecordSource& source);
template void readRecordFields(RecordSource& source, const RecordTag& tag,
                               RecordHandler& handler);
template void readRecordFields(TracedRecordSource& source, const RecordTag& tag,
                               RecordHandler& handler);
template void walkRecords(RecordSource& source, RecordHandler& handler);
template void walkRecords(TracedRecordSource& source, RecordHandler& handler);

}  // namespace tervix
