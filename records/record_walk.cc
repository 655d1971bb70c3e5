// The record walk, for the listing's source and for the checker's traced
// one.
#include "records/record_walk.h"

#include <bit>
#include <cstddef>
#include <cstdint>

#include "base/ascii.h"
#include "base/failure.h"
#include "datafile/field_reader.h"
#include "records/record_source.h"
#include "records/step_text.h"

namespace tervix {
namespace {

// A tag as one number: its first three bytes upper-cased, first byte
// lowest, and its length in the top byte, so that each record's tag is
// compared at once and a tag of one or two bytes never equals a longer one.
// On this byte order the number is also the four bytes of a RecordTag, and
// its letters are those FieldReader::readCapitalTag packs.
static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(RecordTag) == 4);
constexpr std::uint32_t packedTag(std::string_view firstField) {
  const std::size_t size = firstField.size() < 3 ? firstField.size() : 3;
  std::uint32_t packed = static_cast<std::uint32_t>(size) << 24;
  for (std::size_t i = 0; i < size; ++i) {
    packed |=
        std::uint32_t{static_cast<unsigned char>(asciiUpper(firstField[i]))}
        << (8 * i);
  }
  return packed;
}
std::uint32_t packedTag(const RecordTag& tag) {
  return std::bit_cast<std::uint32_t>(tag);
}

constexpr std::uint32_t CAPITAL_LAV = packedTag("LAV") & 0xFFFFFF;

// The kind a packed tag names: an exact comparison with the known tags.
constexpr RecordKind kindOf(std::uint32_t packed) {
  switch (packed) {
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
    case packedTag(""):
      return RecordKind::EMPTY;
    default:
      return RecordKind::FOREIGN;
  }
}

// Whether the handler uses a zero step's values, a site's dipole
// inclination and a mean's pole, asked once.
struct ValuesShown {
  struct All {};
  explicit ValuesShown(All)
      : site(true),
        meanDirection(true),
        measurement(true),
        susceptibility(true),
        anisotropy(true) {}
  explicit ValuesShown(const RecordHandler& handler)
      : site(handler.valuesShown(RecordKind::SITE)),
        meanDirection(handler.valuesShown(RecordKind::MEAN_DIRECTION)),
        measurement(handler.valuesShown(RecordKind::MEASUREMENT)),
        susceptibility(handler.valuesShown(RecordKind::SUSCEPTIBILITY)),
        anisotropy(handler.valuesShown(RecordKind::ANISOTROPY)) {}
  bool site;
  bool meanDirection;
  bool measurement;
  bool susceptibility;
  bool anisotropy;
};

// Inline into the walk's loop, which runs it for every record.
template <bool TRACED>
[[gnu::always_inline]] inline void readFields(BasicRecordSource<TRACED>& source,
                                              const RecordTag& tag,
                                              RecordHandler& handler,
                                              const ValuesShown& shown) {
  switch (kindOf(packedTag(tag))) {
    case RecordKind::COLLECTION:
      handler.collection(readCollectionRecord(source));
      return;
    case RecordKind::SITE:
      // The traced source works out every value, for the checker.
      handler.site(readSiteRecord(source, TRACED || shown.site));
      return;
    case RecordKind::ORIENTATION:
      handler.orientation(readOrientationRecord(source, tag.text()));
      return;
    case RecordKind::MEAN_DIRECTION:
      handler.meanDirection(
          readMeanDirectionRecord(source, TRACED || shown.meanDirection));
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
          if (!source.reader().readTagIf(CAPITAL_LAV)) return;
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
    : RecordTag(std::bit_cast<RecordTag>(packedTag(firstField))) {}

RecordTag RecordTag::ofCapitals(std::uint32_t letters) {
  return std::bit_cast<RecordTag>(letters | std::uint32_t{3} << 24);
}

RecordKind RecordTag::kind() const { return kindOf(packedTag(*this)); }

template <bool TRACED>
RecordTag readRecordTag(BasicRecordSource<TRACED>& source) {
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
void readRecordFields(BasicRecordSource<TRACED>& source, const RecordTag& tag,
                      RecordHandler& handler) {
  readFields(source, tag, handler, ValuesShown(handler));
}

template <bool TRACED>
void readRecordFieldsAllShown(BasicRecordSource<TRACED>& source,
                              const RecordTag& tag, RecordHandler& handler) {
  readFields(source, tag, handler, ValuesShown(ValuesShown::All{}));
}

template <bool TRACED>
void walkRecords(BasicRecordSource<TRACED>& source, RecordHandler& handler) {
  const ValuesShown shown(handler);
  FieldReader& reader = source.reader();
  while (!reader.atEndOfData(sites::RECORD_END_TEST)) {
    readFields(source, readRecordTag(source), handler, shown);
  }
}

template RecordTag readRecordTag(RecordSource& source);
template RecordTag readRecordTag(TracedRecordSource& source);
template void readRecordFields(RecordSource& source, const RecordTag& tag,
                               RecordHandler& handler);
template void readRecordFields(TracedRecordSource& source, const RecordTag& tag,
                               RecordHandler& handler);
template void readRecordFieldsAllShown(TracedRecordSource& source,
                                       const RecordTag& tag,
                                       RecordHandler& handler);
template void walkRecords(RecordSource& source, RecordHandler& handler);
template void walkRecords(TracedRecordSource& source, RecordHandler& handler);

}  // namespace tervix
