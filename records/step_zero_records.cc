// Step-zero records: LAV, SUS and ANI measurements, listed only for the step
// whose text has the number value zero.
#include <string>
#include <string_view>

#include "datafile/field_reader.h"
#include "datafile/number_value.h"
#include "driver/failure.h"
#include "listing/listing_writer.h"
#include "listing/text_pieces.h"
#include "records/block_number.h"
#include "records/listers.h"
#include "records/listing_context.h"

namespace tervix {
namespace {

// Compared in double precision, so a tiny step such as 1E-50 is not zero; a
// negative zero is. The step is converted whether the record is listed or
// not, so a step text that fails stops the run either way.
bool isListed(bool optionGiven, std::string_view stepText, FailureSite site) {
  bool stepIsZero = numberValue(stepText, site) == 0.0;
  return optionGiven && stepIsZero;
}

// QUOTE, the label, QUOTE_BLANK_QUOTE and the sample label.
void writeLineStart(ListingRun& run, std::string_view label,
                    FailureSite blockSite) {
  run.writer.writeText(QUOTE);
  run.writer.writeText(label);
  run.writer.writeText(QUOTE_BLANK_QUOTE);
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

struct Axis {
  float first;
  float second;
  float third;
};

Axis readAxis(FieldReader& reader, FailureSite first, FailureSite second,
              FailureSite third) {
  Axis axis;
  axis.first = reader.readNumberField(first);
  axis.second = reader.readNumberField(second);
  axis.third = reader.readNumberField(third);
  return axis;
}

void writeAxis(ListingWriter& writer, std::string_view label,
               const Axis& axis) {
  writer.writeText(BLANK_QUOTE);
  writer.writeText(label);
  writer.writeText(QUOTE_BLANK);
  writeTriple(writer, axis.first, axis.second, axis.third);
}

}  // namespace

void listMeasurementRecord(ListingRun& run) {
  std::string stepText(run.reader.readTextField(sites::LAV_STEP));
  float declination = run.reader.readNumberField(sites::LAV_DECLINATION);
  float inclination = run.reader.readNumberField(sites::LAV_INCLINATION);
  float intensity = run.reader.readNumberField(sites::LAV_INTENSITY);

  // Listed under MRN: the word LAV selects nothing.
  if (!isListed(run.options.given(OptionWord::MRN), stepText,
                sites::LAV_STEP_VALUE)) {
    return;
  }
  writeLineStart(run, "MRN", sites::LAV_BLOCK_NUMBER);
  run.writer.writeText(QUOTE_BLANK);
  writeTriple(run.writer, declination, inclination, intensity);
  run.writer.endLine();
}

void listSusceptibilityRecord(ListingRun& run) {
  std::string stepText(run.reader.readTextField(sites::SUS_STEP));
  float susceptibility = run.reader.readNumberField(sites::SUS_SUSCEPTIBILITY);

  if (!isListed(run.options.given(OptionWord::SUS), stepText,
                sites::SUS_STEP_VALUE)) {
    return;
  }
  writeLineStart(run, "SUSCEP", sites::SUS_BLOCK_NUMBER);
  run.writer.writeText(QUOTE_BLANK);
  run.writer.writeCompact(susceptibility);
  run.writer.endLine();
}

void listAnisotropyRecord(ListingRun& run) {
  FieldReader& reader = run.reader;
  std::string stepText(reader.readTextField(sites::ANI_STEP));
  Axis maximum = readAxis(reader, sites::ANI_MAXIMUM_FIRST,
                          sites::ANI_MAXIMUM_SECOND, sites::ANI_MAXIMUM_THIRD);
  Axis intermediate =
      readAxis(reader, sites::ANI_INTERMEDIATE_FIRST,
               sites::ANI_INTERMEDIATE_SECOND, sites::ANI_INTERMEDIATE_THIRD);
  Axis minimum = readAxis(reader, sites::ANI_MINIMUM_FIRST,
                          sites::ANI_MINIMUM_SECOND, sites::ANI_MINIMUM_THIRD);

  if (!isListed(run.options.given(OptionWord::ANI), stepText,
                sites::ANI_STEP_VALUE)) {
    return;
  }
  writeLineStart(run, "ANISO", sites::ANI_BLOCK_NUMBER);
  run.writer.writeText(QUOTE);
  writeAxis(run.writer, "MAX", maximum);
  writeAxis(run.writer, "INT", intermediate);
  writeAxis(run.writer, "MIN", minimum);
  run.writer.endLine();
}

}  // namespace tervix
