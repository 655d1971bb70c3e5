// Sample records: the current sample, and its line with the full label and
// the SUS, MAG and ANI pieces that are not marked absent.
#include <string>
#include <string_view>

#include "base/failure.h"
#include "datafile/field_reader.h"
#include "listing/listing_writer.h"
#include "listing/text_pieces.h"
#include "records/block_number.h"
#include "records/listers.h"
#include "records/listing_context.h"
#include "records/record_source.h"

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

// A labelled piece with a text and two numbers: "MAG" "text",1,2. The
// opening is the quoted label, a blank and a quote.
void writeMeasuredPiece(ListingWriter& writer, std::string_view opening,
                        std::string_view text, float first, float second) {
  writer.writeText(opening);
  writer.writeText(text);
  writer.writeText("\",");
  writer.writeCompact(first);
  writer.writeText(",");
  writer.writeCompact(second);
}

}  // namespace

template <bool TRACED>
SampleRecord readSampleRecord(BasicRecordSource<TRACED>& source) {
  SampleRecord record;
  source.context().setSampleId(source.text(sites::SAMPLE_ID));
  record.sampleNumber = source.number(sites::SAMPLE_NUMBER);
  record.templateValue = source.number(sites::SAMPLE_TEMPLATE_VALUE);
  record.susText.assign(source.text(sites::SAMPLE_SUS_TEXT));
  record.magText.assign(source.text(sites::SAMPLE_MAG_TEXT));
  record.magFirst = source.number(sites::SAMPLE_MAG_FIRST);
  record.magSecond = source.number(sites::SAMPLE_MAG_SECOND);
  record.aniText.assign(source.text(sites::SAMPLE_ANI_TEXT));
  record.aniFirst = source.number(sites::SAMPLE_ANI_FIRST);
  record.aniSecond = source.number(sites::SAMPLE_ANI_SECOND);
  return record;
}

void writeSampleRecord(ListingRun& run, const SampleRecord& record) {
  const ListingContext& context = run.context;
  if (!isSampleListed(run.options, isCylinderSample(context.blockId()))) return;

  ListingWriter& writer = run.writer;
  writer.writeText(QUOTE);
  writer.writeText(context.collectionCode);
  writeSampleLabel(writer, context, sites::SAMPLE_BLOCK_NUMBER);
  writer.writeText(QUOTE);
  writer.writeNumber(record.sampleNumber);
  writer.writeTemplate(record.templateValue);

  if (record.susText != ABSENT_PIECE) {
    writer.writeText("\"SUS\" \"");
    writer.writeText(record.susText);
    writer.writeText(QUOTE_BLANK);
  }
  if (record.magText != ABSENT_PIECE) {
    writeMeasuredPiece(writer, "\"MAG\" \"", record.magText, record.magFirst,
                       record.magSecond);
    writer.writeText(BLANK);
  }
  // The ANI piece alone ends without a blank, right before the line end.
  if (record.aniText != ABSENT_PIECE) {
    writeMeasuredPiece(writer, "\"ANI\" \"", record.aniText, record.aniFirst,
                       record.aniSecond);
  }
  writer.endLine();
}

template SampleRecord readSampleRecord(RecordSource& source);
template SampleRecord readSampleRecord(TracedRecordSource& source);

}  // namespace tervix
