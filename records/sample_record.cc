// Sample records: the current sample, and its line with the full label and
// the SUS, MAG and ANI pieces that are not marked absent.
#include <string>
#include <string_view>

#include "datafile/field_reader.h"
#include "driver/failure.h"
#include "listing/listing_writer.h"
#include "listing/text_pieces.h"
#include "records/block_number.h"
#include "records/listers.h"
#include "records/listing_context.h"

namespace tervix {
namespace {

// A piece whose text is exactly this is left out.
constexpr std::string_view ABSENT_PIECE = "XXX";

// A cylinder's identifier ends in its letter: any byte from "A" up, taken
// unsigned, so lower-case letters and codes from 128 count too.
bool isCylinderSample(std::string_view blockId) {
  return !blockId.empty() && static_cast<unsigned char>(blockId.back()) >=
                                 static_cast<unsigned char>('A');
}

bool isSampleListed(const OptionSet& options, bool cylinder) {
  if (!options.given(OptionWord::AMO)) return false;
  bool blocks = options.given(OptionWord::BLO);
  bool cylinders = options.given(OptionWord::CIL);
  return (!blocks && !cylinders) || (blocks && !cylinder) ||
         (cylinders && cylinder);
}

}  // namespace

void listSampleRecord(ListingRun& run) {
  FieldReader& reader = run.reader;
  run.context.sampleId.assign(reader.readTextField(sites::SAMPLE_ID));
  float sampleNumber = reader.readNumberField(sites::SAMPLE_NUMBER);
  float templateValue = reader.readNumberField(sites::SAMPLE_TEMPLATE_VALUE);
  std::string susText(reader.readTextField(sites::SAMPLE_SUS_TEXT));
  std::string magText(reader.readTextField(sites::SAMPLE_MAG_TEXT));
  float magFirst = reader.readNumberField(sites::SAMPLE_MAG_FIRST);
  float magSecond = reader.readNumberField(sites::SAMPLE_MAG_SECOND);
  std::string aniText(reader.readTextField(sites::SAMPLE_ANI_TEXT));
  float aniFirst = reader.readNumberField(sites::SAMPLE_ANI_FIRST);
  float aniSecond = reader.readNumberField(sites::SAMPLE_ANI_SECOND);

  const ListingContext& context = run.context;
  if (!isSampleListed(run.options, isCylinderSample(context.blockId))) return;

  ListingWriter& writer = run.writer;
  writer.writeText(QUOTE);
  writer.writeText(context.collectionCode);
  writeSampleLabel(writer, context, sites::SAMPLE_BLOCK_NUMBER);
  writer.writeText(QUOTE);
  writer.writeNumber(sampleNumber);
  writer.writeTemplate(templateValue);

  if (susText != ABSENT_PIECE) {
    writer.writeText(QUOTE);
    writer.writeText("SUS");
    writer.writeText(QUOTE_BLANK_QUOTE);
    writer.writeText(susText);
    writer.writeText(QUOTE_BLANK);
  }
  if (magText != ABSENT_PIECE) {
    writer.writeText(QUOTE);
    writer.writeText("MAG");
    writer.writeText(QUOTE_BLANK_QUOTE);
    writer.writeText(magText);
    writer.writeText(QUOTE);
    writer.writeText(",");
    writer.writeCompact(magFirst);
    writer.writeText(",");
    writer.writeCompact(magSecond);
    writer.writeText(BLANK);
  }
  if (aniText != ABSENT_PIECE) {
    writer.writeText(QUOTE);
    writer.writeText("ANI");
    writer.writeText(QUOTE_BLANK_QUOTE);
    writer.writeText(aniText);
    writer.writeText(QUOTE);
    writer.writeText(",");
    writer.writeCompact(aniFirst);
    writer.writeText(",");
    writer.writeCompact(aniSecond);
  }
  writer.endLine();
}

}  // namespace tervix
