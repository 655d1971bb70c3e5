// Step-zero records: LAV, SUS and ANI measurements, listed only for the step
// whose text has the number value zero.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/failure.h"
#include "datafile/field_reader.h"
#include "datafile/number_value.h"
#include "listing/listing_writer.h"
#include "listing/text_pieces.h"
#include "records/block_number.h"
#include "records/listers.h"
#include "records/listing_context.h"
#include "records/record_source.h"
#include "records/step_text.h"

namespace tervix {
namespace {

// The step test: the plain answer when there is one, else the conversion,
// compared in double precision, so a tiny step such as 1E-50 is not zero; a
// negative zero is. The step is converted whether the record is listed or
// not, so a step text that fails stops the run either way.
bool isZeroStep(std::optional<bool> plainZero, std::string_view stepText,
                FailureSite site) {
  if (plainZero) return *plainZero;
  return numberValue(stepText, site) == 0.0;
}

// Whether the listing may pass over a record's values unconverted: it shows
// them only for a zero step under the kind's option word, and the step test
// may come before the values only when the step text cannot fail. The
// values' fields must still be consumed, each stopping the run where it
// would stop; nothing else of the record is needed.
template <bool TRACED>
bool valuesUnused(std::optional<bool> plainZero, bool valuesShown) {
  if constexpr (TRACED) {
    return false;  // the checker looks at every value
  } else {
    return plainZero && !(*plainZero && valuesShown);
  }
}

// The line's opening (its quoted label, a blank and a quote) and the sample
// label. Each piece of constant text is written as one item.
void writeLineStart(ListingRun& run, std::string_view opening,
                    FailureSite blockSite) {
  run.writer.writeText(opening);
  writeSampleLabel(run.writer, run.context, blockSite);
}

// An axis, or a direction and its intensity: "first,second third".
void writeTriple(ListingWriter& writer, float first, float second,
                 float third) {
  writer.writeCompact(first);
  writer.writeText(",");
  writer.writeCompact(second);
  writer.writeText(BLANK);
  writer.writeCompact(third);
}

template <bool TRACED>
Axis readAxis(BasicRecordSource<TRACED>& source, FailureSite first,
              FailureSite second, FailureSite third) {
  Axis axis;
  axis.first = source.number(first);
  axis.second = source.number(second);
  axis.third = source.listedNumber(third);
  return axis;
}

// The axis behind its piece of text: its label quoted between blanks.
void writeAxis(ListingWriter& writer, std::string_view piece,
               const Axis& axis) {
  writer.writeText(piece);
  writeTriple(writer, axis.first, axis.second, axis.third);
}

}  // namespace

template <bool TRACED>
MeasurementRecord readMeasurementRecord(BasicRecordSource<TRACED>& source,
                                        bool valuesShown) {
  MeasurementRecord record;
  const std::string_view step = source.text(sites::LAV_STEP);
  const std::optional<bool> plainZero = plainStepIsZero(step);
  if (valuesUnused<TRACED>(plainZero, valuesShown)) {
    record.stepIsZero = *plainZero;
    source.skipNumber(sites::LAV_DECLINATION);
    source.skipNumber(sites::LAV_INCLINATION);
    source.skipNumber(sites::LAV_INTENSITY);
    return record;
  }
  record.stepText.assign(step);
  record.declination = source.number(sites::LAV_DECLINATION);
  record.inclination = source.number(sites::LAV_INCLINATION);
  record.intensity = source.listedNumber(sites::LAV_INTENSITY);
  record.stepIsZero =
      isZeroStep(plainZero, record.stepText, sites::LAV_STEP_VALUE);
  return record;
}

void writeMeasurementRecord(ListingRun& run, const MeasurementRecord& record) {
  // Listed under MRN: the word LAV selects nothing.
  if (!run.options.given(OptionWord::MRN) || !record.stepIsZero) return;
  writeLineStart(run, "\"MRN\" \"", sites::LAV_BLOCK_NUMBER);
  run.writer.writeText(QUOTE_BLANK);
  writeTriple(run.writer, record.declination, record.inclination,
              record.intensity);
  run.writer.endLine();
}

template <bool TRACED>
SusceptibilityRecord readSusceptibilityRecord(BasicRecordSource<TRACED>& source,
                                              bool valuesShown) {
  SusceptibilityRecord record;
  const std::string_view step = source.text(sites::SUS_STEP);
  const std::optional<bool> plainZero = plainStepIsZero(step);
  if (valuesUnused<TRACED>(plainZero, valuesShown)) {
    record.stepIsZero = *plainZero;
    source.skipNumber(sites::SUS_SUSCEPTIBILITY);
    return record;
  }
  record.stepText.assign(step);
  record.susceptibility = source.listedNumber(sites::SUS_SUSCEPTIBILITY);
  record.stepIsZero =
      isZeroStep(plainZero, record.stepText, sites::SUS_STEP_VALUE);
  return record;
}

void writeSusceptibilityRecord(ListingRun& run,
                               const SusceptibilityRecord& record) {
  if (!run.options.given(OptionWord::SUS) || !record.stepIsZero) return;
  writeLineStart(run, "\"SUSCEP\" \"", sites::SUS_BLOCK_NUMBER);
  run.writer.writeText(QUOTE_BLANK);
  run.writer.writeCompact(record.susceptibility);
  run.writer.endLine();
}

template <bool TRACED>
AnisotropyRecord readAnisotropyRecord(BasicRecordSource<TRACED>& source,
                                      bool valuesShown) {
  AnisotropyRecord record;
  const std::string_view step = source.text(sites::ANI_STEP);
  const std::optional<bool> plainZero = plainStepIsZero(step);
  if (valuesUnused<TRACED>(plainZero, valuesShown)) {
    record.stepIsZero = *plainZero;
    for (FailureSite site :
         {sites::ANI_MAXIMUM_FIRST, sites::ANI_MAXIMUM_SECOND,
          sites::ANI_MAXIMUM_THIRD, sites::ANI_INTERMEDIATE_FIRST,
          sites::ANI_INTERMEDIATE_SECOND, sites::ANI_INTERMEDIATE_THIRD,
          sites::ANI_MINIMUM_FIRST, sites::ANI_MINIMUM_SECOND,
          sites::ANI_MINIMUM_THIRD}) {
      source.skipNumber(site);
    }
    return record;
  }
  record.stepText.assign(step);
  record.maximum =
      readAxis(source, sites::ANI_MAXIMUM_FIRST, sites::ANI_MAXIMUM_SECOND,
               sites::ANI_MAXIMUM_THIRD);
  record.intermediate =
      readAxis(source, sites::ANI_INTERMEDIATE_FIRST,
               sites::ANI_INTERMEDIATE_SECOND, sites::ANI_INTERMEDIATE_THIRD);
  record.minimum =
      readAxis(source, sites::ANI_MINIMUM_FIRST, sites::ANI_MINIMUM_SECOND,
               sites::ANI_MINIMUM_THIRD);
  record.stepIsZero =
      isZeroStep(plainZero, record.stepText, sites::ANI_STEP_VALUE);
  return record;
}

void writeAnisotropyRecord(ListingRun& run, const AnisotropyRecord& record) {
  if (!run.options.given(OptionWord::ANI) || !record.stepIsZero) return;
  writeLineStart(run, "\"ANISO\" \"", sites::ANI_BLOCK_NUMBER);
  // The sample label's closing quote goes with the first axis's label.
  writeAxis(run.writer, "\" \"MAX\" ", record.maximum);
  writeAxis(run.writer, " \"INT\" ", record.intermediate);
  writeAxis(run.writer, " \"MIN\" ", record.minimum);
  run.writer.endLine();
}

template MeasurementRecord readMeasurementRecord(RecordSource& source,
                                                 bool valuesShown);
template MeasurementRecord readMeasurementRecord(TracedRecordSource& source,
                                                 bool valuesShown);
template SusceptibilityRecord readSusceptibilityRecord(RecordSource& source,
                                                       bool valuesShown);
template SusceptibilityRecord readSusceptibilityRecord(
    TracedRecordSource& source, bool valuesShown);
template AnisotropyRecord readAnisotropyRecord(RecordSource& source,
                                               bool valuesShown);
template AnisotropyRecord readAnisotropyRecord(TracedRecordSource& source,
                                               bool valuesShown);

}  // namespace tervix
